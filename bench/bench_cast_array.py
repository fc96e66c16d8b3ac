"""cast_array against NumPy, in one process: the time per call of each, and their ratio.

Where NumPy's astype does the same work (a copy, a widening, an integer to float conversion,
float64 to float32 to nearest) the reference is astype; for the clamping and checking paths it is
the NumPy composite that gives the same result. Not a test: run it and read the table.

    PYTHONPATH=<dir of _morlit> python3 bench/bench_cast_array.py [--quick]
"""

import sys
import time

import numpy as np

from _morlit import cast_array

SIZES = [10, 10**4, 10**6, 10**7]


def checked_rint_int32(x):
    r = np.rint(x)
    if np.isnan(r).any() or (r < -2**31).any() or (r > 2**31 - 1).any():
        raise ValueError("out of range")
    return r.astype(np.int32)


def checked_trunc_int16(x):
    r = np.trunc(x)
    if np.isnan(r).any() or (r < -2**15).any() or (r > 2**15 - 1).any():
        raise ValueError("out of range")
    return r.astype(np.int16)


def checked_narrow_int8(x):
    if (x < -128).any() or (x > 127).any():
        raise ValueError("out of range")
    return x.astype(np.int8)


# (name, source data maker, cast_array arguments, NumPy reference, reference kind)
CASES = [
    ("copy float64", lambda rng, n: rng.standard_normal(n), dict(target_dtype="float64"),
     lambda x: x.astype(np.float64, copy=True), "astype"),
    ("copy int16", lambda rng, n: rng.integers(-1000, 1000, n).astype(np.int16), dict(target_dtype="int16"),
     lambda x: x.astype(np.int16, copy=True), "astype"),
    ("widen int16->int32", lambda rng, n: rng.integers(-1000, 1000, n).astype(np.int16),
     dict(target_dtype="int32"), lambda x: x.astype(np.int32), "astype"),
    ("widen float32->float64", lambda rng, n: rng.standard_normal(n).astype(np.float32),
     dict(target_dtype="float64"), lambda x: x.astype(np.float64), "astype"),
    ("int32->float64", lambda rng, n: rng.integers(-10**9, 10**9, n).astype(np.int32),
     dict(target_dtype="float64"), lambda x: x.astype(np.float64), "astype"),
    ("int64->float32", lambda rng, n: rng.integers(-10**12, 10**12, n),
     dict(target_dtype="float32"), lambda x: x.astype(np.float32), "astype"),
    ("float64->float32", lambda rng, n: rng.standard_normal(n) * 1e3,
     dict(target_dtype="float32"), lambda x: x.astype(np.float32), "astype"),
    ("float64->float16", lambda rng, n: rng.standard_normal(n) * 1e3,
     dict(target_dtype="float16"), lambda x: x.astype(np.float16), "astype"),
    ("int64->uint8 wrap", lambda rng, n: rng.integers(-10**6, 10**6, n),
     dict(target_dtype="uint8", out_of_range_mode="wrap"), lambda x: x.astype(np.uint8), "astype"),
    ("float64->uint8 clamp", lambda rng, n: rng.standard_normal(n) * 200,
     dict(target_dtype="uint8", out_of_range_mode="clamp"),
     lambda x: np.clip(np.rint(x), 0, 255).astype(np.uint8), "composite"),
    ("float32->uint8 clamp", lambda rng, n: (rng.standard_normal(n) * 200).astype(np.float32),
     dict(target_dtype="uint8", out_of_range_mode="clamp"),
     lambda x: np.clip(np.rint(x), 0, 255).astype(np.uint8), "composite"),
    ("float64->int32 clamp", lambda rng, n: rng.standard_normal(n) * 3e9,
     dict(target_dtype="int32", out_of_range_mode="clamp"),
     lambda x: np.clip(np.rint(x), -2**31, 2**31 - 1).astype(np.int32), "composite"),
    ("float64->int32 checked", lambda rng, n: rng.standard_normal(n) * 1e6,
     dict(target_dtype="int32"), checked_rint_int32, "composite"),
    ("float64->int16 towards-zero", lambda rng, n: rng.standard_normal(n) * 1e3,
     dict(target_dtype="int16", rounding_mode="towards-zero"), checked_trunc_int16, "composite"),
    ("int32->int8 clamp", lambda rng, n: rng.integers(-1000, 1000, n).astype(np.int32),
     dict(target_dtype="int8", out_of_range_mode="clamp"),
     lambda x: np.clip(x, -128, 127).astype(np.int8), "composite"),
    ("int32->int8 checked", lambda rng, n: rng.integers(-100, 100, n).astype(np.int32),
     dict(target_dtype="int8"), checked_narrow_int8, "composite"),
]


def seconds_per_call(function, budget):
    """The best of several timed batches; each batch runs for about budget / 5 seconds."""
    calls = 1
    while True:
        start = time.perf_counter()
        for _ in range(calls):
            function()
        elapsed = time.perf_counter() - start
        if elapsed >= budget / 5 or calls >= 1 << 20:
            break
        calls *= 4
    best = elapsed / calls
    for _ in range(4):
        start = time.perf_counter()
        for _ in range(calls):
            function()
        best = min(best, (time.perf_counter() - start) / calls)
    return best


def main():
    quick = "--quick" in sys.argv
    budget = 0.1 if quick else 0.5
    rng = np.random.default_rng(0)
    print(f"NumPy {np.__version__}, Python {sys.version.split()[0]}")
    print(f"{'case':30} {'n':>9} {'cast_array':>12} {'NumPy':>12} {'ratio':>7}  reference")
    for name, make, arguments, reference, kind in CASES:
        arguments = {"rounding_mode": "nearest-even", **arguments}
        for n in SIZES:
            x = make(rng, n)
            expected = reference(x)
            got = cast_array(x, **arguments)
            assert got.dtype == expected.dtype and np.array_equal(got, expected, equal_nan=True), name
            ours = seconds_per_call(lambda: cast_array(x, **arguments), budget)
            theirs = seconds_per_call(lambda: reference(x), budget)
            print(f"{name:30} {n:>9} {ours * 1e6:>10.2f}us {theirs * 1e6:>10.2f}us {ours / theirs:>7.2f}  {kind}")


if __name__ == "__main__":
    main()
