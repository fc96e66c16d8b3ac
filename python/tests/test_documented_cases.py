"""Worked examples, end to end through cast_array: the engine's corrected rounding, range and wrap
rules (exact rounding half away from zero, exact range tests, exact two's-complement wrap, 64-bit
integers to float32 decided on the exact value, float64 to float16 rounded once), the kernels'
error choice, and the scalar map's place in each route."""

import math

import numpy as np
import pytest

from _morlit import cast_array, cast_array_into

INF = math.inf


def cast(values, source, target, rounding="nearest-even", out_of_range=None, entries=None):
    arr = np.array(values, dtype=source)
    return cast_array(arr, target_dtype=target, rounding_mode=rounding, out_of_range_mode=out_of_range,
                      scalar_map_entries=entries)


def out_of_range(value, low, high):
    return (f"Value {value} out of range [{low}, {high}]. "
            "Set out_of_range='clamp' or out_of_range='wrap' to handle this.")


# (source dtype, values, target dtype, rounding, out-of-range mode, expected list)
RESULTS = [
    # Rounding half away from zero, exactly.
    ("float64", [0.49999999999999994, 2.0**52 + 1, 2.5, -2.5], "int64", "nearest-away", None,
     [0, 4503599627370497, 3, -3]),
    ("float32", [8388609.0, 0.49999997], "int32", "nearest-away", None, [8388609, 0]),
    ("float16", [2.5, -2.5, 0.49975586], "int8", "nearest-away", None, [3, -3, 0]),
    ("float64", [-128.5], "int8", "nearest-away", "clamp", [-128]),
    # Exact range test: a bound that the source type rounds up is still out of range.
    ("float32", [2147483648.0], "int32", "nearest-even", "clamp", [2147483647]),
    ("float16", [32768.0, -40000.0, INF, -INF], "int16", "nearest-even", "clamp", [32767, -32768, 32767, -32768]),
    ("float16", [INF, -INF], "uint64", "nearest-even", "clamp", [2**64 - 1, 0]),
    # Exact two's-complement wrap of the rounded value.
    ("float64", [-2.0, -3000.0], "uint64", "nearest-even", "wrap", [2**64 - 2, 2**64 - 3000]),
    ("float32", [-2.0, -1000.0], "uint32", "nearest-even", "wrap", [4294967294, 4294966296]),
    ("float64", [2.0**60], "int8", "nearest-even", "wrap", [0]),
    ("float64", [2.0**63 + 2048, 2.0**63], "int64", "nearest-even", "wrap",
     [-9223372036854773760, -9223372036854775808]),
    ("float32", [2147483904.0], "int32", "nearest-even", "wrap", [-2147483392]),
    ("float16", [65408.0], "int8", "nearest-even", "wrap", [-128]),
    ("float16", [40000.0, -32800.0], "int16", "nearest-even", "wrap", [-25536, 32736]),
    ("float16", [-2.0], "uint16", "nearest-even", "wrap", [65534]),
    ("float16", [-5.0], "uint64", "nearest-even", "wrap", [2**64 - 5]),
    ("float64", [300.0, -129.0, 65536.0, -1.0], "int8", "nearest-even", "wrap", [44, 127, 0, -1]),
    ("float64", [-1.0], "uint64", "nearest-even", "wrap", [2**64 - 1]),
    # 64-bit integers to float32 under the directed modes, decided on the exact integer.
    ("int64", [9223372036854775807], "float32", "towards-zero", None, [9223371487098961920.0]),
    ("int64", [9007199254740993], "float32", "towards-positive", None, [9007200328482816.0]),
    ("int64", [18014399583223807], "float32", "nearest-away", None, [18014398509481984.0]),
    ("int64", [16777217], "float32", "nearest-even", None, [16777216.0]),
    ("int64", [16777217], "float32", "towards-positive", None, [16777218.0]),
    # float64 to float16 rounded once.
    ("float64", [1.0004882821813226], "float16", "nearest-even", None, [1.0009765625]),
    ("float64", [65519.998046875], "float16", "nearest-even", None, [65504.0]),
    ("float64", [1.00048828125], "float16", "nearest-even", None, [1.0]),
    ("float64", [1.00048828125], "float16", "nearest-away", None, [1.0009765625]),
    ("float64", [1e-10, -1e-10], "float16", "towards-positive", None, [2.0**-24, -0.0]),
    # A pair without a rounding mode.
    ("int32", [-2147483648, 2147483647], "float64", "towards-zero", None, [-2147483648.0, 2147483647.0]),
    # Narrowing float overflow and its directed roundings.
    ("float64", [1e300], "float32", "towards-zero", None, [3.4028234663852886e38]),
    ("float64", [1e6], "float16", "nearest-even", "clamp", [INF]),
    ("float64", [-1e6], "float16", "towards-zero", None, [-65504.0]),
    ("float32", [65519.0], "float16", "towards-negative", None, [65504.0]),
    # Integer narrowing.
    ("uint8", [200], "int8", "nearest-even", "clamp", [127]),
    ("uint8", [200], "int8", "nearest-even", "wrap", [-56]),
    ("int16", [-1], "uint64", "nearest-even", "wrap", [2**64 - 1]),
    ("uint64", [2**63, 2**64 - 1], "int64", "nearest-even", "wrap", [-(2**63), -1]),
    ("int64", [2**40, 2**32 + 5, -(2**40)], "int32", "nearest-even", "clamp", [2147483647, 2147483647, -2147483648]),
    ("int8", [-128, -1, 127], "int64", "nearest-even", None, [-128, -1, 127]),
    ("uint32", [4294967295], "int64", "nearest-even", None, [4294967295]),
    # Integer to float16 around the largest finite value.
    ("int32", [-70000], "float16", "towards-zero", None, [-65504.0]),
    ("int16", [2049, -2049], "float16", "nearest-away", None, [2050.0, -2050.0]),
]


