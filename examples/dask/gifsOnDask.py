#!/usr/bin/python3
"""Describes every GIF under a folder on a Dask cluster: each task opens a
batch of files with the pellandor module and gives, for each, the
description pellandor.info gives with every frame's CRC-32 (of its RGBA
pixels; several times faster than a SHA-256, which would cost more than
the decoding) beside its delay, or the error that stopped it; the results are
written to one JSON-lines file, one line a file in the folder's sorted
order, whatever order the tasks end in.

    gifsOnDask.py FOLDER OUT.jsonl                     # a LocalCluster here
    gifsOnDask.py FOLDER OUT.jsonl --workers 8
    gifsOnDask.py FOLDER OUT.jsonl --scheduler tcp://scheduler:8786
    gifsOnDask.py FOLDER OUT.jsonl --serial            # no Dask: this process

On a real cluster every worker needs python3-pellandor installed and the
folder at the same path (a shared file system). Only a bounded number of
batches is in flight at once, so a folder of a million files costs the
client the lines it has not written yet, not a million futures.
"""
import argparse
import json
import os
import sys
import zlib

import pellandor


def describe(path, rules):
    """One file's line: its description and frame checksums, or its error."""
    try:
        described = pellandor.info(path, rules=rules)
        with pellandor.open(path, rules=rules) as animation:
            for frame, entry in zip(animation, described["frames"]):
                entry["crc32"] = f"{zlib.crc32(frame.pixels):08x}"
        return described
    except pellandor.Error as error:
        return {"error": {"code": int(error.code), "name": error.name, "text": error.text}}


def describe_batch(folder, names, rules):
    """The lines of a batch of files (names relative to the folder)."""
    lines = []
    for name in names:
        line = {"file": name}
        line.update(describe(os.path.join(folder, name), rules))
        lines.append(json.dumps(line, sort_keys=True))
    return lines


def gif_names(folder):
    """Every .gif under the folder (any case), relative to it, sorted."""
    names = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        names += [os.path.relpath(os.path.join(root, f), folder) for f in files if f.lower().endswith(".gif")]
    return sorted(names)


def batches(names, size):
    return [names[at:at + size] for at in range(0, len(names), size)]


def run_serial(folder, work, rules, out):
    for names in work:
        for line in describe_batch(folder, names, rules):
            out.write(line + "\n")


def run_on_dask(client, folder, work, rules, out, in_flight):
    """Submits the batches, at most `in_flight` at once, and writes their
    lines in batch order as they become writable."""
    from distributed import as_completed

    futures, done, written = {}, {}, 0
    pending = as_completed()
    submitted = 0

    def submit_more():
        nonlocal submitted
        while submitted < len(work) and len(futures) < in_flight:
            future = client.submit(describe_batch, folder, work[submitted], rules, pure=False)
            futures[future] = submitted
            pending.add(future)
            submitted += 1

    submit_more()
    for future in pending:
        done[futures.pop(future)] = future.result()
        future.release()
        while written in done:
            for line in done.pop(written):
                out.write(line + "\n")
            written += 1
        submit_more()


def main(argv):
    parser = argparse.ArgumentParser(description="Describe every GIF under FOLDER on a Dask cluster.")
    parser.add_argument("folder")
    parser.add_argument("output", help="the JSON-lines file to write")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS", help="a running scheduler (else a LocalCluster)")
    where.add_argument("--serial", action="store_true", help="no Dask: describe the files in this process")
    parser.add_argument("--workers", type=int, default=os.cpu_count(), help="LocalCluster worker processes")
    parser.add_argument("--batch", type=int, default=16, help="files per task")
    parser.add_argument("--rules", default="standard", choices=sorted(pellandor.RULES))
    options = parser.parse_args(argv)
    if options.workers < 1 or options.batch < 1:
        parser.error("--workers and --batch must be at least 1")

    folder = os.path.abspath(options.folder)
    work = batches(gif_names(folder), options.batch)
    with open(options.output, "w") as out:
        if options.serial:
            run_serial(folder, work, options.rules, out)
            return 0
        from distributed import Client, LocalCluster

        if options.scheduler:
            client = Client(options.scheduler)
            cluster = None
        else:
            # One thread a worker: the module decodes without the GIL, but
            # processes also keep hashing and JSON apart.
            cluster = LocalCluster(n_workers=options.workers, threads_per_worker=1, processes=True,
                                   dashboard_address=None)
            client = Client(cluster)
        try:
            workers = max(len(client.scheduler_info()["workers"]), 1)
            run_on_dask(client, folder, work, options.rules, out, in_flight=4 * workers)
        finally:
            client.close()
            if cluster:
                cluster.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
