"""Loads libpellandor.so.1 and declares the C interface's functions and
structs (<pellandor/pellandor.h>) for ctypes. Nothing here is public: the
module's own classes are built over these declarations.

The library is found through the dynamic loader (the install's own path), or
at PELLANDOR_LIBRARY when that is set (a build tree, or a library elsewhere).
ctypes.CDLL releases the GIL around every call, so threads decode at once.
"""
import ctypes
import os
import struct

LIBRARY_NAME = "libpellandor.so.1"
LIBRARY_VARIABLE = "PELLANDOR_LIBRARY"


class Limits(ctypes.Structure):
    _fields_ = [(name, ctypes.c_uint64) for name in (
        "pixels_per_frame", "frames", "decoded_bytes", "images",
        "decoded_pixels", "held_bytes", "file_bytes")]


class Options(ctypes.Structure):
    _fields_ = [("rules", ctypes.c_int), ("format", ctypes.c_int), ("limits", Limits),
                ("threads", ctypes.c_uint32)]


class Rect(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int32) for name in ("x", "y", "width", "height")]


class Info(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int32) for name in (
        "width", "height", "frame_count", "plays", "seek_interval", "image_count")]


class Frame(ctypes.Structure):
    _fields_ = [("index", ctypes.c_int32), ("delay_ms", ctypes.c_int32), ("changed", Rect),
                ("pixels", ctypes.POINTER(ctypes.c_uint8)), ("stride", ctypes.c_size_t)]


# A Frame's fields read in one call, as a tuple, rather than field by field:
# FRAME_FIELDS all of them (index, delay_ms, the changed rectangle's x, y,
# width and height, the pixels' address and the stride), FRAME_DESCRIPTION
# the first six, all a step needs once the pixels' address is known.
FRAME_FIELDS = struct.Struct("@6iPN")
FRAME_DESCRIPTION = struct.Struct("@6i")
assert FRAME_FIELDS.size == ctypes.sizeof(Frame)


class Image(ctypes.Structure):
    _fields_ = [("rect", Rect), ("interlaced", ctypes.c_int32),
                ("indices", ctypes.POINTER(ctypes.c_uint8)), ("length", ctypes.c_size_t),
                ("damaged", ctypes.c_int32), ("palette", ctypes.POINTER(ctypes.c_uint8)),
                ("palette_entries", ctypes.c_int32), ("transparent", ctypes.c_int32),
                ("disposal", ctypes.c_int32), ("delay_ms", ctypes.c_int32), ("frame", ctypes.c_int32)]


_reader = ctypes.c_void_p
_decoder = ctypes.c_void_p
_bytes = ctypes.c_void_p  # a buffer's address: bytes, bytearray or a NumPy array
_result = ctypes.c_int
_P = ctypes.POINTER

# name: (result type, argument types)
_PROTOTYPES = {
    "pellandor_result_name": (ctypes.c_char_p, [_result]),
    "pellandor_limit_name": (ctypes.c_char_p, [ctypes.c_int]),
    "pellandor_options_init": (None, [_P(Options)]),
    "pellandor_reader_open_file": (_result, [ctypes.c_char_p, _P(Options), _P(_reader)]),
    "pellandor_reader_open_bytes": (_result, [_bytes, ctypes.c_size_t, _P(Options), _P(_reader)]),
    "pellandor_reader_open_kept_bytes": (_result, [_bytes, ctypes.c_size_t, _P(Options), _P(_reader)]),
    "pellandor_reader_close": (None, [_reader]),
    "pellandor_reader_info": (_result, [_reader, _P(Info)]),
    "pellandor_reader_next_into": (_result, [_reader, _bytes, ctypes.c_size_t, _P(Frame)]),
    "pellandor_reader_seek": (_result, [_reader, ctypes.c_int32, _P(Frame)]),
    "pellandor_reader_rewind": (_result, [_reader]),
    "pellandor_reader_status": (_result, [_reader]),
    "pellandor_reader_limit": (ctypes.c_int, [_reader]),
    "pellandor_reader_problem": (ctypes.c_char_p, [_reader]),
    "pellandor_reader_warning_count": (ctypes.c_size_t, [_reader]),
    "pellandor_reader_warning": (ctypes.c_char_p, [_reader, ctypes.c_size_t]),
    "pellandor_reader_image": (_result, [_reader, ctypes.c_int32, _P(Image)]),
    "pellandor_decoder_new": (_decoder, [_P(Options)]),
    "pellandor_decoder_close": (None, [_decoder]),
    "pellandor_decoder_append": (_result, [_decoder, _bytes, ctypes.c_size_t]),
    "pellandor_decoder_finish": (_result, [_decoder]),
    "pellandor_decoder_next_into": (_result, [_decoder, _bytes, ctypes.c_size_t, _P(Frame)]),
    "pellandor_decoder_info": (_result, [_decoder, _P(Info)]),
    "pellandor_decoder_limit": (ctypes.c_int, [_decoder]),
    "pellandor_decoder_problem": (ctypes.c_char_p, [_decoder]),
}


def _load():
    path = os.environ.get(LIBRARY_VARIABLE) or LIBRARY_NAME
    try:
        library = ctypes.CDLL(path)
    except OSError as problem:
        raise ImportError(f"pellandor: cannot load {path} ({problem}); install libpellandor1, "
                          f"or set {LIBRARY_VARIABLE} to the library's path") from problem
    for name, (restype, argtypes) in _PROTOTYPES.items():
        function = getattr(library, name)
        function.restype = restype
        function.argtypes = argtypes
    return library


lib = _load()


def unconverted(name):
    """The library's function `name` returning an int, called without
    argtypes: ctypes then only checks each argument's type, at half the cost
    of converting it, which is most of a tiny frame's step. For the calls
    made each frame, with exactly a c_void_p handle and byref() structs."""
    return lib[name]
