"""Which Python values each element type takes as a scalar-map key or value, and what it stores.

A value's stored element is read back through a real conversion: as a target value, by mapping
an int8 element to it; as a key, by the elements of the source type that it maps (the stored key
itself, and not its neighbours).
"""

import decimal
import enum
import fractions
import math
import struct

import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import _morlit
from oracles import FLOAT_DTYPES, INT_DTYPES

BITS = {"float16": np.uint16, "float32": np.uint32, "float64": np.uint64}


def f64_from_bits(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


class Five(enum.IntEnum):
    FIVE = 5


class IndexOnly:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class FloatOnly:
    def __init__(self, value):
        self.value = value

    def __float__(self):
        return self.value


class FloatAndIndex:
    def __float__(self):
        return 1.25

    def __index__(self):
        return 9


class IntWithOwnIndexAndFloat(int):
    def __index__(self):
        return 99

    def __float__(self):
        return 0.5


class FloatWithOwnFloat(float):
    def __float__(self):
        return 42.0


class Raising:
    def __index__(self):
        raise ValueError("index refused")

    def __float__(self):
        raise ValueError("float refused")

    def __repr__(self):
        return "Raising()"


def target_element(target, value):
    """The element that the value `value` becomes as a target value of `target`."""
    arr = np.array([1], dtype="int8")
    out = _morlit.cast_array(arr, target_dtype=target, rounding_mode="nearest-even",
                             scalar_map_entries={1: value})
    return out[0]


def elements_mapped(source, key, candidates):
    """Which of the candidate elements (of `source`) the key `key` maps."""
    arr = np.array(candidates, dtype=source) if not isinstance(candidates, np.ndarray) else candidates
    out = _morlit.cast_array(arr, target_dtype="float64", rounding_mode="nearest-even",
                             scalar_map_entries=[(key, 0.5)])
    return [bool(x == 0.5) for x in out]


def value_error_message(side, shown, dtype):
    return (f"scalar_map {side} value {shown}: expected a value convertible to {side} dtype "
            f"{dtype}")


# --- integer element types -------------------------------------------------------------------

UNIVERSAL_INTEGERS = [
    (True, 1), (False, 0), (Five.FIVE, 5), (np.int64(7), 7), (np.uint64(7), 7), (np.int8(7), 7),
    (IndexOnly(5), 5), (IntWithOwnIndexAndFloat(3), 3), (-0, 0),
]
UNIVERSAL_REFUSED = [
    3.0, 1e3, -0.0, math.nan, math.inf, np.float64(3.0), np.float32(1.0), "3", b"3", None, 2 + 0j,
    decimal.Decimal(1), fractions.Fraction(1), 2**70, -(2**70), FloatOnly(1.0), Raising(),
    IndexOnly(1.5), IndexOnly("1"), [1],
]
RANGE_EDGES = {
    "int8": ([-128, -1, 127], [-129, 128]),
    "uint8": ([0, 255], [-1, 256]),
    "int16": ([-32768, -1, 32767], [-32769, 32768]),
    "uint16": ([0, 65535], [-1, 65536]),
    "int32": ([-2**31, -1, 2**31 - 1], [-2**31 - 1, 2**31, 2**32 + 5, 2**40]),
    "uint32": ([0, 2**32 - 1], [-1, 2**32, 2**32 + 5, 2**40]),
    "int64": ([-2**63, -1, 2**63 - 1], [-2**63 - 1, 2**63]),
    "uint64": ([0, 2**63, 2**64 - 1], [-1, 2**64]),
}


def integer_cases():
    for dtype in INT_DTYPES:
        accepted, refused = RANGE_EDGES[dtype]
        for value in accepted:
            yield dtype, value, value
        for value, stored in UNIVERSAL_INTEGERS:
            yield dtype, value, stored
        for value in refused:
            yield dtype, value, None
        for value in UNIVERSAL_REFUSED:
            yield dtype, value, None
    # A NumPy uint8 200 fits uint8 and int16, not int8.
    yield "uint8", np.uint8(200), 200
    yield "int16", np.uint8(200), 200
    yield "int8", np.uint8(200), None


INTEGER_CASES = list(integer_cases())


@pytest.mark.parametrize("dtype,value,stored", INTEGER_CASES)
def test_integer_target_value(dtype, value, stored):
    if stored is None:
        with pytest.raises(TypeError) as info:
            target_element(dtype, value)
        assert str(info.value) == value_error_message("target", repr(value), dtype)
        # The extraction's own error is dropped, not chained.
        assert info.value.__cause__ is None and info.value.__context__ is None
    else:
        element = target_element(dtype, value)
        assert element.dtype == np.dtype(dtype)
        assert int(element) == stored


@pytest.mark.parametrize("dtype,value,stored", INTEGER_CASES)
def test_integer_key(dtype, value, stored):
    if stored is None:
        with pytest.raises(TypeError) as info:
            elements_mapped(dtype, value, [0])
        assert str(info.value) == value_error_message("source", repr(value), dtype)
        assert info.value.__cause__ is None and info.value.__context__ is None
    else:
        info = np.iinfo(dtype)
        neighbours = [n for n in (stored - 1, stored + 1) if info.min <= n <= info.max]
        assert elements_mapped(dtype, value, [stored] + neighbours) == [True] + [False] * len(
            neighbours)


def test_int64_keys_are_exact_beyond_float64_precision():
    arr = np.array([2**53, 2**53 + 1], dtype="int64")
    out = _morlit.cast_array(arr, target_dtype="int8", rounding_mode="nearest-even",
                             scalar_map_entries=[(2**53 + 1, 2), (2**53, 1)])
    assert out.tolist() == [1, 2]


# --- float element types ---------------------------------------------------------------------

def float64_cases():
    yield 0.1, 0.1
    yield -1.0, -1.0
    yield FloatOnly(-1.0), -1.0
    yield FloatWithOwnFloat(-1.0), -1.0
    yield -0.0, -0.0
    yield math.inf, math.inf
    yield -math.inf, -math.inf
    yield True, 1.0
    yield False, 0.0
    yield 2**53 + 1, 2.0**53
    yield 2**1024 - 2**970 - 1, 1.7976931348623157e308
    yield Five.FIVE, 5.0
    yield IndexOnly(5), 5.0
    yield FloatOnly(1.25), 1.25
    yield FloatAndIndex(), 1.25
    yield IntWithOwnIndexAndFloat(3), 0.5
    yield decimal.Decimal("1.1"), 1.1
    yield decimal.Decimal("1e400"), math.inf
    yield fractions.Fraction(1, 3), 1 / 3
    yield np.float32(0.1), 0.10000000149011612
    yield np.float16(0.1), 0.0999755859375
    yield np.int64(-3), -3.0
    yield 1e300, 1e300
    yield 5e-324, 5e-324


FLOAT_REFUSED = [
    "1.5", b"1", None, 1 + 0j, [1.0], 2**1024, -(2**1024), 2**1024 - 2**970,
    decimal.Decimal("sNaN"), fractions.Fraction(10**400, 3), FloatOnly(1), FloatOnly("1"),
    Raising(), IndexOnly(2**1024),
]


def float32_bits(x):
    with np.errstate(over="ignore"):
        return int(np.array([x], dtype=np.float64).astype(np.float32).view(np.uint32)[0])


def float16_bits_once(x):
    # NumPy rounds float64 to float16 once, to nearest even: the oracle for finite values.
    with np.errstate(over="ignore"):
        return int(np.array([x], dtype=np.float64).astype(np.float16).view(np.uint16)[0])


def expected_bits(dtype, x):
    if dtype == "float64":
        return struct.unpack("<Q", struct.pack("<d", x))[0]
    if dtype == "float32":
        return float32_bits(x)
    return float16_bits_once(x)


FLOAT_CASES = [(dtype, value, stored) for dtype in FLOAT_DTYPES for value, stored in float64_cases()]
FLOAT_CASES += [(dtype, value, None) for dtype in FLOAT_DTYPES for value in FLOAT_REFUSED]

# Stored patterns fixed by hand where the rounding is the point of the case.
FLOAT_PATTERNS = [
    ("float32", 0.1, 0x3DCCCCCD),
    ("float32", 3.4028234663852886e38, 0x7F7FFFFF),
    ("float32", 3.4028235677973362e38, 0x7F7FFFFF),
    ("float32", 3.4028235677973366e38, 0x7F800000),
    ("float32", -1e300, 0xFF800000),
    ("float32", 1e-50, 0x00000000),
    ("float32", -1e-50, 0x80000000),
    ("float32", 1e-45, 0x00000001),
    ("float32", 2.0**-150, 0x00000000),
    ("float32", 16777217.0, 0x4B800000),
    ("float32", 16777219.0, 0x4B800002),
    # The int becomes a float64 first, then a float32: 2**53, not the int's nearest float32.
    ("float32", 2**53 + 2**29 + 1, 0x5A000000),
    ("float32", math.nan, 0x7FC00000),
    ("float32", -math.nan, 0xFFC00000),
    ("float32", f64_from_bits(0x7FF4000000000000), 0x7FE00000),
    ("float32", f64_from_bits(0x7FF0000000000001), 0x7FC00000),
    # float16 values are the float64 rounded once.
    ("float16", 1.0004882812509095, 0x3C01),
    ("float16", 1.0004882821813226, 0x3C01),
    ("float16", 1.00048828125, 0x3C00),
    ("float16", 1.00146484375, 0x3C02),
    ("float16", 65504.0, 0x7BFF),
    ("float16", 65504, 0x7BFF),
    ("float16", 65519.0, 0x7BFF),
    ("float16", 65519.998046875, 0x7BFF),
    ("float16", 65519.99609375, 0x7BFF),
    ("float16", 65520.0, 0x7C00),
    ("float16", 65520, 0x7C00),
    ("float16", -65520.0, 0xFC00),
    ("float16", 70000.0, 0x7C00),
    ("float16", 1e300, 0x7C00),
    ("float16", -math.inf, 0xFC00),
    ("float16", 2.0**-24, 0x0001),
    ("float16", 2.0**-25, 0x0000),
    ("float16", -(2.0**-25), 0x8000),
    ("float16", 2.980232238772242e-08, 0x0001),
    ("float16", 1.5 * 2.0**-25, 0x0001),
    ("float16", 3 * 2.0**-25, 0x0002),
    ("float16", 2.0**-14, 0x0400),
    ("float16", 6.097555160522461e-05, 0x03FF),
    ("float16", 0.1, 0x2E66),
    ("float16", -2.5, 0xC100),
    ("float16", True, 0x3C00),
    ("float16", -0.0, 0x8000),
    ("float16", 0, 0x0000),
    ("float16", math.nan, 0x7E00),
    ("float16", -math.nan, 0xFE00),
    ("float16", f64_from_bits(0x7FF4000000000000), 0x7F00),
    ("float16", f64_from_bits(0x7FF8040000000000), 0x7E01),
    ("float16", f64_from_bits(0x7FFFFFFFFFFFFFFF), 0x7FFF),
    ("float64", f64_from_bits(0x7FF8123456789ABC), 0x7FF8123456789ABC),
    ("float64", f64_from_bits(0xFFF4000000000001), 0xFFF4000000000001),
]


def target_bits(dtype, value):
    return int(np.array([target_element(dtype, value)]).view(BITS[dtype])[0])


@pytest.mark.parametrize("dtype,value,stored", FLOAT_CASES)
def test_float_target_value(dtype, value, stored):
    if stored is None:
        with pytest.raises(TypeError) as info:
            target_element(dtype, value)
        assert str(info.value) == value_error_message("target", repr(value), dtype)
    else:
        assert target_bits(dtype, value) == expected_bits(dtype, stored)


@pytest.mark.parametrize("dtype,value,pattern", FLOAT_PATTERNS)
def test_float_target_pattern(dtype, value, pattern):
    assert target_bits(dtype, value) == pattern


def neighbours_of(dtype, pattern):
    """The element with the pattern, and the elements one pattern step on each side."""
    patterns = [pattern] + [p for p in (pattern - 1, pattern + 1) if 0 <= p < 1 << (8 * np.dtype(
        dtype).itemsize)]
    return np.array(patterns, dtype=BITS[dtype]).view(dtype)


def finite_key_cases():
    for dtype, value, stored in FLOAT_CASES:
        if stored is not None:
            yield dtype, value, expected_bits(dtype, stored)
    for dtype, value, pattern in FLOAT_PATTERNS:
        yield dtype, value, pattern


@pytest.mark.parametrize("dtype,value,pattern", list(finite_key_cases()))
def test_float_key(dtype, value, pattern):
    candidates = neighbours_of(dtype, pattern)
    mapped = elements_mapped(dtype, value, candidates)
    if np.isnan(candidates[0]):
        assert mapped[0]  # a NaN key maps every NaN: its payload cannot be seen here
    else:
        # Zeros match each other, so the zero next to -0.0 may map too; nothing else may.
        expected = [bool(c == candidates[0]) for c in candidates]
        assert mapped == expected


@pytest.mark.parametrize("dtype,value", [(d, v) for d in FLOAT_DTYPES for v in FLOAT_REFUSED])
def test_float_key_refused(dtype, value):
    with pytest.raises(TypeError) as info:
        elements_mapped(dtype, value, [0.0])
    assert str(info.value) == value_error_message("source", repr(value), dtype)


def test_float_subclass_value_ignores_its_own_float():
    assert float(target_element("float64", FloatWithOwnFloat(2.5))) == 2.5


@settings(max_examples=25, deadline=None, suppress_health_check=[HealthCheck.data_too_large])
@given(st.lists(st.floats(allow_nan=False, width=64), min_size=1, max_size=100))
def test_float_values_round_once_like_numpy(values):
    # One call stores many values: key i maps element i of an int16 array.
    arr = np.arange(len(values), dtype="int16")
    entries = list(enumerate(values))
    for dtype, oracle in (("float16", np.float16), ("float32", np.float32),
                          ("float64", np.float64)):
        out = _morlit.cast_array(arr, target_dtype=dtype, rounding_mode="nearest-even",
                                 scalar_map_entries=entries)
        with np.errstate(over="ignore"):
            expected = np.array(values, dtype=np.float64).astype(oracle)
        assert out.view(BITS[dtype]).tolist() == expected.view(BITS[dtype]).tolist()


@settings(max_examples=25, deadline=None, suppress_health_check=[HealthCheck.data_too_large])
@given(st.lists(st.integers(min_value=-2**64, max_value=2**64), min_size=1, max_size=40))
def test_integer_values_are_exact_or_refused(values):
    arr = np.arange(len(values), dtype="int16")
    for dtype in INT_DTYPES:
        info = np.iinfo(dtype)
        entries = list(enumerate(values))
        bad = [v for v in values if not info.min <= v <= info.max]
        if bad:
            with pytest.raises(TypeError) as raised:
                _morlit.cast_array(arr, target_dtype=dtype, rounding_mode="nearest-even",
                                   scalar_map_entries=entries)
            assert str(raised.value) == value_error_message("target", repr(bad[0]), dtype)
        else:
            out = _morlit.cast_array(arr, target_dtype=dtype, rounding_mode="nearest-even",
                                     scalar_map_entries=entries)
            assert [int(x) for x in out] == values
