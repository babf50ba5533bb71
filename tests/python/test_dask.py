"""The cluster example on a LocalCluster of 2 workers writes exactly what
it writes with no Dask at all: over the foreign fixtures, with a file cut
short and one that is not a GIF among them, one line a file in sorted
order, each with the module's description and frame checksums or its
error."""
import zlib
import json
import os
import shutil
import subprocess
import sys

import pytest

import pellandor
from conftest import FOREIGN, SOURCE

EXAMPLE = SOURCE / "examples" / "dask" / "gifsOnDask.py"


def run_example(folder, out, *options):
    python = os.environ.get("PELLANDOR_PYTHON3", sys.executable)
    run = subprocess.run([python, str(EXAMPLE), str(folder), str(out), *options], capture_output=True, text=True,
                         timeout=120)
    assert run.returncode == 0, run.stderr
    return out.read_text()


def test_two_local_workers_write_the_serial_lines(tmp_path):
    pytest.importorskip("distributed")
    folder = tmp_path / "gifs"
    shutil.copytree(FOREIGN, folder, ignore=shutil.ignore_patterns("*.pam", "*.ppm", "*.tsv", "*.sh"))
    (folder / "cut.gif").write_bytes((FOREIGN / "gifsicle-disposal.gif").read_bytes()[:40])
    (folder / "text.GIF").write_text("not a GIF")

    serial = run_example(folder, tmp_path / "serial.jsonl", "--serial")
    on_dask = run_example(folder, tmp_path / "dask.jsonl", "--workers", "2", "--batch", "3")
    assert on_dask == serial

    lines = [json.loads(line) for line in serial.splitlines()]
    names = sorted(str(p.relative_to(folder)) for p in folder.rglob("*") if p.suffix.lower() == ".gif")
    assert [line["file"] for line in lines] == names
    by_name = {line["file"]: line for line in lines}
    assert by_name["cut.gif"]["error"]["code"] == pellandor.Result.TRUNCATED
    assert by_name["text.GIF"]["error"]["name"] == "notAGif"

    described = by_name["gifsicle-disposal.gif"]
    with pellandor.open(folder / "gifsicle-disposal.gif") as animation:
        assert [f["crc32"] for f in described["frames"]] == \
            [f"{zlib.crc32(frame.pixels):08x}" for frame in animation]
    del described["file"]
    for frame in described["frames"]:
        del frame["crc32"]
    assert described == pellandor.info(folder / "gifsicle-disposal.gif")
