"""pellandor.open: a whole stream, from a file or bytes, as an iterator of
frames with seeking and rewinding (the C interface's pellandor_reader)."""
import ctypes
import os
import threading

import numpy

from ._canvas import Frame
from ._handle import OwnedHandle
from ._errors import Result, reader_error
from ._library import FRAME_DESCRIPTION, FRAME_FIELDS, Info, lib, unconverted
from ._library import Frame as _CFrame
from ._options import options_of
from ._readerCanvas import ReaderHandle, canvas_pixels

_next = unconverted("pellandor_reader_next")
_described = FRAME_DESCRIPTION.unpack_from


def _open_reader(source, options):
    """A reader handle on a path or a bytes-like object, its result, and
    the object whose bytes the reader reads where they lie (or None)."""
    handle = ctypes.c_void_p()
    kept = None
    if isinstance(source, (str, os.PathLike)):
        path = os.fsencode(source)
        if b"\0" in path:
            raise ValueError("a path with a NUL byte")
        result = lib.pellandor_reader_open_file(path, ctypes.byref(options), ctypes.byref(handle))
    elif type(source) is bytes:
        # ctypes passes the bytes' own buffer (never null, even when empty).
        # Bytes never change, so the reader decodes them where they lie,
        # holding them instead of a copy of their image data.
        result = lib.pellandor_reader_open_kept_bytes(source, len(source), ctypes.byref(options),
                                                      ctypes.byref(handle))
        kept = source
    else:
        # Bytearray, memoryview, a NumPy array: any contiguous buffer, read
        # during the call and not kept.
        try:
            view = memoryview(source)
        except TypeError:
            raise TypeError(f"pellandor.open takes a path or bytes, not {type(source).__name__}") from None
        length = view.nbytes
        data = numpy.frombuffer(view, numpy.uint8) if length else numpy.zeros(1, numpy.uint8)
        result = lib.pellandor_reader_open_bytes(data.ctypes.data, length, ctypes.byref(options),
                                                 ctypes.byref(handle))
    return handle, result, kept


class Animation(OwnedHandle):
    """The frames of one play of a stream, in order; iterate it, or seek.

    width, height   the logical screen, every frame's size
    frame_count     frames of one play
    plays           how often the animation plays; 0 for ever
    warnings        what the library noticed in the stream so far (strings)

    One thread at a time steps it (each Animation holds a lock); threads
    with an Animation each decode in parallel. Close it, or use it in a
    `with` block, to free its memory at once (what a frame's pixels view
    stays until they are gone)."""

    def __init__(self, source, rules="standard", format="rgba", **limits):
        self._lock = threading.Lock()
        self._handle = None
        handle, result, kept = _open_reader(source, options_of(rules, format, **limits))
        if not handle:
            raise reader_error(result if result != Result.OK else Result.OUT_OF_MEMORY, None)
        self._handle = handle
        self._reader = ReaderHandle(handle, kept)
        if result != Result.OK:
            error = reader_error(result, handle)
            self.close()
            raise error
        info = Info()
        lib.pellandor_reader_info(handle, ctypes.byref(info))
        self.width, self.height = info.width, info.height
        self.frame_count, self.plays = info.frame_count, info.plays
        self.image_count, self.seek_interval = info.image_count, info.seek_interval
        self._painted = _CFrame()
        self._painted_argument = ctypes.byref(self._painted)
        self._pixels = None  # the array over the reader's canvas, from the first frame on

    def _live(self):
        if not self._handle:
            raise ValueError("the animation is closed")
        return self._handle

    @property
    def warnings(self):
        with self._lock:
            handle = self._live()
            count = lib.pellandor_reader_warning_count(handle)
            return [lib.pellandor_reader_warning(handle, i).decode("utf-8", "replace") for i in range(count)]

    def __iter__(self):
        return self

    def __next__(self):
        # The path every frame takes, the library's call and little else:
        # on a tiny frame each further Python step here costs a few percent.
        lock = self._lock
        lock.acquire()
        try:
            handle = self._handle
            if not handle:
                raise ValueError("the animation is closed")
            result = _next(handle, self._painted_argument)
            if result == 0:  # Result.OK
                return self._given()
            if result == Result.END:
                raise StopIteration
            raise reader_error(result, handle)
        finally:
            lock.release()

    def seek(self, index):
        """Frame `index` (from 0), exactly as stepping there gives it; the
        iteration goes on after it. Error (badArgument) past the last frame."""
        if not isinstance(index, int) or isinstance(index, bool):
            raise TypeError(f"a frame index is an int, not {type(index).__name__}")
        with self._lock:
            handle = self._live()
            if not 0 <= index < 2**31:
                raise reader_error(Result.BAD_ARGUMENT, handle)
            result = lib.pellandor_reader_seek(handle, index, self._painted_argument)
            if result != Result.OK:
                raise reader_error(result, handle)
            return self._given()

    def _given(self):
        """The Frame the library just gave."""
        pixels = self._pixels
        if pixels is None:
            pixels = self._view_canvas()
        return Frame(_described(self._painted), pixels)

    def _view_canvas(self):
        """The array over the canvas, made at the first frame given: the
        library gives every frame of a reader at this one address."""
        fields = FRAME_FIELDS.unpack_from(self._painted)
        self._pixels = canvas_pixels(self._reader, fields[6], fields[7], self.height, self.width)
        return self._pixels

    def rewind(self):
        """Back before frame 0: iterating again gives the play from the start."""
        with self._lock:
            handle = self._live()
            result = lib.pellandor_reader_rewind(handle)
            if result != Result.OK:
                raise reader_error(result, handle)

    def _close_handle(self, handle):
        # The reader is closed now, or once no frame's pixels view its canvas.
        self._reader = self._pixels = None

    def __repr__(self):
        return f"<pellandor.Animation {self.width}x{self.height}, {self.frame_count} frames>"


def open(source, rules="standard", format="rgba", **limits):  # noqa: A001 (the module's own open)
    """The frames of a GIF: `source` is a path (str or os.PathLike) or the
    stream's bytes (any bytes-like object). rules: "standard" (as browsers
    show GIFs), "classic" or "gif89a"; format: "rgba" or
    "bgra-premultiplied"; limits as keywords (pixels_per_frame, frames,
    decoded_bytes, images, decoded_pixels, held_bytes, file_bytes).
    Raises pellandor.Error when the stream gives no frame."""
    return Animation(source, rules, format, **limits)
