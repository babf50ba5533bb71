"""pellandor.Feed: incremental input, a stream's bytes as they arrive and
each frame as soon as its bytes are in (the C interface's
pellandor_decoder; its frames are those of pellandor.open on the whole
stream)."""
import ctypes
import threading

import numpy

from . import _canvas
from ._handle import OwnedHandle
from ._errors import Error, Result, decoder_error
from ._library import Frame as _CFrame
from ._library import Info, lib
from ._options import options_of


class Feed(OwnedHandle):
    """Bytes in with feed(), frames out:

        decoder = pellandor.Feed()
        for chunk in chunks:
            for frame in decoder.feed(chunk):
                ...
        for frame in decoder.finish():
            ...

    feed() and finish() return an iterator of the frames that have come
    complete (it stops when the next one needs more bytes, or at the
    stream's end: then `ended` is true). width, height, frame_count and
    plays are None until the screen descriptor has come."""

    def __init__(self, rules="standard", format="rgba", **limits):
        self._lock = threading.Lock()
        self._handle = lib.pellandor_decoder_new(ctypes.byref(options_of(rules, format, **limits)))
        if not self._handle:
            raise Error(Result.OUT_OF_MEMORY, "no memory for a decoder")
        self._canvas = None
        self._painted = _CFrame()
        self._painted_argument = ctypes.byref(self._painted)
        self.ended = False

    def _live(self):
        if not self._handle:
            raise ValueError("the feed is closed")
        return self._handle

    def _info(self):
        info = Info()
        with self._lock:
            if lib.pellandor_decoder_info(self._live(), ctypes.byref(info)) != Result.OK:
                return None
        return info

    width = property(lambda self: getattr(self._info(), "width", None))
    height = property(lambda self: getattr(self._info(), "height", None))
    frame_count = property(lambda self: getattr(self._info(), "frame_count", None))
    plays = property(lambda self: getattr(self._info(), "plays", None))

    def feed(self, data):
        """Appends the bytes (any bytes-like object; copied) and returns the
        frames now complete."""
        view = memoryview(data)
        with self._lock:
            handle = self._live()
            if view.nbytes:
                result = lib.pellandor_decoder_append(handle, numpy.frombuffer(view, numpy.uint8).ctypes.data,
                                                      view.nbytes)
                if result != Result.OK:
                    raise decoder_error(result, handle)
        return self._ready()

    def finish(self):
        """No more bytes will come: the frames still to give."""
        with self._lock:
            handle = self._live()
            result = lib.pellandor_decoder_finish(handle)
            if result != Result.OK:
                raise decoder_error(result, handle)
        return self._ready()

    def _ready(self):
        while True:
            with self._lock:
                handle = self._live()
                canvas = self._canvas
                if canvas is None:
                    # Before the screen descriptor is known, an empty canvas
                    # asks the decoder whether more bytes are needed or why
                    # it stopped.
                    info = Info()
                    if lib.pellandor_decoder_info(handle, ctypes.byref(info)) == Result.OK:
                        canvas = self._canvas = _canvas.Canvas(info.width, info.height)
                    else:
                        canvas = _canvas.Canvas(0, 0)
                result = lib.pellandor_decoder_next_into(handle, canvas.address, canvas.stride_argument,
                                                         self._painted_argument)
                if result == Result.OK and canvas is self._canvas:
                    frame = canvas.frame(self._painted)
                elif result in (Result.NEED_MORE_DATA, Result.OK):
                    return
                elif result == Result.END:
                    self.ended = True
                    return
                else:
                    raise decoder_error(result, handle)
            yield frame

    def _close_handle(self, handle):
        lib.pellandor_decoder_close(handle)
