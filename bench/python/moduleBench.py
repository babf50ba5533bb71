#!/usr/bin/python3
"""Times the Python module pellandor, never as a test:
  pillow   every frame of the benchmark set (data/bench) through the module
           against Pillow's ImageSequence converting each frame to RGBA
  capi     the module against the C interface's own loops on every file of
           the set, in this process (cLoops.c, through libpellandor.so.1):
           module/C, and what the module adds a frame
  threads  the set decoded 8 times over on 1, 2 and 4 Python threads (the
           library runs without the GIL)
  dask     the cluster example's throughput on 1, 2, 4 and 8 local workers
Each figure is the median of --repeat samples of passes from memory, a
sample at least 20 ms of passes (Pillow and the
module: the file's bytes decoded again each pass).

    bench/python/moduleBench.py [--build build/default] [pillow|capi|threads|dask ...]

Run it from the tree; it sets PELLANDOR_LIBRARY to the build's library.
"""
import argparse
import importlib.util
import io
import os
import pathlib
import statistics
import sys
import tempfile
import time

TOP = pathlib.Path(__file__).resolve().parents[2]
BENCH_DATA = TOP / "data" / "bench"


def load_module(build):
    os.environ.setdefault("PELLANDOR_LIBRARY", str(build / "pellandor" / "libpellandor.so.1"))
    sys.path.insert(0, str(TOP / "python"))
    import pellandor
    return pellandor


def bench_files():
    return sorted(BENCH_DATA.glob("*.gif")) + sorted((BENCH_DATA / "standard").glob("*.gif"))


def median_seconds(work, repeat):
    """The median of `repeat` samples of one run of `work`, each sample as
    many runs as last 20 ms at least (a tiny file decodes in microseconds),
    as Google Benchmark times the C loops."""
    start = time.perf_counter()
    work()
    runs = max(1, int(0.02 / max(time.perf_counter() - start, 1e-7)))
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        for _ in range(runs):
            work()
        times.append((time.perf_counter() - start) / runs)
    return statistics.median(times)


def module_pass(pellandor, data):
    def work():
        with pellandor.open(data) as animation:
            for frame in animation:
                frame.pixels
    return work


def pillow_pass(data):
    from PIL import Image, ImageSequence

    def work():
        with Image.open(io.BytesIO(data)) as image:
            for frame in ImageSequence.Iterator(image):
                frame.convert("RGBA")
    return work


def against_pillow(pellandor, repeat):
    print(f"{'file':44} {'frames':>6} {'module ms':>10} {'Pillow ms':>10} {'x':>6}")
    total_module = total_pillow = 0.0
    for path in bench_files():
        data = path.read_bytes()
        try:
            with pellandor.open(data) as animation:
                frames = sum(1 for _ in animation)
        except pellandor.Error as error:
            print(f"{path.name:44} module: {error}")
            continue
        mine = median_seconds(module_pass(pellandor, data), repeat)
        theirs = median_seconds(pillow_pass(data), repeat)
        total_module += mine
        total_pillow += theirs
        name = str(path.relative_to(BENCH_DATA))
        print(f"{name:44} {frames:6} {mine * 1e3:10.2f} {theirs * 1e3:10.2f} {theirs / mine:6.1f}")
    print(f"{'whole set':44} {'':6} {total_module * 1e3:10.2f} {total_pillow * 1e3:10.2f} "
          f"{total_pillow / total_module:6.1f}")


def bare_calls(pellandor, data):
    """The library calls the module makes, through ctypes as it makes them,
    with no Python object a frame: the floor under the module's frames."""
    import ctypes
    from pellandor._library import Frame, lib, unconverted

    next_frame = unconverted("pellandor_reader_next")

    def work():
        reader = ctypes.c_void_p()
        lib.pellandor_reader_open_bytes(data, len(data), None, ctypes.byref(reader))
        frame = Frame()
        argument = ctypes.byref(frame)
        while next_frame(reader, argument) == 0:
            pass
        lib.pellandor_reader_close(reader)
    return work


def c_loops(build):
    """The C loops (cLoops.c), loaded into this process: nextPass(bytes,
    length) and intoPass(bytes, length, canvas, size)."""
    import ctypes

    loops = ctypes.CDLL(str(build / "bench" / "python" / "libmoduleBenchLoops.so"))
    loops.nextPass.argtypes = [ctypes.c_char_p, ctypes.c_size_t]
    loops.intoPass.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_void_p, ctypes.c_size_t]
    return loops


