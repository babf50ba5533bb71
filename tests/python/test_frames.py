"""The module's frames are the tool's: every foreign fixture through
pellandor.open gives exactly the frames `gifframes render` writes (under
the standard and gif89a rules, RGBA; under classic, render's RGB over white
against frames that are opaque), with the delays `gifframes info` lists;
and the other ways to the same frames, from bytes, seeking, rewinding and
incremental input in pieces, give what stepping gives."""
import numpy
import pytest

import pellandor
from conftest import FOREIGN_GIFS, rendered, same_frames, stepped, tool_info

RULE_SETS = ["standard", "gif89a", "classic"]


def covers(outer, inner):
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return iw * ih == 0 or (ox <= ix and oy <= iy and ix + iw <= ox + ow and iy + ih <= oy + oh)


def frames_or_error(path, rules):
    try:
        with pellandor.open(path, rules=rules) as animation:
            return stepped(animation)
    except pellandor.Error as error:
        return error


@pytest.mark.parametrize("rules", RULE_SETS)
@pytest.mark.parametrize("path", FOREIGN_GIFS, ids=lambda p: p.name)
def test_frames_equal_renders(path, rules):
    expected = rendered(path, rules)
    got = frames_or_error(path, rules)
    if expected is None:
        assert isinstance(got, pellandor.Error), "render refused the file, the module gave frames"
        return
    assert not isinstance(got, pellandor.Error), got
    assert len(got) == len(expected)
    for (index, _, _, pixels), want in zip(got, expected):
        if want.shape[2] == 3:  # classic: render paints onto white
            assert (pixels[..., 3] == 255).all(), f"frame {index} is not opaque"
            pixels = pixels[..., :3]
        assert numpy.array_equal(pixels, want), f"frame {index} differs"
    if rules != "classic":
        assert [delay for _, delay, _, _ in got] == [f["delayMs"] for f in tool_info(path, rules)["frames"]]


@pytest.mark.parametrize("path", FOREIGN_GIFS, ids=lambda p: p.name)
def test_bytes_seek_rewind_and_feed_equal_stepping(path):
    with pellandor.open(path) as animation:
        frames = stepped(animation)
        assert animation.frame_count == len(frames)
        with pellandor.open(path.read_bytes()) as from_bytes:
            assert same_frames(stepped(from_bytes), frames)

        animation.rewind()
        assert same_frames(stepped(animation), frames)

        # Every frame by seeking, backwards then in a stride, each the whole
        # frame; and stepping on after a seek goes on from it.
        order = list(reversed(range(len(frames)))) + list(range(0, len(frames), 3))
        for index in order:
            frame = animation.seek(index)
            assert frame.index == index and frame.delay_ms == frames[index][1]
            assert tuple(frame.dirty) == (0, 0, animation.width, animation.height)
            assert numpy.array_equal(frame.pixels, frames[index][3]), f"seek to {index}"
        animation.seek(0)
        assert same_frames(stepped(animation), frames[1:])

    data = path.read_bytes()
    for piece in (1, 97, 4096):
        feed = pellandor.Feed()
        fed = []
        for at in range(0, len(data), piece):
            fed += stepped(feed.feed(data[at:at + piece]))
        fed += stepped(feed.finish())
        assert feed.ended
        # A frame's changed rectangle may be larger (the decoder parses its
        # bytes again as they come, and then reports more), never smaller.
        assert same_frames([f[:2] + (None, f[3]) for f in fed], [f[:2] + (None, f[3]) for f in frames])
        assert all(covers(f[2], s[2]) for f, s in zip(fed, frames)), f"pieces of {piece} bytes"
        assert (feed.width, feed.height) == (animation.width, animation.height)


def test_pixels_are_a_view_of_the_canvas_not_a_copy():
    with pellandor.open(FOREIGN_GIFS[0]) as animation:
        first = next(animation)
        assert first.pixels.dtype == numpy.uint8 and first.pixels.shape == (animation.height, animation.width, 4)
        assert not first.pixels.flags.writeable and not first.pixels.flags.owndata
        second = next(animation)
        assert numpy.shares_memory(first.pixels, second.pixels)
        # A seek gives its frame in the same place, and the view refuses writes.
        assert numpy.shares_memory(first.pixels, animation.seek(0).pixels)
        with pytest.raises(ValueError):
            first.pixels.flags.writeable = True


def test_premultiplied_bgra_is_the_rgba_frame_converted():
    path = next(p for p in FOREIGN_GIFS if p.name == "pillow-transparency.gif")
    with pellandor.open(path) as rgba, pellandor.open(path, format="bgra-premultiplied") as bgra:
        for straight, premultiplied in zip(stepped(rgba), stepped(bgra)):
            pixels = straight[3].astype(numpy.uint32)
            alpha = pixels[..., 3:]
            want = numpy.concatenate([pixels[..., 2::-1] * alpha // 255, alpha], axis=2)
            assert numpy.abs(premultiplied[3].astype(int) - want.astype(int)).max() <= 1


def test_a_frame_after_the_end_stays_ended_until_rewound():
    with pellandor.open(FOREIGN_GIFS[0]) as animation:
        frames = stepped(animation)
        assert list(animation) == []
        animation.rewind()
        assert len(stepped(animation)) == len(frames)


def test_a_frame_kept_past_its_animation_keeps_its_pixels():
    # A frame kept after its animation is closed and dropped keeps the
    # reader's canvas, which the next animations of the same size do not
    # paint over.
    path = FOREIGN_GIFS[0]
    with pellandor.open(path) as animation:
        kept = next(animation)
    del animation
    want = kept.pixels.copy()
    for _ in range(8):
        with pellandor.open(path) as other:
            last = stepped(other)[-1][3]
    assert not numpy.array_equal(last, want), "choose a fixture whose last frame differs from its first"
    assert numpy.array_equal(kept.pixels, want)


def test_bytes_read_where_they_lie_are_held_by_the_animation():
    # The reader decodes a bytes object where it lies: the animation holds
    # it, so frames stay right when the caller's last reference is gone and
    # its memory would otherwise be given to other objects.
    path = next(p for p in FOREIGN_GIFS if p.name == "pillow-transparency.gif")
    with pellandor.open(path) as from_file:
        want = stepped(from_file)
    animation = pellandor.open(bytes(path.read_bytes()))
    churn = [bytes([n % 251]) * len(path.read_bytes()) for n in range(64)]
    assert same_frames(stepped(animation), want)
    animation.close()
    del churn
