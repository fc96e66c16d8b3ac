"""cast_array against NumPy's astype of the same (source, target) pair, in one process, over
every pair, rounding mode and out-of-range setting: 11 x 11 x 5 x 3 = 1815 combinations.

The data converts without error under every mode, and makes each conversion round: fractions
for float sources, 64-bit integers beyond the float mantissa, float narrowing from values with
more mantissa bits than the target keeps. astype does not round the same way (it truncates
floats to integers and ignores the modes); it is the speed of the plain cast, not an oracle.
Prints, for each size, the distribution of the ratios cast_array time / astype time, overall
and by kind of pair, and the slowest combinations; then, per kind, the cost of a one-entry
scalar map whose key is not in the data. Not a test: run it and read the tables.

    PYTHONPATH=<dir of _morlit> python3 bench/bench_matrix.py [--quick] [--sizes N ...]
        [--kinds KIND ...] [--json FILE]
"""

import argparse
import functools
import json
import platform
import statistics
import sys
import time

import numpy as np

from _morlit import cast_array
from timing import best_seconds_per_call, print_ratio_table

DTYPES = ["int8", "int16", "int32", "int64", "uint8", "uint16", "uint32", "uint64",
          "float16", "float32", "float64"]
ROUNDING_MODES = ["nearest-even", "towards-zero", "towards-positive", "towards-negative",
                  "nearest-away"]
OUT_OF_RANGE_MODES = [None, "clamp", "wrap"]
KINDS = ["float-int", "float16-int", "int-float16", "float-float16", "float-float", "int-float",
         "int-int"]
SIZES = [10**4, 10**6]
WORST = 15

# Decimal exponents of float data by the width of the narrower float of the pair: well inside
# the finite range of that float, and normal there.
FLOAT_EXPONENTS = {2: (-3.0, 4.5), 4: (-30.0, 30.0), 8: (-100.0, 100.0)}
FLOAT16_INTEGER_LIMIT = 60000


def kind_of(source, target):
    s, t = np.dtype(source), np.dtype(target)
    half = np.dtype(np.float16)
    if s.kind == "f" and t.kind != "f":
        return "float16-int" if s == half else "float-int"
    if s.kind != "f" and t.kind == "f":
        return "int-float16" if t == half else "int-float"
    if s.kind != "f":
        return "int-int"
    return "float-float16" if half in (s, t) else "float-float"


def source_data(source, target, n, rng):
    """n source values that convert to target without error under every mode, and round."""
    s, t = np.dtype(source), np.dtype(target)
    if s.kind == "f" and t.kind != "f":
        # Below 2^(mantissa bits - 1) every value keeps at least one fraction bit.
        high = min(0.9 * np.iinfo(t).max, 2.0 ** (np.finfo(s).nmant - 1))
        low = -high if t.kind == "i" else 0.0
        return rng.uniform(low, high, n).astype(s)
    if s.kind == "f":
        low, high = FLOAT_EXPONENTS[min(s.itemsize, t.itemsize)]
        signs = rng.choice([-1.0, 1.0], n)
        return (signs * 10.0 ** rng.uniform(low, high, n)).astype(s)
    # The source's maximum stays out of the data: it is the absent key of the scalar-map runs.
    low, high = int(np.iinfo(s).min), int(np.iinfo(s).max) - 1
    if t.kind == "f":
        if t.itemsize == 2:
            low, high = max(low, -FLOAT16_INTEGER_LIMIT), min(high, FLOAT16_INTEGER_LIMIT)
    else:
        low, high = max(low, int(np.iinfo(t).min)), min(high, int(np.iinfo(t).max))
    return rng.integers(low, high, n, endpoint=True, dtype=s)


def absent_key_map(source, target):
    """A one-entry scalar map whose key the data of source_data never holds."""
    s, t = np.dtype(source), np.dtype(target)
    value = 0 if t.kind == "u" else -1
    if s.kind != "f":
        return {int(np.iinfo(s).max): value}
    if t.kind != "f":
        return {float("nan"): value}
    return {float(np.finfo(s).max): float(value)}


def selected_pairs(kinds):
    return [(s, t) for s in DTYPES for t in DTYPES if kind_of(s, t) in kinds]


def timed_row(n, source, target, calls, repeats, min_seconds, **settings):
    """One measurement of the pair: settings, then the seconds per call of each named call and
    the ratio of the first to the second; a call that raises gives an error row instead."""
    row = {"n": n, "source": source, "target": target, "kind": kind_of(source, target),
           **settings}
    try:
        for call in calls.values():
            call()
    except Exception as error:  # recorded and listed at the end
        row["error"] = f"{type(error).__name__}: {error}"
        return row
    seconds = best_seconds_per_call(list(calls.values()), repeats, min_seconds)
    row.update({f"{name}_seconds": s for name, s in zip(calls, seconds)})
    row["ratio"] = seconds[0] / seconds[1]
    return row


def measure_matrix(n, pairs, repeats, min_seconds, rng):
    rows = []
    for source, target in pairs:
        x = source_data(source, target, n, rng)
        astype = functools.partial(x.astype, np.dtype(target))
        for rounding in ROUNDING_MODES:
            for out_of_range in OUT_OF_RANGE_MODES:
                cast = functools.partial(cast_array, x, target_dtype=target,
                                         rounding_mode=rounding, out_of_range_mode=out_of_range)
                rows.append(timed_row(n, source, target, {"cast_array": cast, "astype": astype},
                                      repeats, min_seconds, rounding=rounding,
                                      out_of_range=out_of_range))
    return rows


