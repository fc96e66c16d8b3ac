"""cast_array_into fills `out` exactly as cast_array returns its new array, or raises the same
exception with the same message, for every (source, target) pair under every mode combination,
on edge and random data, with and without a scalar map, and for every shape."""

import math

import numpy as np
import pytest

import _morlit
from oracles import DTYPES, MODE_COMBINATIONS, PAIRS, is_float
from samples import sample_array

PAIR_IDS = [f"{s}->{t}" for s, t in PAIRS]


def cast(arr, target, rounding, out_of_range, entries=None):
    return _morlit.cast_array(arr, target_dtype=target, rounding_mode=rounding,
                              out_of_range_mode=out_of_range, scalar_map_entries=entries)


def sentinel_like(shape, target):
    """An output whose every byte is 0xA5, so an element left unwritten shows."""
    itemsize = np.dtype(target).itemsize
    return np.frombuffer(b"\xa5" * (math.prod(shape) * itemsize), dtype=target).reshape(shape).copy()


def outcome(call):
    """("value", result) or ("error", exception type, message)."""
    try:
        return ("value", call())
    except Exception as error:  # noqa: BLE001 - every exception is compared
        return ("error", type(error), str(error))


def convertible(data, target, rounding, out_of_range, entries):
    """Mask of the elements cast_array converts on their own (probed in chunks to stay fast)."""
    mask = np.ones(data.size, dtype=bool)
    chunk = 16
    for start in range(0, data.size, chunk):
        piece = data[start:start + chunk]
        try:
            cast(piece, target, rounding, out_of_range, entries)
            continue
        except ValueError:
            pass
        for i in range(piece.size):
            try:
                cast(piece[i:i + 1], target, rounding, out_of_range, entries)
            except ValueError:
                mask[start + i] = False
    return mask


def assert_same_outcome(data, target, rounding, out_of_range, entries=None):
    expected = outcome(lambda: cast(data, target, rounding, out_of_range, entries))
    out = sentinel_like(data.shape, target)
    got = outcome(lambda: _morlit.cast_array_into(data, out, rounding_mode=rounding,
                                                  out_of_range_mode=out_of_range,
                                                  scalar_map_entries=entries))
    context = (data.dtype.name, target, rounding, out_of_range, entries)
    if expected[0] == "value":
        assert got == ("value", None), context
        assert out.tobytes() == expected[1].tobytes(), context
    else:
        assert got == expected, context
    return expected[0] == "value"


def scalar_map_for(source, target, data):
    """Entries naming values that occur in the data (and, for float sources, NaN), in both
    the dict and the list form."""
    keys = [data[i].item() for i in (0, 5, data.size // 2)]
    if is_float(source):
        keys.append(math.nan)
    values = [1.5, -0.0, math.inf, 7.0] if is_float(target) else [1, 0, 3, 7]
    return list(zip(keys, values))


@pytest.mark.parametrize("source,target", PAIRS, ids=PAIR_IDS)
def test_every_mode_combination_matches_cast_array(source, target):
    data = sample_array(source, seed=DTYPES.index(source) * 13 + DTYPES.index(target))
    for rounding, out_of_range in MODE_COMBINATIONS:
        # The whole sample: a result, or for many combinations the first failure.
        assert_same_outcome(data, target, rounding, out_of_range)
        # The elements that convert, so every combination also succeeds on long runs.
        subset = data[convertible(data, target, rounding, out_of_range, None)]
        assert assert_same_outcome(subset, target, rounding, out_of_range)


@pytest.mark.parametrize("source,target", PAIRS, ids=PAIR_IDS)
def test_with_a_scalar_map_matches_cast_array(source, target):
    data = sample_array(source, seed=DTYPES.index(source) * 17 + DTYPES.index(target),
                        random_count=10)
    entries = scalar_map_for(source, target, data)
    for rounding, out_of_range in [("nearest-even", None), ("towards-zero", "clamp"),
                                   ("nearest-away", "wrap")]:
        for form in (entries, dict(entries)):
            assert_same_outcome(data, target, rounding, out_of_range, form)
            subset = data[convertible(data, target, rounding, out_of_range, form)]
            assert assert_same_outcome(subset, target, rounding, out_of_range, form)


SHAPES = [(), (1,), (7,), (3, 5), (2, 3, 4), (1, 1, 9), (4, 1, 2, 1)]
SHAPE_PAIRS = [("float64", "uint8"), ("float64", "int32"), ("float64", "float32"),
               ("int32", "float64"), ("uint16", "int16"), ("float16", "float16"),
               ("float32", "float32"), ("int8", "int64")]


@pytest.mark.parametrize("source,target", SHAPE_PAIRS, ids=[f"{s}->{t}" for s, t in SHAPE_PAIRS])
@pytest.mark.parametrize("shape", SHAPES, ids=str)
def test_every_shape_converts_in_flat_row_major_order(source, target, shape):
    size = math.prod(shape)
    rng = np.random.default_rng(size)
    if is_float(source):
        data = (rng.standard_normal(size) * 100).astype(source).reshape(shape)
    else:
        data = rng.integers(0, 100, size=size).astype(source).reshape(shape)
    out = sentinel_like(shape, target)
    assert _morlit.cast_array_into(data, out, rounding_mode="towards-zero",
                                   out_of_range_mode="clamp") is None
    expected = cast(data, target, "towards-zero", "clamp")
    assert out.shape == shape and out.tobytes() == expected.tobytes()


def test_a_subclass_output_with_a_matching_dtype_is_filled():
    class Sub(np.ndarray):
        pass

    out = np.zeros(4, dtype=np.int16).view(Sub)
    assert _morlit.cast_array_into(np.array([1.5, -2.5, 3.5, 4.0]), out,
                                   rounding_mode="nearest-even") is None
    assert out.tolist() == [2, -2, 4, 4]


def test_a_misaligned_output_is_filled():
    raw = np.zeros(8 * 5 + 1, dtype=np.uint8)
    out = raw[1:].view(np.float64)
    assert out.ctypes.data % 8 != 0
    data = np.array([1, -2, 3, 2**53 + 1, -7], dtype=np.int64)
    assert _morlit.cast_array_into(data, out, rounding_mode="nearest-even") is None
    assert out.tobytes() == data.astype(np.float64).tobytes()
