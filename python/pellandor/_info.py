"""pellandor.info: a GIF described as a dict with the names `gifframes info`
uses, for the fields the C interface gives: the header's version and
screen, plays, the frames with their delays and images, each image's
placement, disposal, transparency and decoded length, and the warnings.
The tool's display timing (shownMs, startMs, durationMs), code sizes, table
sizes of images and decode results are the tool's own and not given here."""
import ctypes
import os

from ._errors import Result, reader_error
from ._library import Image, lib
from ._reader import Animation


def _header_fields(start):
    """version, globalTableFlag, globalTableEntries and backgroundIndex from
    the stream's first 13 bytes (the header and the screen descriptor)."""
    version = start[:6].decode("ascii") if len(start) >= 6 and all(0x20 < c < 0x7F for c in start[:6]) else None
    packed = start[10] if len(start) > 10 else 0
    flag = packed >> 7
    return {"version": version, "globalTableFlag": flag,
            "globalTableEntries": (2 << (packed & 7)) if flag else 0,
            "backgroundIndex": start[11] if len(start) > 11 else 0}


def _first_bytes(source, count):
    if isinstance(source, (str, os.PathLike)):
        with open(source, "rb") as file:
            return file.read(count)
    return bytes(memoryview(source).cast("B")[:count])


def _image(animation, index):
    image = Image()
    result = lib.pellandor_reader_image(animation._handle, index, ctypes.byref(image))
    if result != Result.OK:
        raise reader_error(result, animation._handle)
    rect = image.rect
    return {"left": rect.x, "top": rect.y, "width": rect.width, "height": rect.height,
            "interlaceFlag": image.interlaced, "disposalMethod": image.disposal,
            "transparentIndex": image.transparent if image.transparent >= 0 else None,
            "delayMs": image.delay_ms, "indexLength": image.length, "damaged": image.damaged,
            "frame": image.frame}


def info(source, rules="standard", **limits):
    """The description of the GIF at `source` (a path or bytes) under
    `rules`; limits as for pellandor.open. Raises pellandor.Error when the
    stream gives no frame."""
    with Animation(source, rules, **limits) as animation:
        frames = [{"index": f.index, "delayMs": f.delay_ms} for f in animation]
        with animation._lock:
            images = [_image(animation, i) for i in range(animation.image_count)]
        for frame in frames:
            shown = [i for i, image in enumerate(images) if image["frame"] == frame["index"]]
            frame["firstImage"] = shown[0] if shown else None
            frame["imageCount"] = len(shown)
        described = _header_fields(_first_bytes(source, 13))
        described.update({"width": animation.width, "height": animation.height, "result": 1, "rules": rules,
                          "plays": animation.plays, "frameCount": animation.frame_count, "frames": frames,
                          "images": images, "warnings": animation.warnings})
        return described
