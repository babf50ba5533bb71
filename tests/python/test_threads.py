"""Four Python threads decoding at once get exactly the frames one thread
gets: each with its own Animation (the library runs without the GIL), and
four sharing one Feed-less Animation by turns (its lock keeps them apart)."""
import hashlib
import threading

import pellandor
from conftest import FOREIGN_GIFS


def digests(path):
    with pellandor.open(path) as animation:
        return [hashlib.sha256(frame.pixels).hexdigest() for frame in animation]


def run_in_threads(count, work):
    results, failures = [None] * count, []

    def body(slot):
        try:
            results[slot] = work()
        except Exception as problem:  # noqa: BLE001 (reported below)
            failures.append(problem)

    threads = [threading.Thread(target=body, args=(slot,)) for slot in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
    return results


def test_four_threads_decode_what_one_decodes():
    alone = {path: digests(path) for path in FOREIGN_GIFS}
    for result in run_in_threads(4, lambda: {path: digests(path) for path in FOREIGN_GIFS}):
        assert result == alone


def test_four_threads_sharing_one_animation_never_crash():
    path = max(FOREIGN_GIFS, key=lambda p: p.stat().st_size)
    with pellandor.open(path) as animation:
        count = animation.frame_count

        def work():
            seen = []
            for index in range(200):
                seen.append(animation.seek(index % count).index)
            return seen

        for seen in run_in_threads(4, work):
            assert seen == [index % count for index in range(200)]