def against_c_interface(pellandor, build, repeat):
    """Every file of the set: the same work in C and through the module,
    from the file's bytes in memory, in this one process: open a reader,
    step every frame and take its pixels (C: the pointer
    pellandor_reader_next gives; the module: the frame's NumPy array over
    it), close."""
    import ctypes

    loops = c_loops(build)
    # C: pellandor_reader_next in C, the measure; into:
    # pellandor_reader_next_into in C, painting into a caller's buffer;
    # ctypes: the module's own calls alone; module: the module's iteration;
    # us/frame: what the module adds to C a frame.
    print(f"{'file':44} {'frames':>6} {'C ms':>8} {'into ms':>8} {'ctypes ms':>9} {'module ms':>9} "
          f"{'module/C':>8} {'us/frame':>8}")
    totals = [0.0, 0.0, 0.0, 0.0]
    for path in bench_files():
        name = str(path.relative_to(BENCH_DATA))
        data = path.read_bytes()
        with pellandor.open(data) as animation:
            frames = sum(1 for _ in animation)
            size = animation.width * animation.height * 4
        canvas = (ctypes.c_uint8 * max(size, 4))()
        assert loops.nextPass(data, len(data)) == frames == loops.intoPass(data, len(data), canvas, len(canvas))
        figures = (median_seconds(lambda: loops.nextPass(data, len(data)), repeat),
                   median_seconds(lambda: loops.intoPass(data, len(data), canvas, len(canvas)), repeat),
                   median_seconds(bare_calls(pellandor, data), repeat),
                   median_seconds(module_pass(pellandor, data), repeat))
        for at, seconds in enumerate(figures):
            totals[at] += seconds
        c, mine = figures[0], figures[3]
        print(f"{name:44} {frames:6} " + " ".join(f"{s * 1e3:{w}.3f}" for s, w in zip(figures, (8, 8, 9, 9))) +
              f" {mine / c:8.3f} {(mine - c) / frames * 1e6:8.2f}")
    print(f"{'together':44} {'':6} " + " ".join(f"{s * 1e3:{w}.3f}" for s, w in zip(totals, (8, 8, 9, 9))) +
          f" {totals[3] / totals[0]:8.3f}")


def on_threads(pellandor, repeat):
    import concurrent.futures

    work = [module_pass(pellandor, path.read_bytes()) for path in bench_files()] * 8
    print(f"{'threads':>7} {'ms':>8} {'vs 1':>5}")
    one = None
    for threads in (1, 2, 4):
        with concurrent.futures.ThreadPoolExecutor(threads) as pool:
            seconds = median_seconds(lambda: list(pool.map(lambda decode: decode(), work)), repeat)
        one = one or seconds
        print(f"{threads:7} {seconds * 1e3:8.1f} {one / seconds:5.2f}")


def dask_throughput(copies, repeat):
    """The example's run (cluster start-up left out) over `copies` links to
    each benchmark file, in batches of 4 files."""
    spec = importlib.util.spec_from_file_location("gifsOnDask", TOP / "examples" / "dask" / "gifsOnDask.py")
    example = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(example)
    from distributed import Client, LocalCluster

    with tempfile.TemporaryDirectory() as folder:
        for path in bench_files():
            for copy in range(copies):
                os.symlink(path, os.path.join(folder, f"{copy:03}-{path.name}"))
        work = example.batches(example.gif_names(folder), 4)
        files = sum(len(batch) for batch in work)
        megabytes = sum(os.path.getsize(os.path.join(folder, n)) for b in work for n in b) / 1e6
        start = time.perf_counter()
        with open(os.devnull, "w") as out:
            example.run_serial(folder, work, "standard", out)
        serial = time.perf_counter() - start
        print(f"{files} files, {megabytes:.1f} MB; serial, no Dask: {files / serial:.1f} files/s")
        print(f"{'workers':>7} {'seconds':>8} {'files/s':>8} {'MB/s':>6} {'vs 1':>5}")
        one = None
        for workers in (1, 2, 4, 8):
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                              dashboard_address=None) as cluster, Client(cluster) as client:
                client.run(lambda: __import__("pellandor"))  # each worker loads the module before timing

                def run():
                    with open(os.devnull, "w") as out:
                        example.run_on_dask(client, folder, work, "standard", out, in_flight=4 * workers)
                seconds = median_seconds(run, repeat)
            one = one or seconds
            print(f"{workers:7} {seconds:8.2f} {files / seconds:8.1f} {megabytes / seconds:6.1f} "
                  f"{one / seconds:5.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=str(TOP / "build" / "default"))
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--copies", type=int, default=8, help="dask: links to each benchmark file")
    parser.add_argument("parts", nargs="*", default=["pillow", "capi", "threads", "dask"])
    options = parser.parse_args()
    build = pathlib.Path(options.build).resolve()
    pellandor = load_module(build)
    for part in options.parts:
        print(f"== {part}")
        if part == "pillow":
            against_pillow(pellandor, options.repeat)
        elif part == "capi":
            against_c_interface(pellandor, build, options.repeat)
        elif part == "threads":
            on_threads(pellandor, options.repeat)
        elif part == "dask":
            dask_throughput(options.copies, options.repeat)
        else:
            parser.error(f"unknown part {part!r}")


if __name__ == "__main__":
    main()
