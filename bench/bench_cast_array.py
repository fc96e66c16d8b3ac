"""cast_array against NumPy, in one process: the time per call of each, and their ratio.

Where NumPy's astype does the same work (a copy, a widening, an integer to float conversion,
float64 to float32 to nearest) the reference is astype; for the clamping and checking paths it is
the NumPy composite that gives the same result. Then two sections: the per-call cost of
10-element calls against astype, and the cost of scalar maps of 1, 101 and 10^4 entries against
no map and against the NumPy where composite. Not a test: run it and read the tables.

    PYTHONPATH=<dir of _morlit> python3 bench/bench_cast_array.py [--quick]
"""

import sys

import numpy as np

from _morlit import cast_array
from timing import best_seconds_per_call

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


# Each timing is the best of REPEATS batches, the two sides of a comparison in alternation.
REPEATS = 5


def paired_seconds(first, second, budget):
    """Per-call times of two calls timed in alternation (timing.py), the best of each: on a busy
    machine both sides then see the same load. Each batch lasts at least budget / 25 seconds."""
    return best_seconds_per_call([first, second], REPEATS, budget / 25)


PER_CALL_TARGET = 1.25


def per_call_section(budget):
    """10-element calls: what a call costs apart from its elements, against astype."""
    print(f"\nper-call cost, 10 elements (target: within {PER_CALL_TARGET}x of astype)")
    print(f"{'case':30} {'cast_array':>12} {'astype':>12} {'ratio':>7}")
    rng = np.random.default_rng(1)
    ratios = []
    for name, make, arguments, reference, kind in CASES:
        if kind != "astype":
            continue
        arguments = {"rounding_mode": "nearest-even", **arguments}
        x = make(rng, 10)
        ours, theirs = paired_seconds(lambda: cast_array(x, **arguments), lambda: reference(x), budget)
        ratios.append(ours / theirs)
        print(f"{name:30} {ours * 1e9:>10.0f}ns {theirs * 1e9:>10.0f}ns {ours / theirs:>7.2f}")
    print(f"{'geometric mean':30} {'':>12} {'':>12} {np.exp(np.mean(np.log(ratios))):>7.2f}"
          f"   worst {max(ratios):.2f}")


def scalar_map_entries(count, rng):
    """count entries keyed by integral float64 values of the data's range, as a dict."""
    keys = rng.permutation(2 * count)[:count].astype(np.float64)
    return dict(zip(keys.tolist(), rng.integers(-1000, 1000, count).tolist()))


def where_composite(x, entries):
    """The NumPy composite for float64 -> int32 (nearest-even) with a scalar map: each element
    whose value is a key takes that key's target. One entry: np.where on an equality; more: the
    keys sorted once and searched (np.searchsorted), then np.where."""
    converted = np.rint(x).astype(np.int32)
    if len(entries) == 1:
        (key, target), = entries.items()
        return np.where(x == key, np.int32(target), converted)
    keys = np.fromiter(entries.keys(), np.float64, len(entries))
    targets = np.fromiter(entries.values(), np.int32, len(entries))
    order = np.argsort(keys)
    keys, targets = keys[order], targets[order]
    at = np.minimum(np.searchsorted(keys, x), len(keys) - 1)
    return np.where(keys[at] == x, targets[at], converted)


MAP_SIZES = [1, 101, 10**4]


def scalar_map_section(budget, n=10**5):
    """The cost of a scalar map, its parse included: float64 -> int32 with maps of 1, 101 and
    10^4 entries, against the same call without a map and against the NumPy composite."""
    print(f"\nscalar map, float64 -> int32, {n} elements, entries given as a dict and parsed each call")
    print(f"{'entries':>8} {'with map':>12} {'no map':>12} {'map/none':>9} {'composite':>12} {'map/comp':>9}"
          f" {'ns/element':>11}")
    rng = np.random.default_rng(2)
    for count in MAP_SIZES:
        x = rng.integers(0, 2 * count, n).astype(np.float64)
        entries = scalar_map_entries(count, rng)
        expected = where_composite(x, entries)
        mapped = lambda: cast_array(x, target_dtype="int32", rounding_mode="nearest-even",
                                    scalar_map_entries=entries)
        assert np.array_equal(mapped(), expected), count
        plain = lambda: cast_array(x, target_dtype="int32", rounding_mode="nearest-even")
        ours, composite = paired_seconds(mapped, lambda: where_composite(x, entries), budget)
        (none,) = best_seconds_per_call([plain], REPEATS, budget / 10)
        print(f"{count:>8} {ours * 1e6:>10.1f}us {none * 1e6:>10.1f}us {ours / none:>9.2f}"
              f" {composite * 1e6:>10.1f}us {ours / composite:>9.2f} {ours / n * 1e9:>11.2f}")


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
            ours, theirs = best_seconds_per_call(
                [lambda: cast_array(x, **arguments), lambda: reference(x)], REPEATS, budget / 5)
            print(f"{name:30} {n:>9} {ours * 1e6:>10.2f}us {theirs * 1e6:>10.2f}us {ours / theirs:>7.2f}  {kind}")
    per_call_section(budget)
    scalar_map_section(budget)


if __name__ == "__main__":
    main()
