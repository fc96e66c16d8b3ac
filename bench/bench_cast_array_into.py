"""cast_array_into against NumPy writing into a preallocated array of the same dtype: np.copyto
where it computes the same result, and for the clamping kernel paths the in-place composite
rint + clip + copyto that does. Prints time per call and the ratio into / NumPy (below 1: faster);
then the per-call cost of 10-element calls against np.copyto, and the cost of scalar maps of 1,
101 and 10^4 entries against no map and against the NumPy where composite.

Run with the module's build directory on the path, for example in the reference root:
    PYTHONPATH=build/<dir>/python python3 bench/bench_cast_array_into.py [--quick]
"""

import argparse
import sys

import numpy as np

import _morlit
from bench_cast_array import (MAP_SIZES, PER_CALL_TARGET, REPEATS, paired_seconds, scalar_map_entries,
                              where_composite)
from timing import best_seconds_per_call

SIZES = [10, 10**4, 10**6, 10**7]


def source(dtype, n, rng, low, high):
    if np.dtype(dtype).kind == "f":
        return rng.uniform(low, high, n).astype(dtype)
    return rng.integers(low, high, n, endpoint=True).astype(dtype)


def into(rounding, out_of_range=None):
    def run(x, out):
        _morlit.cast_array_into(x, out, rounding_mode=rounding, out_of_range_mode=out_of_range)
    return run


def copyto(x, out):
    np.copyto(out, x, casting="unsafe")


def rint_clip_copyto(low, high):
    """The preallocated composite for a clamping float -> integer conversion to nearest even."""
    def run(x, out, scratch):
        np.rint(x, out=scratch)
        np.clip(scratch, low, high, out=scratch)
        np.copyto(out, scratch, casting="unsafe")
    return run


# (name, source dtype, target dtype, value range, module call, NumPy call, NumPy needs scratch)
CASES = [
    ("copy float64", "float64", "float64", (-1e6, 1e6), into("nearest-even"), copyto, False),
    ("widen int16->int32", "int16", "int32", (-30000, 30000), into("nearest-even"), copyto, False),
    ("widen float32->float64", "float32", "float64", (-1e6, 1e6), into("nearest-even"), copyto,
     False),
    ("int32->float64", "int32", "float64", (-2**31, 2**31 - 1), into("nearest-even"), copyto,
     False),
    ("int32->float32 nearest-even", "int32", "float32", (-2**31, 2**31 - 1), into("nearest-even"),
     copyto, False),
    ("float64->float32 nearest-even", "float64", "float32", (-1e30, 1e30), into("nearest-even"),
     copyto, False),
    ("int32->int16 wrap", "int32", "int16", (-2**31, 2**31 - 1), into("nearest-even", "wrap"),
     copyto, False),
    ("int64->uint8 wrap", "int64", "uint8", (-2**40, 2**40), into("nearest-even", "wrap"), copyto,
     False),
    ("float32->uint8 clamp (kernel)", "float32", "uint8", (-50, 300),
     into("nearest-even", "clamp"), rint_clip_copyto(0, 255), True),
    ("float64->uint8 clamp (kernel)", "float64", "uint8", (-50, 300),
     into("nearest-even", "clamp"), rint_clip_copyto(0, 255), True),
    ("float64->int32 clamp (kernel)", "float64", "int32", (-3e9, 3e9),
     into("nearest-even", "clamp"), rint_clip_copyto(-2**31, 2**31 - 1), True),
]


def per_call_section(min_seconds):
    """10-element calls: what a call costs apart from its elements, against np.copyto."""
    print(f"\nper-call cost, 10 elements (target: within {PER_CALL_TARGET}x of np.copyto)")
    print(f"{'case':32} {'into':>11} {'copyto':>11} {'ratio':>7}")
    rng = np.random.default_rng(3)
    ratios = []
    for name, s, t, (low, high), module_call, numpy_call, scratch in CASES:
        if numpy_call is not copyto:
            continue
        x = source(s, 10, rng, low, high)
        out = np.empty(10, t)
        ours, theirs = paired_seconds(lambda: module_call(x, out), lambda: numpy_call(x, out),
                                      min_seconds)
        ratios.append(ours / theirs)
        print(f"{name:32} {ours * 1e9:>9.0f}ns {theirs * 1e9:>9.0f}ns {ours / theirs:>7.2f}")
    print(f"{'geometric mean':32} {'':>11} {'':>11} {np.exp(np.mean(np.log(ratios))):>7.2f}"
          f"   worst {max(ratios):.2f}")


def scalar_map_section(min_seconds, n=10**5):
    """cast_array_into float64 -> int32 with maps of 1, 101 and 10^4 entries (parsed each call),
    against the call without a map and against the NumPy composite copied into `out`."""
    print(f"\nscalar map, float64 -> int32 into a preallocated array, {n} elements")
    print(f"{'entries':>8} {'with map':>12} {'no map':>12} {'map/none':>9} {'composite':>12} {'map/comp':>9}")
    rng = np.random.default_rng(4)
    out = np.empty(n, np.int32)
    for count in MAP_SIZES:
        x = rng.integers(0, 2 * count, n).astype(np.float64)
        entries = scalar_map_entries(count, rng)
        mapped = lambda: _morlit.cast_array_into(x, out, rounding_mode="nearest-even",
                                                 scalar_map_entries=entries)
        mapped()
        if not np.array_equal(out, where_composite(x, entries)):
            raise SystemExit(f"scalar map of {count} entries: the two calls disagree")
        composite = lambda: np.copyto(out, where_composite(x, entries))
        ours, theirs = paired_seconds(mapped, composite, min_seconds)
        (none,) = best_seconds_per_call(
            [lambda: _morlit.cast_array_into(x, out, rounding_mode="nearest-even")], REPEATS,
            min_seconds / 10)
        print(f"{count:>8} {ours * 1e6:>10.1f}us {none * 1e6:>10.1f}us {ours / none:>9.2f}"
              f" {theirs * 1e6:>10.1f}us {ours / theirs:>9.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true", help="shorter timings, sizes up to 10^6")
    args = parser.parse_args()
    sizes = SIZES[:3] if args.quick else SIZES
    min_seconds = 0.05 if args.quick else 0.4
    rng = np.random.default_rng(2024)

    print(f"Python {sys.version.split()[0]}, NumPy {np.__version__}")
    print(f"{'case':32} {'n':>9} {'into':>11} {'numpy':>11} {'into/numpy':>11}")
    for name, s, t, (low, high), module_call, numpy_call, scratch in CASES:
        for n in sizes:
            x = source(s, n, rng, low, high)
            out_module = np.empty(n, t)
            out_numpy = np.empty(n, t)
            extra = (np.empty(n, s),) if scratch else ()
            module_call(x, out_module)
            numpy_call(x, out_numpy, *extra)
            if out_module.tobytes() != out_numpy.tobytes():
                raise SystemExit(f"{name}, n={n}: the two calls disagree")
            module_time, numpy_time = best_seconds_per_call(
                [lambda: module_call(x, out_module), lambda: numpy_call(x, out_numpy, *extra)],
                REPEATS, min_seconds / 5)
            print(f"{name:32} {n:>9} {module_time * 1e6:>9.2f}us {numpy_time * 1e6:>9.2f}us "
                  f"{module_time / numpy_time:>11.2f}")
    per_call_section(min_seconds)
    scalar_map_section(min_seconds)


if __name__ == "__main__":
    main()
