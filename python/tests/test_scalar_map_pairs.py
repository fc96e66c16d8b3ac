"""The scalar map's effect on the conversion, for every (source, target) pair and both functions."""

import math

import numpy as np
import pytest

import _morlit
from oracles import FLOAT_DTYPES, PAIRS


def _cast_array(arr, target, **options):
    return _morlit.cast_array(arr, target_dtype=target, rounding_mode="nearest-even", **options)


def _cast_array_into(arr, target, **options):
    out = np.full(arr.shape, 99, dtype=target)
    assert _morlit.cast_array_into(arr, out, rounding_mode="nearest-even", **options) is None
    return out


@pytest.fixture(params=[_cast_array, _cast_array_into], ids=["cast_array", "cast_array_into"])
def convert(request):
    return request.param


def mapped_key(source):
    """A source value that fails or changes without a map for many targets."""
    if source in FLOAT_DTYPES:
        return math.nan
    return int(np.iinfo(source).max)


def mapped_value(target):
    return 0.25 if target in FLOAT_DTYPES else 7


def other_value(target):
    return 0.75 if target in FLOAT_DTYPES else 3


def assert_same_elements(actual, expected):
    """Element-wise identity, bit patterns for floats (so -0.0 and NaN are told apart)."""
    assert actual.dtype == expected.dtype
    if actual.dtype.kind == "f":
        width = {2: np.uint16, 4: np.uint32, 8: np.uint64}[actual.dtype.itemsize]
        assert actual.view(width).tolist() == expected.view(width).tolist()
    else:
        assert actual.tolist() == expected.tolist()


@pytest.mark.parametrize("source,target", PAIRS)
def test_key_maps_every_equal_element_and_leaves_the_others(convert, source, target):
    key, value = mapped_key(source), mapped_value(target)
    # 1 and 2 convert exactly for every pair, so the unmapped elements need no oracle.
    arr = np.array([key, 1, key, 2], dtype=source)
    expected = np.array([value, 1, value, 2], dtype=target)
    for entries in ({key: value}, [(key, value)], {key: value}.items(), iter([[key, value]])):
        assert_same_elements(convert(arr, target, scalar_map_entries=entries), expected)


@pytest.mark.parametrize("source,target", PAIRS)
def test_first_of_equal_keys_wins(convert, source, target):
    key, first, second = mapped_key(source), mapped_value(target), other_value(target)
    arr = np.array([2, key], dtype=source)
    entries = [(1, second), (key, first), (key, second)]
    out = convert(arr, target, scalar_map_entries=entries)
    assert_same_elements(out, np.array([2, first], dtype=target))


@pytest.mark.parametrize("source,target", PAIRS)
def test_without_entries_the_map_is_empty(convert, source, target):
    arr = np.array([1, 2], dtype=source)
    expected = np.array([1, 2], dtype=target)
    for entries in (None, {}, [], (), "", iter([])):
        assert_same_elements(convert(arr, target, scalar_map_entries=entries), expected)
    assert_same_elements(convert(arr, target), expected)


FLOAT_SOURCE_PAIRS = [(s, t) for s, t in PAIRS if s in FLOAT_DTYPES]


def nan_variants(dtype):
    """Quiet and signalling NaNs of both signs, with payloads, as elements of dtype."""
    width = {"float16": (np.uint16, [0x7E00, 0xFE00, 0x7C01, 0x7E55]),
             "float32": (np.uint32, [0x7FC00000, 0xFFC00000, 0x7F800001, 0x7FC12345]),
             "float64": (np.uint64, [0x7FF8000000000000, 0xFFF8000000000000,
                                     0x7FF0000000000001, 0x7FF8123456789ABC])}
    bits_type, patterns = width[dtype]
    return np.array(patterns, dtype=bits_type).view(dtype)


@pytest.mark.parametrize("source,target", FLOAT_SOURCE_PAIRS)
def test_nan_key_maps_every_nan(convert, source, target):
    value = mapped_value(target)
    arr = np.concatenate([nan_variants(source), np.array([1.0], dtype=source)])
    for key in (math.nan, -math.nan):
        out = convert(arr, target, scalar_map_entries={key: value})
        expected = np.array([value] * 4 + [1], dtype=target)
        assert_same_elements(out, expected)


@pytest.mark.parametrize("source,target", FLOAT_SOURCE_PAIRS)
def test_signed_zero_keys_match_both_zeros(convert, source, target):
    value = mapped_value(target)
    arr = np.array([0.0, -0.0, 1.0], dtype=source)
    for key in (-0.0, 0.0):
        out = convert(arr, target, scalar_map_entries=[(key, value)])
        assert_same_elements(out, np.array([value, value, 1], dtype=target))


@pytest.mark.parametrize("source,target", FLOAT_SOURCE_PAIRS)
def test_mapped_element_skips_rounding_and_range(convert, source, target):
    value = mapped_value(target)
    # 1.5 would round to 2 for an integer target; the infinity has no integer and no
    # out-of-range mode is given; 60000 is beyond int8 and int16.
    keys = [1.5, math.inf, -math.inf, 60000.0]
    arr = np.array(keys + [2.0], dtype=source)
    out = convert(arr, target, scalar_map_entries={k: value for k in keys})
    assert_same_elements(out, np.array([value] * 4 + [2], dtype=target))


@pytest.mark.parametrize("source,target",
                         [(s, t) for s, t in PAIRS if s not in FLOAT_DTYPES and t not in FLOAT_DTYPES])
def test_mapped_integer_skips_range_check(convert, source, target):
    # Every value of the source's range, mapped, converts without an out-of-range mode.
    info = np.iinfo(source)
    arr = np.array([info.min, info.max, 1], dtype=source)
    value = mapped_value(target)
    out = convert(arr, target, scalar_map_entries={int(info.min): value, int(info.max): value})
    assert_same_elements(out, np.array([value, value, 1], dtype=target))


def test_unmapped_element_still_fails():
    arr = np.array([300, 400], dtype="int16")
    with pytest.raises(ValueError, match=r"^Value 400 out of range \[-128, 127\]"):
        _cast_array(arr, "int8", scalar_map_entries={300: 1})


def test_nan_without_matching_key_still_fails():
    arr = np.array([1.0, math.nan], dtype="float64")
    with pytest.raises(ValueError, match="^Cannot cast NaN to integer type without scalar_map$"):
        _cast_array(arr, "int32", scalar_map_entries={1.0: 5})
