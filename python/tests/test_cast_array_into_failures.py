"""What `out` holds after a conversion fails, on each road: the scalar loops write every element
before the failing one; the uint8 kernels whole blocks of 8 before the failing block and the
int32 kernel whole blocks of 2 (a NaN in a pair reported first, an out-of-range element with
its value before rounding); the float64 -> float32 kernel every element. The rest of `out` keeps
its sentinel."""

import math
import re

import numpy as np
import pytest

import _morlit
from oracles import non_finite_message, out_of_range_message

NAN = math.nan
INF = math.inf
F32_MAX = 3.4028234663852886e38


def ramp(count, dtype, bad=None):
    """count small values with quarter fractions; `bad` maps indices to replacement values."""
    values = [((i * 37) % 23 - 11) * 0.75 for i in range(count)]
    for index, value in (bad or {}).items():
        values[index] = value
    return np.array(values, dtype=dtype)


# (id, source data, target, rounding, out_of_range, entries, written prefix, message)
PREFIX_CASES = [
    # Scalar loops: every element before the failing one.
    ("int16->int8 out of range", np.array([1, -2, 3, 127, -128, 200, 5, 6], np.int16), "int8",
     "nearest-even", None, None, 5, out_of_range_message(200, -128, 127)),
    ("int64->uint32 negative", np.array([4, 3, 2, 1, 0, 9, 8, 7, 6, -1, 5, 4], np.int64),
     "uint32", "nearest-even", None, None, 9, out_of_range_message(-1, 0, 4294967295)),
    ("float32->int16 nearest-away", ramp(10, np.float32, {6: 40000.5}), "int16", "nearest-away",
     None, None, 6, out_of_range_message(40001, -32768, 32767)),
    ("float16->int8 wrap infinity", ramp(6, np.float16, {3: -INF}), "int8", "towards-zero",
     "wrap", None, 3, non_finite_message(-INF)),
    ("float64->uint8 nearest-away NaN", ramp(20, np.float64, {11: NAN}), "uint8",
     "nearest-away", "clamp", None, 11, non_finite_message(NAN)),
    ("float64->uint8 with a scalar map", ramp(20, np.float64, {11: NAN}), "uint8",
     "nearest-even", "clamp", {1000.0: 9}, 11, non_finite_message(NAN)),
    ("float32->uint8 with a scalar map", ramp(20, np.float32, {3: NAN}), "uint8",
     "towards-zero", "clamp", [(2.0, 9)], 3, non_finite_message(NAN)),
    ("float64->int32 nearest-away", ramp(9, np.float64, {5: NAN}), "int32", "nearest-away",
     "clamp", None, 5, non_finite_message(NAN)),
    ("float64->int32 wrap", ramp(9, np.float64, {4: NAN}), "int32", "nearest-even", "wrap",
     None, 4, non_finite_message(NAN)),
    ("float64->int32 with a scalar map", ramp(9, np.float64, {3: 3e10}), "int32",
     "nearest-even", None, {0.0: 5}, 3, out_of_range_message(3e10, -2147483648, 2147483647)),
    ("float32->float16 overflow", ramp(8, np.float32, {4: 70000.0}), "float16", "nearest-even",
     None, None, 4, out_of_range_message(70000, -65504, 65504)),
    ("float64->float32 towards-positive", np.array([1.0, 1e39, 2.0]), "float32",
     "towards-positive", None, None, 1, out_of_range_message(1e39, -F32_MAX, F32_MAX)),
    ("float64->float32 with a scalar map", np.array([1.0, 1e39, 2.0]), "float32",
     "nearest-even", "wrap", [(5.0, 6.0)], 1, out_of_range_message(1e39, -F32_MAX, F32_MAX)),
    # uint8 kernels under clamp (only NaN fails): whole blocks of 8 before the failing block,
    # the tail element by element.
    ("float32->uint8 NaN inside block 1", ramp(20, np.float32, {13: NAN}), "uint8",
     "nearest-even", "clamp", None, 8, non_finite_message(NAN)),
    ("float32->uint8 NaN in the tail", ramp(20, np.float32, {18: NAN}), "uint8",
     "towards-negative", "clamp", None, 18, non_finite_message(NAN)),
    ("float64->uint8 NaN first in block 1", ramp(20, np.float64, {8: NAN}), "uint8",
     "towards-zero", "clamp", None, 8, non_finite_message(NAN)),
    ("float64->uint8 NaN last in block 0", ramp(20, np.float64, {7: NAN}), "uint8",
     "towards-positive", "clamp", None, 0, non_finite_message(NAN)),
    ("float64->uint8 NaN inside block 2", ramp(33, np.float64, {22: -NAN}), "uint8",
     "nearest-even", "clamp", None, 16, non_finite_message(NAN)),
    # The int32 kernel: pairs of elements.
    ("float64->int32 clamp NaN second in a pair", ramp(7, np.float64, {3: NAN}), "int32",
     "nearest-even", "clamp", None, 2, non_finite_message(NAN)),
    ("float64->int32 out of range before rounding", ramp(6, np.float64, {3: 2147483647.6}),
     "int32", "nearest-even", None, None, 2,
     out_of_range_message(2147483647.6, -2147483648, 2147483647)),
    ("float64->int32 NaN after out of range in a pair", ramp(6, np.float64, {2: 3e10, 3: NAN}),
     "int32", "towards-zero", None, None, 2, non_finite_message(NAN)),
    ("float64->int32 NaN before out of range in a pair", ramp(6, np.float64, {2: NAN, 3: 3e10}),
     "int32", "towards-negative", None, None, 2, non_finite_message(NAN)),
    ("float64->int32 first pair", np.array([1e10, NAN, 1.0]), "int32", "towards-zero", None,
     None, 0, non_finite_message(NAN)),
]