@pytest.mark.parametrize("source,values,target,rounding,mode,expected", RESULTS)
def test_results(source, values, target, rounding, mode, expected):
    result = cast(values, source, target, rounding, mode)
    assert result.dtype == np.dtype(target)
    assert result.tolist() == expected
    if target.startswith("float"):
        assert [math.copysign(1, v) for v in result.tolist()] == [math.copysign(1, v) for v in expected]


# (source dtype, values, target dtype, rounding, out-of-range mode, message)
ERRORS = [
    ("float32", [2147483648.0], "int32", "nearest-even", None, out_of_range(2147483648, -2147483648, 2147483647)),
    ("float64", [2.0**63], "int64", "nearest-even", None,
     out_of_range(9223372036854776000, -9223372036854776000, 9223372036854776000)),
    ("float64", [2.0**64], "uint64", "nearest-even", None,
     out_of_range(18446744073709552000, 0, 18446744073709552000)),
    ("float16", [INF], "int32", "nearest-even", None, out_of_range("inf", -2147483648, 2147483647)),
    ("float16", [-INF], "uint8", "nearest-even", None, out_of_range("-inf", 0, 255)),
    ("float16", [32768.0], "int16", "nearest-even", None, out_of_range(32768, -32768, 32767)),
    ("float64", [-128.5], "int8", "nearest-away", None, out_of_range(-129, -128, 127)),
    ("float64", [127.5], "int8", "nearest-even", None, out_of_range(128, -128, 127)),
    ("float64", [-0.5], "uint8", "towards-negative", None, out_of_range(-1, 0, 255)),
    ("float16", [INF], "int8", "nearest-even", "wrap", "Cannot cast inf to integer type without scalar_map"),
    ("float16", [np.nan], "int32", "towards-zero", "clamp", "Cannot cast NaN to integer type without scalar_map"),
    ("float32", [256.0], "uint8", "nearest-even", None, out_of_range(256, 0, 255)),
    ("int16", [1, 300], "int8", "nearest-even", None, out_of_range(300, -128, 127)),
    ("int8", [-1], "uint8", "nearest-even", None, out_of_range(-1, 0, 127)),
    ("int32", [-1], "uint32", "nearest-even", None, out_of_range(-1, 0, 2147483647)),
    ("uint64", [2**64 - 1], "int64", "nearest-even", None,
     out_of_range(18446744073709552000, 0, 9223372036854776000)),
    ("uint64", [2**63], "int64", "nearest-even", None,
     out_of_range(9223372036854776000, 0, 9223372036854776000)),
    ("float64", [1e6], "float16", "nearest-even", None, out_of_range(1000000, -65504, 65504)),
    ("float64", [1e6], "float16", "nearest-even", "wrap", out_of_range(1000000, -65504, 65504)),
    ("float32", [100000.0], "float16", "towards-positive", None, out_of_range(100000, -65504, 65504)),
    ("float64", [1e300], "float32", "nearest-even", None,
     out_of_range("1" + "0" * 300, -340282346638528860000000000000000000000, 340282346638528860000000000000000000000)),
    # float64 -> int32 without a mode converts pairs at a time: a NaN in a pair wins over an earlier
    # out-of-range element, and the value shown is the element before rounding.
    ("float64", [1.0, 2.0, 3e9, np.nan], "int32", "nearest-even", None,
     "Cannot cast NaN to integer type without scalar_map"),
    ("float64", [1.0, 2147483647.6, 5.0], "int32", "nearest-even", None,
     out_of_range(2147483647.6, -2147483648, 2147483647)),
    ("float64", [1.0, 5.0, 2147483647.6], "int32", "nearest-even", None,
     out_of_range(2147483647.6, -2147483648, 2147483647)),
    # Element by element under nearest-away: the rounded value, the first failure.
    ("float64", [3e9, np.nan], "int32", "nearest-away", None, out_of_range(3000000000, -2147483648, 2147483647)),
]


