"""cast_array_into against NumPy writing into a preallocated array of the same dtype: np.copyto
where it computes the same result, and for the clamping kernel paths the in-place composite
rint + clip + copyto that does. Prints time per call and the ratio into / NumPy (below 1: faster).

Run with the module's build directory on the path, for example in the reference root:
    PYTHONPATH=build/<dir>/python python3 bench/bench_cast_array_into.py [--quick]
"""

import argparse
import sys
import time

import numpy as np

import _morlit

SIZES = [10, 10**4, 10**6, 10**7]


def best_time(call, min_seconds):
    """Best per-call time over several batches, each long enough to time reliably."""
    call()
    number = 1
    while True:
        start = time.perf_counter()
        for _ in range(number):
            call()
        elapsed = time.perf_counter() - start
        if elapsed >= min_seconds / 5 or number >= 1 << 20:
            break
        number *= 4
    best = elapsed / number
    for _ in range(4):
        start = time.perf_counter()
        for _ in range(number):
            call()
        best = min(best, (time.perf_counter() - start) / number)
    return best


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
            module_time = best_time(lambda: module_call(x, out_module), min_seconds)
            numpy_time = best_time(lambda: numpy_call(x, out_numpy, *extra), min_seconds)
            print(f"{name:32} {n:>9} {module_time * 1e6:>9.2f}us {numpy_time * 1e6:>9.2f}us "
                  f"{module_time / numpy_time:>11.2f}")


if __name__ == "__main__":
    main()
