"""The Frame objects the module hands out, and the canvas a Feed has the
library paint each frame into, owned by Python.

The library writes only a frame's changed rectangle into the caller's
buffer, so one buffer serves a whole stream: every frame's `.pixels` is the
same read-only NumPy array over it, made without a copy, and shows the next
frame once the stream moves on (`.pixels.copy()` keeps one). Python owns
the memory, so an array stays valid whatever becomes of the decoder.

Decoding GIFs in bulk opens one stream after another: a fresh buffer for
each would cost the system's zeroing of its pages, more than decoding a
small animation. So a buffer nothing refers to any more (no decoder, no
array) goes back to a small pool, and the next canvas of no larger a size
takes it from there."""
import collections
import ctypes
import threading

import numpy

from ._library import FRAME_DESCRIPTION

Rect = collections.namedtuple("Rect", "x y width height")

_POOL_BUFFERS = 4
_POOL_BYTES = 64 << 20
_pool = []  # (size, ctypes array), the largest last
_pool_lock = threading.Lock()


def _memory(size):
    """`size` bytes, from the pool when a buffer there is large enough."""
    with _pool_lock:
        for at, (held, memory) in enumerate(_pool):
            if held >= size:
                del _pool[at]
                return memory
    return (ctypes.c_uint8 * size)()


class _Block:
    """A buffer's owner, the base of every array over it: once the last of
    them is gone, the buffer goes back to the pool."""

    def __init__(self, memory, shape):
        self.memory = memory
        self.__array_interface__ = {"data": (ctypes.addressof(memory), False), "shape": shape,
                                    "typestr": "|u1", "version": 3}

    def __del__(self):
        size = ctypes.sizeof(self.memory)
        if size > _POOL_BYTES // _POOL_BUFFERS:
            return
        with _pool_lock:
            _pool.append((size, self.memory))
            _pool.sort(key=lambda entry: entry[0])
            while len(_pool) > _POOL_BUFFERS:
                del _pool[0]


class Frame:
    """One displayed frame: `index` from 0, `delay_ms` as the file gives it,
    `dirty`, the rectangle where it may differ from the frame before it (the
    whole frame for frame 0 and after a seek or rewind), and `pixels`,
    (height, width, 4) uint8 in the stream's format."""
    __slots__ = ("_described", "pixels")

    def __init__(self, described, pixels):
        # The library's frame as _library.FRAME_DESCRIPTION reads it, taken
        # apart only when asked: a step makes this one object and no other.
        self._described = described
        self.pixels = pixels

    index = property(lambda self: self._described[0])
    delay_ms = property(lambda self: self._described[1])
    dirty = property(lambda self: Rect._make(self._described[2:6]))

    def __repr__(self):
        return f"<pellandor.Frame {self.index} delay_ms={self.delay_ms} dirty={tuple(self.dirty)}>"


class Canvas:
    """A width x height buffer of 4 bytes a pixel that the library paints
    frames into: `address` and `stride` for the library, `pixels` for Python."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        # At least one pixel, so that the library is never given a null
        # buffer even for an empty screen.
        self.stride = max(width, 1) * 4
        size = max(height, 1) * self.stride
        memory = _memory(size)
        self.address = ctypes.c_void_p(ctypes.addressof(memory))
        self.stride_argument = ctypes.c_size_t(self.stride)
        flat = numpy.asarray(_Block(memory, (size,)))
        self.pixels = flat[:height * width * 4].reshape(height, width, 4)
        self.pixels.flags.writeable = False

    def frame(self, painted):
        """The Frame for what the library just painted (a _library.Frame)."""
        return Frame(FRAME_DESCRIPTION.unpack_from(painted), self.pixels)
