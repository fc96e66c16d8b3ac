"""`arr` and `out` sharing memory: `out is arr`, views of one buffer at the same start with
another element width, and views shifted against each other give what separate arrays give,
the result on success and the state of `out` after a failure."""

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import _morlit
from oracles import DTYPES, OUT_OF_RANGE_MODES, ROUNDING_MODES


def views(buffer, source, source_offset, target, target_offset, count):
    """arr and out as views of one byte buffer, starting at the given byte offsets."""
    s, t = np.dtype(source), np.dtype(target)
    arr = buffer[source_offset:source_offset + count * s.itemsize].view(s)
    out = buffer[target_offset:target_offset + count * t.itemsize].view(t)
    return arr, out


def outcome(call):
    try:
        return ("value", call())
    except ValueError as error:
        return ("error", str(error))


def into(arr, out, rounding="nearest-even", out_of_range=None, entries=None):
    return _morlit.cast_array_into(arr, out, rounding_mode=rounding, out_of_range_mode=out_of_range,
                                   scalar_map_entries=entries)


def assert_as_separate_buffers(arr, out, rounding="nearest-even", out_of_range=None, entries=None):
    """Converts arr into out in place and checks the outcome and out's bytes against the same
    call on private copies of both."""
    arr_copy, out_copy = arr.copy(), out.copy()
    expected = outcome(lambda: into(arr_copy, out_copy, rounding, out_of_range, entries))
    got = outcome(lambda: into(arr, out, rounding, out_of_range, entries))
    assert got == expected
    assert out.tobytes() == out_copy.tobytes()
    if expected[0] == "value":
        # and separate buffers give what cast_array returns
        result = _morlit.cast_array(arr_copy, target_dtype=out.dtype.name, rounding_mode=rounding,
                                    out_of_range_mode=out_of_range, scalar_map_entries=entries)
        assert out.tobytes() == result.tobytes()
    return expected


def filled_buffer(size, seed=0):
    rng = np.random.default_rng(seed)
    return rng.integers(0, 256, size=size, dtype=np.uint8)


def small_values(arr, seed=1):
    """Overwrites arr with values every target holds (so the calls succeed)."""
    rng = np.random.default_rng(seed)
    arr[...] = rng.integers(0, 100, size=arr.shape).astype(arr.dtype)


SAME_ARRAY_CASES = [
    ("int32", "int32", None, None), ("int32", "uint32", "wrap", None),
    ("int32", "uint32", None, None), ("float32", "int32", "clamp", None),
    ("int16", "float16", None, None), ("float64", "float64", None, {2.0: -1.0}),
    ("float16", "float16", None, {0.0: 1.0}), ("uint64", "int64", "clamp", None),
    ("int64", "float64", None, None), ("float64", "int64", "wrap", {np.nan: 5}),
    ("uint8", "int8", "clamp", {200: 3}), ("float32", "float32", None, None),
]


@pytest.mark.parametrize("source,target,out_of_range,entries", SAME_ARRAY_CASES,
                         ids=[f"{c[0]}->{c[1]}" for c in SAME_ARRAY_CASES])
def test_out_is_arr(source, target, out_of_range, entries):
    buffer = filled_buffer(8 * 37, seed=len(source) + len(target))
    arr, out = views(buffer, source, 0, target, 0, 37)
    if source == target:
        out = arr
    if np.dtype(source).kind in "iu":
        small_values(arr[::3])  # some elements in every target's range, the rest as they come
    assert_as_separate_buffers(arr, out, "towards-zero", out_of_range, entries)


def test_out_is_arr_itself():
    arr = np.array([1.5, -2.5, np.nan, -0.0, 1e300], dtype=np.float64)
    expected = arr.copy()
    assert into(arr, arr, entries={1.5: 9.0}) is None
    assert arr.tobytes() == np.where(expected == 1.5, 9.0, expected).tobytes()
    ints = np.array([1, -1, 2**31 - 1], dtype=np.int32)
    with pytest.raises(ValueError, match="Value -1 out of range"):
        into(ints, ints.view(np.uint32))
    assert ints.tolist() == [1, -1, 2**31 - 1]