@pytest.mark.parametrize("source,values,target,rounding,mode,message", ERRORS)
def test_errors(source, values, target, rounding, mode, message):
    with pytest.raises(ValueError) as caught:
        cast(values, source, target, rounding, mode)
    assert str(caught.value) == message


ALL_ROUNDING = ["nearest-even", "towards-zero", "towards-positive", "towards-negative", "nearest-away"]
I64_MAX, U64_MAX = 2**63 - 1, 2**64 - 1

# 64-bit integers to float64 round the exact integer under the mode:
# (source, value, {rounding modes: expected}).
SIXTY_FOUR_BIT_TO_FLOAT64 = [
    ("int64", 9007199254740995, {("towards-zero", "towards-negative"): 9007199254740994.0,
                                 ("nearest-even", "towards-positive", "nearest-away"): 9007199254740996.0}),
    ("int64", -9007199254740993, {("towards-negative", "nearest-away"): -9007199254740994.0,
                                  ("nearest-even", "towards-zero", "towards-positive"): -9007199254740992.0}),
    ("int64", I64_MAX, {("towards-zero", "towards-negative"): 9223372036854774784.0,
                        ("nearest-even", "towards-positive", "nearest-away"): 2.0**63}),
    ("uint64", U64_MAX, {("towards-zero", "towards-negative"): 18446744073709549568.0,
                         ("nearest-even", "towards-positive", "nearest-away"): 2.0**64}),
    ("int64", -(2**63), {tuple(ALL_ROUNDING): -(2.0**63)}),
]

# Integer to float16: (source, value, rounding, out-of-range mode, expected value or message).
INTEGER_TO_FLOAT16 = [
    ("int32", 100000, "nearest-even", None, out_of_range(100000, -65504, 65504)),
    ("int32", 100000, "nearest-even", "wrap", out_of_range(100000, -65504, 65504)),
    ("int32", 100000, "nearest-even", "clamp", INF),
    ("int32", 100000, "towards-zero", None, 65504.0),
    ("int32", -100000, "towards-negative", None, out_of_range(-100000, -65504, 65504)),
    ("int32", -100000, "towards-positive", None, -65504.0),
    ("uint16", 65535, "nearest-even", None, out_of_range(65535, -65504, 65504)),
    ("uint16", 65535, "nearest-even", "clamp", INF),
    ("uint16", 65519, "nearest-even", None, 65504.0),
    ("uint16", 65519, "towards-positive", "wrap", out_of_range(65519, -65504, 65504)),
    ("int64", -(2**63), "nearest-away", "clamp", -INF),
    ("uint64", U64_MAX, "towards-zero", None, 65504.0),
]


def convert_one(function, value, source, target, rounding, mode):
    """One element through cast_array or cast_array_into; the stored value."""
    arr = np.array([value], dtype=source)
    if function == "cast_array":
        return cast_array(arr, target_dtype=target, rounding_mode=rounding, out_of_range_mode=mode)[0]
    out = np.zeros(1, dtype=target)
    assert cast_array_into(arr, out, rounding_mode=rounding, out_of_range_mode=mode) is None
    return out[0]


BOTH_FUNCTIONS = ["cast_array", "cast_array_into"]


@pytest.mark.parametrize("function", BOTH_FUNCTIONS)
@pytest.mark.parametrize("source,value,expected", SIXTY_FOUR_BIT_TO_FLOAT64)
def test_sixty_four_bit_integers_to_float64_under_every_mode(function, source, value, expected):
    for modes, want in expected.items():
        for rounding in modes:
            for mode in (None, "clamp", "wrap"):
                got = convert_one(function, value, source, "float64", rounding, mode)
                assert float(got) == want, (rounding, mode)


