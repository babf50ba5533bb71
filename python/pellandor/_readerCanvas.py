"""A reader handle, and its canvas as a NumPy array without a copy.

The library gives every frame of a reader at one address, its canvas,
which holds the frame given last until the reader is closed. So each
frame's `.pixels` is the same read-only array over that canvas, and shows
the next frame once the animation moves on (`.pixels.copy()` keeps one).
The array keeps the reader's memory: closing the Animation frees it at once
unless a frame's pixels are still held, and then once they are gone."""
import numpy

from ._library import lib


class ReaderHandle:
    """Owns a reader handle: it is closed once neither its Animation nor an
    array over its canvas refers to this any more. `kept` is the object
    whose bytes the reader reads where they lie, held as long as it."""
    __slots__ = ("handle", "kept")

    def __init__(self, handle, kept=None):
        self.handle = handle
        self.kept = kept

    def __del__(self, close=lib.pellandor_reader_close):
        # `close` bound now: at the interpreter's exit this module's names
        # may be gone before the last reader is.
        close(self.handle)


class _CanvasMemory:
    """The base of an array over the canvas, keeping the reader."""

    def __init__(self, reader, address, stride, height, width):
        self.reader = reader
        self.__array_interface__ = {"data": (address, True), "shape": (height, width, 4),
                                    "strides": (stride, 4, 1), "typestr": "|u1", "version": 3}


def canvas_pixels(reader, address, stride, height, width):
    """The (height, width, 4) uint8 array, read only, over the canvas at
    `address` of the reader (a ReaderHandle); an empty one for an empty
    screen, which has no canvas."""
    if address and height and width:
        pixels = numpy.asarray(_CanvasMemory(reader, address, stride, height, width))
    else:
        pixels = numpy.zeros((height, width, 4), numpy.uint8)
        pixels.flags.writeable = False
    return pixels
