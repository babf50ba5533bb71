"""pellandor.info gives `gifframes info`'s fields, with its names, for every
field the module reports that the tool reports too, on every fixture that
loads; and a file that does not load raises pellandor.Error."""
import pytest

import pellandor
from conftest import FOREIGN_GIFS, tool_info

IMAGE_FIELDS = ("left", "top", "width", "height", "interlaceFlag", "indexLength", "frame")
FRAME_FIELDS = ("index", "delayMs", "firstImage", "imageCount")


@pytest.mark.parametrize("path", FOREIGN_GIFS, ids=lambda p: p.name)
def test_info_fields_equal_the_tools(path):
    tool = tool_info(path)
    if tool is None:
        with pytest.raises(pellandor.Error):
            pellandor.info(path)
        return
    got = pellandor.info(path)
    for key in ("version", "width", "height", "globalTableFlag", "globalTableEntries", "backgroundIndex",
                "result", "rules", "plays", "frameCount", "warnings"):
        assert got[key] == tool[key], key
    assert [{k: f[k] for k in FRAME_FIELDS} for f in got["frames"]] == \
        [{k: f[k] for k in FRAME_FIELDS} for f in tool["frames"]]
    assert [{k: i[k] for k in IMAGE_FIELDS} for i in got["images"]] == \
        [{k: i[k] for k in IMAGE_FIELDS} for i in tool["images"]]
    for mine, theirs in zip(got["images"], tool["images"]):
        control = theirs["graphicControl"]
        if control:
            assert mine["disposalMethod"] == control["disposalMethod"]
            assert mine["transparentIndex"] == (control["transparentIndex"] if control["transparencyFlag"] else None)
    assert pellandor.info(path.read_bytes()) == got
