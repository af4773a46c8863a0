"""Leak checks for the module's functions: memory must not grow over many
calls once caches and free lists are warm."""

import gc
import os
import tracemalloc


def under_sanitizer():
    # libasan (gcc) or libclang_rt.asan (clang)
    return "asan" in os.environ.get("LD_PRELOAD", "")


def rss_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def assert_no_growth(run, warm_up, rounds, rss_limit):
    """Runs run(warm_up), then run(rounds), and requires the Python heap to
    grow by under 512 KiB and the resident size by under rss_limit (not under
    the sanitizer, whose quarantine holds freed memory)."""
    run(warm_up)
    gc.collect()
    tracemalloc.start()
    rss_before = rss_bytes()
    before = tracemalloc.get_traced_memory()[0]
    run(rounds)
    gc.collect()
    after = tracemalloc.get_traced_memory()[0]
    rss_after = rss_bytes()
    tracemalloc.stop()
    assert after - before < 512 * 1024, f"traced memory grew by {after - before} bytes"
    if not under_sanitizer():
        assert rss_after - rss_before < rss_limit, f"RSS grew by {rss_after - rss_before} bytes"
