#!/usr/bin/env python3
# Prints the N processors (of those this process may run on) that run a fixed loop fastest, as
# taskset's list, and every processor's time on stderr. On a shared machine some processors are
# slower than others for minutes at a time: timing two programs side by side means little unless
# both run on processors of the same speed.
#   bench/fastest_cpus.py N
import os
import sys
import time


def loop_time(cpu):
    os.sched_setaffinity(0, {cpu})
    best = None
    for _ in range(3):
        start = time.perf_counter()
        total = 0
        for i in range(300000):
            total += i * i
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    count = int(sys.argv[1])
    cpus = sorted(os.sched_getaffinity(0))
    times = sorted((loop_time(cpu), cpu) for cpu in cpus)
    print(",".join(str(cpu) for _, cpu in times[:count]))
    print("processor loop times: " + " ".join(f"{cpu}:{t * 1000:.1f}ms" for t, cpu in times), file=sys.stderr)


if __name__ == "__main__":
    main()
