"""Bad input raises pellandor.Error with the C interface's code and text,
never a crash: files that cannot be read (a folder, a fifo, a missing
file), streams that are not GIFs or end too soon, each limit passed; and
wrong arguments are Python's own TypeError and ValueError."""
import os

import pytest

import pellandor
from pellandor import Result
from conftest import FOREIGN, FOREIGN_GIFS

DISPOSAL = FOREIGN / "gifsicle-disposal.gif"  # 32x24, 4 frames


def error_of(call):
    with pytest.raises(pellandor.Error) as raised:
        call()
    return raised.value


def test_files_that_cannot_be_read(tmp_path):
    fifo = tmp_path / "fifo.gif"
    os.mkfifo(fifo)
    for path in (tmp_path, fifo, tmp_path / "missing.gif"):
        for call in (pellandor.open, pellandor.info):
            error = error_of(lambda: call(path))
            assert error.code == Result.CANNOT_OPEN and error.name == "cannotOpen"
            assert str(path) in error.text and error.limit is None


@pytest.mark.parametrize("data, code", [
    (b"", Result.NOT_A_GIF),
    (b"PNG\x89 not a gif", Result.NOT_A_GIF),
    (b"GIF89a", Result.TRUNCATED),
    (DISPOSAL.read_bytes()[:40], Result.TRUNCATED),
], ids=["empty", "not a gif", "header only", "cut in the first image"])
def test_streams_that_give_no_frame(tmp_path, data, code):
    file = tmp_path / "cut.gif"
    file.write_bytes(data)
    for source in (data, file):
        error = error_of(lambda: pellandor.open(source))
        assert error.code == code and error.text
    # Incremental input: as soon as the bytes show it, or at their end.
    feed = pellandor.Feed()
    assert error_of(lambda: list(feed.feed(data)) + list(feed.finish())).code == code


@pytest.mark.parametrize("limit, value", [
    ("pixels_per_frame", 32 * 24 - 1),
    ("frames", 3),
    ("decoded_bytes", 32 * 24 * 4 * 3),
    ("images", 3),
    ("file_bytes", 100),
])
def test_each_limit_passed_names_itself(limit, value):
    error = error_of(lambda: stepped_all(pellandor.open(DISPOSAL, **{limit: value})))
    assert error.code == Result.LIMIT_PASSED and error.name == "limitPassed"
    assert error.limit == want_limit(limit)
    # One above what the file needs passes.
    assert len(stepped_all(pellandor.open(DISPOSAL, **{limit: 10**6}))) == 4
    assert error_of(lambda: pellandor.info(DISPOSAL, **{limit: value})).code == Result.LIMIT_PASSED
    if limit != "file_bytes":  # incremental input has no file
        feed = pellandor.Feed(**{limit: value})
        error = error_of(lambda: list(feed.feed(DISPOSAL.read_bytes())) + list(feed.finish()))
        assert error.code == Result.LIMIT_PASSED and error.limit == want_limit(limit)


def want_limit(keyword):
    """The C interface's name of a limit from its keyword: pixels_per_frame -> pixelsPerFrame."""
    first, *rest = keyword.split("_")
    return first + "".join(word.capitalize() for word in rest)


def stepped_all(animation):
    return [frame.index for frame in animation]


def test_a_seek_past_the_end_and_a_closed_animation():
    animation = pellandor.open(DISPOSAL)
    for index in (4, -1, 2**40):
        assert error_of(lambda: animation.seek(index)).code == Result.BAD_ARGUMENT
    assert animation.seek(3).index == 3  # the reader is still sound
    animation.close()
    animation.close()
    with pytest.raises(ValueError):
        next(animation)
    with pytest.raises(ValueError):
        animation.seek(0)


@pytest.mark.parametrize("arguments, kind", [
    ({"rules": "browser"}, ValueError),
    ({"format": "argb"}, ValueError),
    ({"frame": 3}, TypeError),
    ({"frames": 0}, ValueError),
    ({"frames": 2**64}, ValueError),
    ({"frames": "3"}, TypeError),
])
def test_wrong_arguments(arguments, kind):
    with pytest.raises(kind):
        pellandor.open(DISPOSAL, **arguments)
    with pytest.raises(kind):
        pellandor.Feed(**arguments)
    with pytest.raises(TypeError):
        pellandor.open(12)
    with pytest.raises(ValueError):
        pellandor.open("a\0b.gif")


def test_every_fixture_cut_anywhere_never_crashes():
    # Cut at every 53rd byte: each either gives frames or raises Error.
    for path in FOREIGN_GIFS:
        data = path.read_bytes()
        for end in range(0, len(data), 53):
            try:
                with pellandor.open(data[:end]) as animation:
                    stepped_all(animation)
            except pellandor.Error as error:
                assert isinstance(error.code, Result) and error.code not in (Result.OK, Result.END)