@pytest.mark.parametrize("function", BOTH_FUNCTIONS)
@pytest.mark.parametrize("source,value,rounding,mode,expected", INTEGER_TO_FLOAT16)
def test_integers_beyond_float16_are_out_of_range(function, source, value, rounding, mode, expected):
    if isinstance(expected, str):
        with pytest.raises(ValueError) as caught:
            convert_one(function, value, source, "float16", rounding, mode)
        assert str(caught.value) == expected
    else:
        got = convert_one(function, value, source, "float16", rounding, mode)
        assert float(got) == expected and math.copysign(1, got) == math.copysign(1, expected)


def test_kernel_results_equal_the_scalar_rules():
    values = [1.2, 2.5, -3.0, 300.0, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 0.5, 1.5, 254.5, 255.5, -0.5, INF, -INF]
    expected = [1, 2, 0, 255, 4, 6, 6, 8, 8, 10, 0, 2, 254, 255, 0, 255, 0]
    for source in ("float32", "float64"):
        assert cast(values, source, "uint8", out_of_range="clamp").tolist() == expected
    assert cast([1.0, 3e9, -3e9, 2.5, 7.0], "float64", "int32", out_of_range="clamp").tolist() == [
        1, 2147483647, -2147483648, 2, 7]
    assert cast([1.0, 3e9, -3e9, 2.5, 7.0], "float64", "int32", "towards-positive", "clamp").tolist() == [
        1, 2147483647, -2147483648, 3, 7]
    assert cast([-2147483648.4, 2147483647.4, 2.5], "float64", "int32").tolist() == [-2147483648, 2147483647, 2]


# The scalar map in each route (source, values, target, entries, rounding, mode, expected).
MAPPED = [
    ("int16", [1, 2, 3], "int16", {1: 2, 2: 3}, "nearest-even", None, [2, 3, 3]),
    ("int32", [1], "int64", [(1, 10), (1, 20)], "nearest-even", None, [10]),
    ("int8", [-1, 1], "int32", {-1: 1000}, "nearest-even", None, [1000, 1]),
    ("int8", [-1, 5], "uint8", {-1: 255}, "nearest-even", None, [255, 5]),
    ("int16", [7, 8], "float32", [(7, 0.25), (7, 0.5)], "nearest-even", None, [0.25, 8.0]),
    ("int32", [70000, 1], "float16", {70000: 1.5}, "towards-zero", None, [1.5, 1.0]),
    ("float64", [np.nan, 1.0, -np.nan], "float64", {math.nan: 0.0}, "nearest-even", None, [0.0, 1.0, 0.0]),
    ("float32", [-0.0, 0.0, 1.0], "float32", [(0.0, 5.0)], "nearest-even", None, [5.0, 5.0, 1.0]),
    ("float32", [1.0, 4.0], "float32", [(1.0, 2.0), (1.0, 3.0)], "nearest-even", None, [2.0, 4.0]),
    ("float16", [np.nan, 2.0], "int32", {math.nan: -1}, "nearest-even", None, [-1, 2]),
    ("float64", [1e6, 2.0], "float16", {1e6: 0.0}, "towards-positive", None, [0.0, 2.0]),
    ("float64", [300.5, 2.5], "uint8", {300.5: 7}, "nearest-even", None, [7, 2]),
]


@pytest.mark.parametrize("source,values,target,entries,rounding,mode,expected", MAPPED)
def test_scalar_map_in_each_route(source, values, target, entries, rounding, mode, expected):
    assert cast(values, source, target, rounding, mode, entries).tolist() == expected


def test_copies_keep_every_bit_pattern():
    for dtype, uint in (("float32", np.uint32), ("float64", np.uint64), ("float16", np.uint16)):
        info = np.iinfo(uint)
        patterns = np.array([0, info.max, 1, info.max >> 1, (info.max >> 1) + 1, (info.max >> 1) - 1,
                             (info.max >> 1) ^ 1], dtype=uint)
        patterns = np.concatenate([patterns, np.random.default_rng(1).integers(0, info.max, 64, dtype=uint)])
        for rounding in ("nearest-even", "towards-zero", "nearest-away"):
            for mode in (None, "clamp", "wrap"):
                result = cast_array(patterns.view(dtype), target_dtype=dtype, rounding_mode=rounding,
                                    out_of_range_mode=mode)
                assert result.view(uint).tolist() == patterns.tolist()