# (id, source, source offset, target, target offset, count, rounding, out_of_range)
SHARED_CASES = [
    ("widening, same start", "int32", 0, "int64", 0, 40, "nearest-even", None),
    ("widening, out starts before arr", "int16", 64, "int64", 0, 24, "nearest-even", None),
    ("widening to float, same start", "uint8", 0, "float64", 0, 33, "nearest-even", None),
    ("float widening, same start", "float16", 0, "float32", 0, 19, "nearest-even", None),
    ("narrowing kernel float64->float32, same start", "float64", 0, "float32", 0, 41,
     "nearest-even", "clamp"),
    ("narrowing kernel float64->uint8, same start", "float64", 0, "uint8", 0, 41,
     "nearest-even", "clamp"),
    ("narrowing kernel float64->int32, same start", "float64", 0, "int32", 0, 41,
     "towards-zero", None),
    ("narrowing, out in arr's middle", "float64", 0, "float32", 100, 30, "towards-positive",
     "clamp"),
    ("narrowing, out at arr's last element", "int64", 0, "int8", 8 * 29, 30, "nearest-even",
     "wrap"),
    ("same width shifted forward", "int32", 0, "int32", 4, 50, "nearest-even", None),
    ("same width shifted back", "int32", 4, "int32", 0, 50, "nearest-even", None),
    ("same width loop shifted forward", "int16", 0, "uint16", 6, 50, "nearest-even", "wrap"),
    ("float identity shifted", "float32", 0, "float32", 8, 50, "nearest-even", None),
    ("misaligned overlap", "float32", 0, "float64", 3, 20, "nearest-even", None),
    ("int to float, same width shifted", "int32", 4, "float32", 0, 45, "towards-negative", None),
]


@pytest.mark.parametrize("source,source_offset,target,target_offset,count,rounding,out_of_range",
                         [c[1:] for c in SHARED_CASES], ids=[c[0] for c in SHARED_CASES])
def test_overlapping_views_give_the_separate_buffer_result(source, source_offset, target,
                                                           target_offset, count, rounding,
                                                           out_of_range):
    buffer = filled_buffer(1024, seed=count)
    arr, out = views(buffer, source, source_offset, target, target_offset, count)
    assert np.shares_memory(arr, out)
    small_values(arr)
    expected = assert_as_separate_buffers(arr, out, rounding, out_of_range)
    assert expected[0] == "value"


# Failures on shared memory: out holds what it would hold with separate buffers.
FAILING_CASES = [
    ("float64->float32 kernel overflow", "float64", 0, "float32", 0,
     [1.0, 2.0, 1e39, 3.0, -1e300, 4.0], "nearest-even", None),
    ("float64->uint8 kernel NaN in block 1", "float64", 0, "uint8", 0,
     [float(i) for i in range(13)] + [np.nan] + [1.0] * 6, "nearest-even", "clamp"),
    ("float64->int32 kernel out of range", "float64", 8, "int32", 0,
     [1.0, 2.0, 3.0, 4.0, 5e9, 6.0], "nearest-even", None),
    ("int64->int8 scalar loop", "int64", 0, "int8", 16, [1, 2, 3, 4, 300, 6, 7], "nearest-even",
     None),
    ("int32->uint32 same start", "int32", 0, "uint32", 0, [1, 2, -3, 4], "nearest-even", None),
    ("int32->uint32 shifted", "int32", 0, "uint32", 4, [1, 2, -3, 4], "nearest-even", None),
]


@pytest.mark.parametrize("source,source_offset,target,target_offset,values,rounding,out_of_range",
                         [c[1:] for c in FAILING_CASES], ids=[c[0] for c in FAILING_CASES])
def test_a_failure_on_shared_memory_leaves_the_separate_buffer_state(
        source, source_offset, target, target_offset, values, rounding, out_of_range):
    buffer = filled_buffer(512, seed=len(values))
    arr, out = views(buffer, source, source_offset, target, target_offset, len(values))
    assert np.shares_memory(arr, out)
    arr[:] = values
    expected = assert_as_separate_buffers(arr, out, rounding, out_of_range)
    assert expected[0] == "error"


@settings(max_examples=300, deadline=None)
@given(source=st.sampled_from(DTYPES), target=st.sampled_from(DTYPES),
       source_offset=st.integers(0, 48), target_offset=st.integers(0, 48),
       count=st.integers(0, 40), rounding=st.sampled_from(ROUNDING_MODES),
       out_of_range=st.sampled_from(OUT_OF_RANGE_MODES), seed=st.integers(0, 2**16))
def test_any_overlap_behaves_as_separate_buffers(source, target, source_offset, target_offset,
                                                 count, rounding, out_of_range, seed):
    buffer = filled_buffer(48 + 8 * 40, seed=seed)
    arr, out = views(buffer, source, source_offset, target, target_offset, count)
    if seed % 2 == 0:
        small_values(arr, seed)  # even seeds succeed; odd ones keep raw bytes (often failures)
    assert_as_separate_buffers(arr, out, rounding, out_of_range)
