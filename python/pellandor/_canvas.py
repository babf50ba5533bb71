"""The canvas the library paints each frame into, owned by Python (a NumPy
array), and the Frame objects handed out over it.

The library writes only a frame's changed rectangle into the caller's
buffer, so one buffer serves a whole stream: each frame's `.pixels` is a
read-only view of it, made without a copy, that shows the next frame once
the stream moves on (`.pixels.copy()` keeps one). Python owns the memory, so
a view stays valid whatever becomes of the reader."""
import collections
import ctypes

import numpy

Rect = collections.namedtuple("Rect", "x y width height")


class Frame:
    """One displayed frame: `index` from 0, `delay_ms` as the file gives it,
    `dirty`, the rectangle where it may differ from the frame before it (the
    whole frame for frame 0 and after a seek or rewind), and `pixels`,
    (height, width, 4) uint8 in the stream's format."""
    __slots__ = ("index", "delay_ms", "dirty", "pixels")

    def __init__(self, index, delay_ms, dirty, pixels):
        self.index = index
        self.delay_ms = delay_ms
        self.dirty = dirty
        self.pixels = pixels

    def __repr__(self):
        return f"<pellandor.Frame {self.index} delay_ms={self.delay_ms} dirty={tuple(self.dirty)}>"


class Canvas:
    """A width x height RGBA buffer that the library paints frames into."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        # At least one pixel, so that the library is never given a null
        # buffer even for an empty screen.
        self.stride = max(width, 1) * 4
        self._flat = numpy.zeros(max(height, 1) * self.stride, numpy.uint8)
        self._image = self._flat[:height * width * 4].reshape(height, width, 4)
        self.address = self._flat.ctypes.data

    def frame(self, painted):
        """The Frame for what the library just painted (a _library.Frame)."""
        view = self._image.view()
        view.flags.writeable = False
        changed = painted.changed
        return Frame(painted.index, painted.delay_ms,
                     Rect(changed.x, changed.y, changed.width, changed.height), view)

    def copy_from(self, painted):
        """Takes a whole frame given on the library's own canvas (a seek)."""
        if self.width and self.height:
            rows = numpy.ctypeslib.as_array(ctypes.cast(painted.pixels, ctypes.POINTER(ctypes.c_uint8)),
                                            shape=(self.height, painted.stride))
            self._image.reshape(self.height, self.width * 4)[:] = rows[:, :self.width * 4]
        return self.frame(painted)
