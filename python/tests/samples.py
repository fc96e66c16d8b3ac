"""Source arrays for the conversion tests: the values where conversions change behaviour (range
bounds and their neighbours, rounding ties, float format limits, NaNs and infinities) followed by
random values."""

from __future__ import annotations

import numpy as np

from oracles import FORMATS, INT_DTYPES, int_range, is_float

# Integers around which some pair changes behaviour: every integer type's bounds, the float
# formats' exact-integer limits and their largest finite values.
_INTEGER_LANDMARKS = sorted({
    0, 2, 3, 7, 100, 2048, 2049, 2051, 65504, 65505, 65519, 65520, 70000,
    2**24 + 1, 2**24 + 3, 2**52 + 1, 2**53 + 1, 2**54 + 2**30 - 1,
    9223372036854775807 - 2**39, 2**63 - 2**10, 2**64 - 2**11,
    *(2**k for k in (7, 8, 15, 16, 31, 32, 53, 63, 64)),
    *(2**k - 1 for k in (7, 8, 15, 16, 31, 32, 53, 63, 64)),
})


def integer_edges(dtype):
    low, high = int_range(dtype)
    values = set()
    for landmark in _INTEGER_LANDMARKS:
        for candidate in (landmark - 1, landmark, landmark + 1, -landmark - 1, -landmark, -landmark + 1):
            if low <= candidate <= high:
                values.add(candidate)
    return np.array(sorted(values), dtype=dtype)


def _neighbours(values, dtype):
    """The values rounded to dtype, with the next float on each side."""
    base = np.array(values, dtype=np.float64).astype(dtype)
    with np.errstate(over="ignore"):
        up = np.nextafter(base, np.array(np.inf, dtype=dtype))
        down = np.nextafter(base, np.array(-np.inf, dtype=dtype))
    return np.concatenate([base, up, down])


def float_edges(dtype):
    fmt = FORMATS[dtype]
    uint = fmt.uint
    info = np.finfo(dtype)
    specials = [0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 3.5, 0.49999999999999994,
                -0.49999999999999994, 0.49999997, 1.0004882821813226, 1.00048828125, 1e-10, -1e-10,
                65519.998046875, 65519.99609375, 65520.0, -65520.0, 1e300, -1e300, 1e39, 1e19,
                2.0**128 - 2.0**103, 2147483647.4, 2147483647.6, -2147483648.4, -2147483648.5,
                127.5, -128.5, 255.5, 2.0**60, -(2.0**60), 2.0**63 + 2048, -(2.0**63) - 2048,
                2.0**65 + 2.0**13, -3000.0, 40000.0, -32800.0, 65408.0, 65376.0]
    landmarks = [float(v) for v in _INTEGER_LANDMARKS] + [-float(v) for v in _INTEGER_LANDMARKS]
    halves = [v + 0.5 for v in landmarks if abs(v) < 2**53]
    with np.errstate(over="ignore"):
        finite = np.concatenate([
            _neighbours(specials + landmarks + halves, dtype),
            np.array([info.tiny, -info.tiny, info.max, -info.max, info.smallest_subnormal,
                      -info.smallest_subnormal], dtype=dtype),
        ])
    nan_patterns = np.array([
        (((1 << fmt.exponent_bits) - 1) << fmt.mantissa_bits) | (1 << (fmt.mantissa_bits - 1)),  # quiet
        (((1 << fmt.exponent_bits) - 1) << fmt.mantissa_bits) | 1,  # signalling, lowest payload
        (((1 << fmt.exponent_bits) - 1) << fmt.mantissa_bits) | (0b101 << (fmt.mantissa_bits - 3)),
    ], dtype=uint)
    sign = uint(1 << (fmt.bits - 1))
    nans = np.concatenate([nan_patterns, nan_patterns | sign]).view(dtype)
    infinities = np.array([np.inf, -np.inf], dtype=dtype)
    return np.concatenate([finite, infinities, nans])


def random_values(dtype, rng, count):
    if not is_float(dtype):
        low, high = int_range(dtype)
        wide = rng.integers(low, high, size=count, dtype=dtype, endpoint=True)
        small = rng.integers(max(low, -300), min(high, 300), size=count, endpoint=True).astype(dtype)
        return np.concatenate([wide, small])
    uint = FORMATS[dtype].uint
    patterns = rng.integers(0, np.iinfo(uint).max, size=count, dtype=uint, endpoint=True).view(dtype)
    with np.errstate(over="ignore"):
        small = (rng.standard_normal(count) * 200).astype(dtype)
        quarters = (np.round(rng.standard_normal(count) * 400) / 4).astype(dtype)
        scaled = (rng.standard_normal(count) * np.exp2(rng.integers(-30, 70, size=count))).astype(dtype)
    return np.concatenate([patterns, small, quarters, scaled])


def sample_array(dtype, seed=0, random_count=40):
    rng = np.random.default_rng(seed)
    edges = float_edges(dtype) if is_float(dtype) else integer_edges(dtype)
    return np.concatenate([edges, random_values(dtype, rng, random_count)]).astype(dtype)


def all_dtypes():
    return INT_DTYPES + list(FORMATS)
