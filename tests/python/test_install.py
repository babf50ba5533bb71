"""The installed module finds the installed library: `cmake --install` of the
python and runtime components into a fresh prefix, then Debian's Python on
that prefix's module folder, with no PELLANDOR_LIBRARY, loads
libpellandor.so.1 through the dynamic loader and decodes; without the
library the import fails with ImportError that says
what to install (shown with PELLANDOR_LIBRARY naming no file, so that a
library installed on this machine cannot answer instead)."""
import os
import pathlib
import subprocess
import sys

import pytest

from conftest import FOREIGN

PROGRAM = f"""
import pellandor
frames = list(pellandor.open({str(FOREIGN / 'gifsicle-disposal.gif')!r}))
print(pellandor.__file__, len(frames))
"""


def test_the_install_loads_through_the_loader(tmp_path):
    build = os.environ.get("PELLANDOR_BUILD_DIR")
    if not build:
        pytest.skip("PELLANDOR_BUILD_DIR is not set: run through ctest")
    prefix = tmp_path / "prefix"
    for component in ("python", "runtime"):
        subprocess.run(["cmake", "--install", build, "--component", component, "--prefix", str(prefix)],
                       check=True, capture_output=True)
    # Under the prefix, where Debian's python3 reads it there.
    modules = next(prefix.rglob("pellandor/__init__.py")).parents[1]
    assert modules.parent.parent == prefix / "lib" and modules.name == "dist-packages"
    library = next(prefix.rglob("libpellandor.so.1"))
    python = os.environ.get("PELLANDOR_PYTHON3", sys.executable)
    environment = {k: v for k, v in os.environ.items() if k not in ("PELLANDOR_LIBRARY", "PYTHONPATH")}
    environment["PYTHONPATH"] = str(modules)

    run = subprocess.run([python, "-c", PROGRAM], env=dict(environment, LD_LIBRARY_PATH=str(library.parent)),
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    where, frames = run.stdout.split()
    assert pathlib.Path(where).is_relative_to(modules) and frames == "4"

    missing = dict(environment, PELLANDOR_LIBRARY=str(tmp_path / "none" / "libpellandor.so.1"))
    run = subprocess.run([python, "-c", "import pellandor"], env=missing, capture_output=True, text=True)
    assert run.returncode != 0 and "ImportError" in run.stderr and "libpellandor1" in run.stderr
