"""Timing shared by the benchmarks: the time per call as the best of several batches, with the
calls under comparison run in turn so that a change of clock speed hits each of them alike, and
the summary of a set of time ratios."""

import gc
import math
import statistics
import time


def calls_per_batch(call, min_seconds):
    """How many calls make a batch that lasts at least min_seconds (the first call warms up)."""
    call()
    number = 1
    while True:
        start = time.perf_counter()
        for _ in range(number):
            call()
        elapsed = time.perf_counter() - start
        if elapsed >= min_seconds:
            return number
        # Aim past the target so that the next batch usually reaches it.
        number = max(2 * number, math.ceil(1.25 * number * min_seconds / max(elapsed, 1e-9)))


def best_seconds_per_call(calls, repeats, min_seconds):
    """Seconds per call of each of calls, the best of repeats batches of at least min_seconds.

    The batches alternate between the calls, forwards then backwards, so that a drift in clock
    speed reaches every call; the collector is off while they run, as in timeit.
    """
    numbers = [calls_per_batch(call, min_seconds) for call in calls]
    best = [math.inf] * len(calls)
    order = list(range(len(calls)))
    collecting = gc.isenabled()
    gc.disable()
    try:
        for repeat in range(repeats):
            for i in order if repeat % 2 == 0 else reversed(order):
                call, number = calls[i], numbers[i]
                start = time.perf_counter()
                for _ in range(number):
                    call()
                best[i] = min(best[i], (time.perf_counter() - start) / number)
    finally:
        if collecting:
            gc.enable()
    return best


def ratio_summary(ratios, slow=1.5):
    """Count, quartiles, share at or below 1 and count above slow of a non-empty list."""
    ordered = sorted(ratios)
    if len(ordered) > 1:
        q1, median, q3 = statistics.quantiles(ordered, n=4, method="inclusive")
    else:
        q1 = median = q3 = ordered[0]
    return {
        "count": len(ordered),
        "q1": q1,
        "median": median,
        "q3": q3,
        "at_most_1": sum(r <= 1.0 for r in ordered) / len(ordered),
        "over_slow": sum(r > slow for r in ordered),
        "max": ordered[-1],
    }


def print_ratio_table(groups, slow=1.5):
    """One line per (label, ratios) group: the distribution of the ratios; empty groups skipped."""
    print(f"  {'':16} {'count':>6} {'q1':>7} {'median':>7} {'q3':>7} {'max':>7} "
          f"{'<=1.0':>6} {f'>{slow}x':>6}")
    for label, ratios in groups:
        if not ratios:
            continue
        s = ratio_summary(ratios, slow)
        print(f"  {label:16} {s['count']:>6} {s['q1']:>7.2f} {s['median']:>7.2f} {s['q3']:>7.2f} "
              f"{s['max']:>7.2f} {s['at_most_1']:>6.0%} {s['over_slow']:>6}")