def sentinel(shape, target):
    itemsize = np.dtype(target).itemsize
    return np.frombuffer(b"\xa5" * (math.prod(shape) * itemsize), dtype=target).reshape(shape).copy()


def call_into(data, out, rounding, out_of_range, entries):
    return _morlit.cast_array_into(data, out, rounding_mode=rounding,
                                   out_of_range_mode=out_of_range, scalar_map_entries=entries)


@pytest.mark.parametrize("data,target,rounding,out_of_range,entries,written,message",
                         [case[1:] for case in PREFIX_CASES], ids=[c[0] for c in PREFIX_CASES])
def test_a_failure_leaves_a_converted_prefix(data, target, rounding, out_of_range, entries,
                                             written, message):
    out = sentinel(data.shape, target)
    with pytest.raises(ValueError) as caught:
        call_into(data, out, rounding, out_of_range, entries)
    assert type(caught.value) is ValueError and str(caught.value) == message
    prefix = _morlit.cast_array(data[:written], target_dtype=target, rounding_mode=rounding,
                                out_of_range_mode=out_of_range, scalar_map_entries=entries)
    expected = sentinel(data.shape, target)
    expected[:written] = prefix
    assert out.tobytes() == expected.tobytes()
    # cast_array reports the same failure.
    with pytest.raises(ValueError, match="^" + re.escape(message) + "$"):
        _morlit.cast_array(data, target_dtype=target, rounding_mode=rounding,
                           out_of_range_mode=out_of_range, scalar_map_entries=entries)


@pytest.mark.parametrize("count", [1, 3, 9])
def test_int32_kernel_tail_element_fails_after_every_pair(count):
    data = ramp(count, np.float64, {count - 1: -2147483649.5})
    out = sentinel(data.shape, "int32")
    with pytest.raises(ValueError, match="out of range"):
        call_into(data, out, "nearest-even", None, None)
    expected = sentinel(data.shape, "int32")
    expected[:count - 1] = _morlit.cast_array(data[:count - 1], target_dtype="int32",
                                              rounding_mode="nearest-even")
    assert out.tobytes() == expected.tobytes()


@pytest.mark.parametrize("out_of_range", [None, "wrap"])
@pytest.mark.parametrize("data,first", [
    ([1.0, 1e39, 2.0], 1e39),
    ([-1e300, 3.0, 1e39, 4.5, 7.25], -1e300),
    ([0.5] * 9 + [-4e38], -4e38),
], ids=["middle", "first of two", "odd tail"])
def test_float64_to_float32_kernel_writes_every_element(data, first, out_of_range):
    data = np.array(data)
    out = sentinel(data.shape, "float32")
    with pytest.raises(ValueError) as caught:
        call_into(data, out, "nearest-even", out_of_range, None)
    assert str(caught.value) == out_of_range_message(first, -F32_MAX, F32_MAX)
    with np.errstate(over="ignore"):
        expected = data.astype(np.float32)
    assert np.isinf(expected).any()
    assert out.tobytes() == expected.tobytes()


def test_float64_to_float32_kernel_example():
    out = np.full(3, -5.0, dtype=np.float32)
    with pytest.raises(ValueError):
        call_into(np.array([1.0, 1e39, 2.0]), out, "nearest-even", None, None)
    assert out.tolist() == [1.0, INF, 2.0]
    out = np.full(3, -5.0, dtype=np.float32)
    assert call_into(np.array([1.0, 1e39, 2.0]), out, "towards-zero", None, None) is None
    assert out.tolist() == [1.0, F32_MAX, 2.0]


def test_inline_pairs_never_fail_and_write_everything():
    cases = [(np.array([-128, 0, 127], np.int8), "float32"),
             (np.array([2**31 - 1, -(2**31)], np.int32), "float64"),
             (np.array([0xFFFF, 0], np.uint16), "uint64"),
             (np.array([NAN, -0.0, INF], np.float64), "float64")]
    for data, target in cases:
        for rounding, out_of_range in [("towards-zero", None), ("nearest-away", "wrap")]:
            out = sentinel(data.shape, target)
            assert call_into(data, out, rounding, out_of_range, None) is None
            with np.errstate(invalid="ignore"):
                assert out.tobytes() == data.astype(target).tobytes()
