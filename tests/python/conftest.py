"""What the Python module's tests share: the fixtures' folder, the build's
gifframes (GIFFRAMES) and its frames and info for a file, to hold the
module's against. The module itself is found on PYTHONPATH and its library
at PELLANDOR_LIBRARY, both set by the test's CTest entry."""
import json
import os
import pathlib
import subprocess

import numpy
import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
FOREIGN = SOURCE / "tests" / "fixtures" / "foreign"
FOREIGN_GIFS = sorted(FOREIGN.glob("*.gif")) + sorted((FOREIGN / "standard-only").glob("*.gif"))


def gifframes():
    path = os.environ.get("GIFFRAMES")
    if not path:
        pytest.skip("GIFFRAMES is not set: run through ctest")
    return path


def run_gifframes(*arguments):
    """gifframes run without LD_PRELOAD: under a sanitizer build Python is
    given the sanitizer's shared runtime that way, and gifframes carries its
    own."""
    environment = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    return subprocess.run([gifframes(), *arguments], capture_output=True, env=environment)


def read_pam_stream(data):
    """The images of a PAM stream, each (height, width, depth) uint8."""
    images, at = [], 0
    while at < len(data):
        end = data.index(b"ENDHDR\n", at) + len(b"ENDHDR\n")
        fields = dict(line.split(b" ", 1) for line in data[at:end].split(b"\n")[1:-2])
        width, height, depth = (int(fields[key]) for key in (b"WIDTH", b"HEIGHT", b"DEPTH"))
        size = width * height * depth
        images.append(numpy.frombuffer(data[end:end + size], numpy.uint8).reshape(height, width, depth))
        at = end + size
    return images


def rendered(path, rules):
    """`gifframes render`'s frames of the file, or None when it refuses it."""
    run = run_gifframes("render", str(path), "-", "--rules", rules, "-q")
    return read_pam_stream(run.stdout) if run.returncode == 0 else None


def tool_info(path, rules="standard"):
    """`gifframes info`'s document, or None when the file did not load."""
    run = run_gifframes("info", str(path), "--rules", rules, "-q")
    return json.loads(run.stdout) if run.returncode == 0 else None


def stepped(animation):
    """Every frame of one play: (index, delay_ms, dirty, a copy of pixels)."""
    return [(f.index, f.delay_ms, tuple(f.dirty), f.pixels.copy()) for f in animation]


def same_frames(left, right):
    return len(left) == len(right) and all(
        a[:3] == b[:3] and numpy.array_equal(a[3], b[3]) for a, b in zip(left, right))