def measure_maps(n, pairs, repeats, min_seconds, rng):
    rows = []
    for source, target in pairs:
        x = source_data(source, target, n, rng)
        entries = absent_key_map(source, target)
        plain = functools.partial(cast_array, x, target_dtype=target, rounding_mode="nearest-even")
        mapped = functools.partial(plain, scalar_map_entries=entries)
        rows.append(timed_row(n, source, target, {"map": mapped, "plain": plain}, repeats,
                              min_seconds, rounding="nearest-even",
                              scalar_map_entries=repr(entries)))
    return rows


def combination(row):
    return f"{row['source']}->{row['target']} {row['rounding']} {row['out_of_range']}"


def print_matrix(n, rows, kinds):
    timed = [r for r in rows if "ratio" in r]
    print(f"\nn = {n}: {len(rows)} combinations, {len(rows) - len(timed)} errors; "
          "ratio = cast_array time / astype time")
    print_ratio_table([("all", [r["ratio"] for r in timed])]
                      + [(kind, [r["ratio"] for r in timed if r["kind"] == kind])
                         for kind in kinds])
    worst = sorted(timed, key=lambda r: r["ratio"], reverse=True)[:WORST]
    print(f"  slowest {len(worst)}:{'ratio':>38} {'cast ns/el':>11} {'astype ns/el':>13}")
    for r in worst:
        print(f"  {combination(r):44} {r['ratio']:>7.2f} {r['cast_array_seconds'] / n * 1e9:>11.3f}"
              f" {r['astype_seconds'] / n * 1e9:>13.3f}")


def print_maps(n, rows, kinds):
    timed = [r for r in rows if "ratio" in r]
    print(f"\nn = {n}: one-entry scalar map (key not in the data; NaN for float to integer) "
          "against the same call without it, nearest-even, no out-of-range mode")
    print(f"  {'kind':16} {'pairs':>5} {'median':>7} {'min':>7} {'max':>7}  slowest pair"
          f"{'map ns/el':>22} {'plain ns/el':>12}")
    for kind in kinds:
        group = [r for r in timed if r["kind"] == kind]
        if not group:
            continue
        ratios = [r["ratio"] for r in group]
        slowest = max(group, key=lambda r: r["ratio"])
        pair = f"{slowest['source']}->{slowest['target']}"
        print(f"  {kind:16} {len(group):>5} {statistics.median(ratios):>7.2f} {min(ratios):>7.2f} "
              f"{max(ratios):>7.2f}  {pair:16} {slowest['map_seconds'] / n * 1e9:>15.3f}"
              f" {slowest['plain_seconds'] / n * 1e9:>12.3f}")


def print_errors(rows):
    failed = [r for r in rows if "error" in r]
    if not failed:
        return
    print(f"\n{len(failed)} calls raised:")
    for r in failed:
        if "scalar_map_entries" in r:
            what = f"{r['source']}->{r['target']} scalar map {r['scalar_map_entries']}"
        else:
            what = combination(r)
        print(f"  n={r['n']} {what}: {r['error']}")


def size(text):
    return int(float(text))


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true",
                        help="smoke run: 10^4 elements only, fewer and shorter batches")
    parser.add_argument("--sizes", nargs="+", type=size, metavar="N",
                        help="element counts (default 10^4 and 10^6); the scalar-map runs use "
                             "the largest")
    parser.add_argument("--kinds", nargs="+", choices=KINDS, metavar="KIND",
                        help="only these kinds of pair: " + ", ".join(KINDS))
    parser.add_argument("--json", metavar="FILE", help="write every measurement to FILE")
    return parser.parse_args()


def main():
    args = parse_arguments()
    sizes = args.sizes or ([10**4] if args.quick else SIZES)
    kinds = [k for k in KINDS if args.kinds is None or k in args.kinds]
    repeats, min_seconds = (3, 0.001) if args.quick else (7, 0.002)
    pairs = selected_pairs(kinds)
    rng = np.random.default_rng(0)
    started = time.perf_counter()
    print(f"Python {sys.version.split()[0]}, NumPy {np.__version__}, {platform.machine()}; "
          f"best of {repeats} batches of >= {min_seconds * 1e3:g} ms, cast_array and astype "
          "in turn")

    matrix = []
    for n in sizes:
        rows = measure_matrix(n, pairs, repeats, min_seconds, rng)
        matrix += rows
        print_matrix(n, rows, kinds)
    maps = measure_maps(max(sizes), pairs, repeats, min_seconds, rng)
    print_maps(max(sizes), maps, kinds)
    print_errors(matrix + maps)

    elapsed = time.perf_counter() - started
    print(f"\nelapsed {elapsed:.0f} s")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as file:
            json.dump({"python": sys.version.split()[0], "numpy": np.__version__,
                       "platform": platform.platform(), "repeats": repeats,
                       "min_batch_seconds": min_seconds, "elapsed_seconds": elapsed,
                       "matrix": matrix, "scalar_map": maps}, file, indent=1)


if __name__ == "__main__":
    main()
