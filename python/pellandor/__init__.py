"""pellandor: GIF animations decoded into frames as browsers show them (or
as the Pellandor handheld did), through the C library libpellandor.so.1.

    import pellandor
    for frame in pellandor.open("cat.gif"):
        print(frame.index, frame.delay_ms, frame.pixels.shape)  # (height, width, 4) uint8

open() gives the frames of a file or of bytes, Feed the frames of bytes as
they arrive, info() a GIF's description; pellandor.Error is what they raise
for a stream they cannot give frames of. The library is called through
ctypes, which lets other Python threads run while it decodes."""
from ._canvas import Frame, Rect
from ._errors import Error, Result
from ._feed import Feed
from ._info import info
from ._options import FORMATS, LIMIT_NAMES, RULES
from ._reader import Animation, open

__all__ = ["Animation", "Error", "Feed", "Frame", "Rect", "Result", "info", "open", "RULES", "FORMATS",
           "LIMIT_NAMES"]
