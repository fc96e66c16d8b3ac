"""The input check (layout, then descriptor), the read-only hold, the new array, the order in
which a call with several faults reports them, and reference counts on every path."""

import sys
import warnings

import numpy as np
import pytest

from _morlit import cast_array, cast_array_into
from oracles import DTYPES
from helpers import NEAREST, NUMPY_MAJOR, WRONG_DESCRIPTOR, MutatingEntries, exact_message

NOT_C_CONTIGUOUS = "Input array must be row-major (C-contiguous)"
BAD_MAP = 5  # not a mapping and not iterable: the scalar-map parser refuses it


def map_error(arr, target="int8"):
    """The error the parser gives for BAD_MAP on a well-formed input of arr's dtype."""
    good = np.zeros(1, dtype=arr.dtype)
    with pytest.raises(BaseException) as caught:
        cast_array(good, target_dtype=target, scalar_map_entries=BAD_MAP, **NEAREST)
    return type(caught.value), str(caught.value)


LAYOUT_FAULTS = {
    "fortran 2x3": lambda: np.asfortranarray(np.arange(6, dtype=np.int16).reshape(2, 3)),
    "reversed": lambda: np.arange(4, dtype=np.int16)[::-1],
    "stepped": lambda: np.arange(8, dtype=np.int16)[::2],
    "column of a matrix": lambda: np.arange(6, dtype=np.int16).reshape(3, 2)[:, 0],
    "transposed": lambda: np.arange(6, dtype=np.int16).reshape(2, 3).T,
}


@pytest.mark.parametrize("name", LAYOUT_FAULTS)
def test_layout_is_checked_before_descriptor_map_and_elements(name):
    arr = LAYOUT_FAULTS[name]()
    assert exact_message(ValueError, lambda: cast_array(arr, target_dtype="int8", **NEAREST)) == NOT_C_CONTIGUOUS
    swapped = arr.astype(arr.dtype.newbyteorder())
    swapped = swapped[::-1] if name != "fortran 2x3" else np.asfortranarray(swapped)
    if not swapped.flags.c_contiguous:
        assert exact_message(ValueError, lambda: cast_array(swapped, target_dtype="int8", **NEAREST)) == (
            NOT_C_CONTIGUOUS)
    assert exact_message(ValueError, lambda: cast_array(arr, target_dtype="int8", scalar_map_entries=BAD_MAP,
                                                 **NEAREST)) == NOT_C_CONTIGUOUS


@pytest.mark.parametrize("arr", [
    np.asfortranarray(np.arange(3, dtype=np.int16).reshape(3, 1)),
    np.arange(8, dtype=np.int16)[::4][:1],
    np.array(7, dtype=np.int16),
    np.zeros((3, 0), dtype=np.int16),
    np.zeros((0, 3), dtype=np.int16)[:, ::2],
], ids=["one column", "one element of a stepped view", "0-d", "3x0", "empty stepped"])
def test_layouts_that_are_c_contiguous_for_numpy(arr):
    result = cast_array(arr, target_dtype="float32", **NEAREST)
    assert result.shape == arr.shape and result.dtype == np.float32
    assert result.tolist() == arr.astype(np.float32).tolist()


def test_descriptor_is_checked_before_the_map_and_the_elements():
    swapped = np.array([300, 1], dtype=np.dtype(np.int16).newbyteorder())
    assert exact_message(TypeError, lambda: cast_array(swapped, target_dtype="int8", scalar_map_entries=BAD_MAP,
                                                **NEAREST)) == WRONG_DESCRIPTOR


def test_map_is_checked_before_allocation_and_elements():
    expected = map_error(np.zeros(1, np.int16))
    for arr in (np.array([1, 300], np.int16), np.zeros((3, 0), np.int16), np.array(300, np.int16)):
        with pytest.raises(BaseException) as caught:
            cast_array(arr, target_dtype="int8", scalar_map_entries=BAD_MAP, **NEAREST)
        assert (type(caught.value), str(caught.value)) == expected


@pytest.mark.parametrize("dtype", DTYPES)
def test_misaligned_inputs(dtype):
    values = np.arange(-5, 11).astype(dtype)
    raw = bytearray(1 + values.nbytes)
    raw[1:] = values.tobytes()
    misaligned = np.frombuffer(bytes(raw), dtype=dtype, offset=1)
    assert not misaligned.flags.aligned or np.dtype(dtype).alignment == 1
    assert not misaligned.flags.writeable
    for target in DTYPES:
        result = cast_array(misaligned, target_dtype=target, out_of_range_mode="clamp", **NEAREST)
        assert result.tobytes() == cast_array(values, target_dtype=target, out_of_range_mode="clamp",
                                              **NEAREST).tobytes()


@pytest.mark.skipif(NUMPY_MAJOR < 2, reason="NumPy before 2 allows at most 32 axes")
@pytest.mark.parametrize("axes", [33, 40, 64])
def test_arrays_of_any_number_of_axes(axes):
    shape = (1,) * (axes - 2) + (2, 3)
    arr = (np.arange(6, dtype=np.int16) * 1000 - 2500).reshape(shape)
    result = cast_array(arr, target_dtype="int8", out_of_range_mode="clamp", **NEAREST)
    assert result.shape == shape and result.dtype == np.int8
    assert result.reshape(-1).tolist() == [-128, -128, -128, 127, 127, 127]
    out = np.full(shape, 7.0, dtype=np.float32)
    assert cast_array_into(arr, out, **NEAREST) is None
    assert np.array_equal(out, arr.astype(np.float32))
    with pytest.raises(ValueError):
        cast_array(arr, target_dtype="int8", **NEAREST)
    empty = np.zeros((1,) * (axes - 1) + (0,), dtype=np.int16)
    assert cast_array(empty, target_dtype="float64", **NEAREST).shape == empty.shape
    assert cast_array_into(empty, np.zeros(empty.shape, np.uint8), **NEAREST) is None


@pytest.mark.filterwarnings("ignore::PendingDeprecationWarning")
def test_subclasses_are_accepted_and_give_plain_arrays():
    matrix = np.matrix([[1.5, 2.5], [3.5, 4.5]])
    result = cast_array(matrix, target_dtype="int16", **NEAREST)
    assert type(result) is np.ndarray and result.tolist() == [[2, 2], [4, 4]]


@pytest.mark.parametrize("source,target", [("int16", "int16"), ("float64", "float64"), ("int8", "float64"),
                                           ("float32", "uint8")])
def test_the_result_is_a_new_array_of_its_own(source, target):
    arr = np.arange(12, dtype=source).reshape(3, 4)
    before = arr.copy()
    result = cast_array(arr, target_dtype=target, **NEAREST)
    assert result is not arr and not np.shares_memory(result, arr)
    assert result.flags.c_contiguous and result.flags.writeable and result.flags.owndata
    assert result.base is None and result.shape == (3, 4) and result.dtype == np.dtype(target)
    assert np.array_equal(arr, before)


def test_read_only_input():
    arr = np.arange(5, dtype=np.int32)
    arr.flags.writeable = False
    assert cast_array(arr, target_dtype="int8", **NEAREST).tolist() == [0, 1, 2, 3, 4]


REFCOUNT_CALLS = {
    "success": lambda a: cast_array(a, target_dtype="int8", out_of_range_mode="clamp", **NEAREST),
    "cast error": lambda a: cast_array(a, target_dtype="int8", **NEAREST),
    "bad map": lambda a: cast_array(a, target_dtype="int8", scalar_map_entries=BAD_MAP, **NEAREST),
    "bad target": lambda a: cast_array(a, target_dtype="int7", **NEAREST),
    "bad mode": lambda a: cast_array(a, target_dtype="int8", rounding_mode="x"),
    "binding": lambda a: cast_array(a, a, target_dtype="int8", **NEAREST),
    "empty": lambda a: cast_array(a[:0], target_dtype="int8", **NEAREST),
}


@pytest.mark.parametrize("name", REFCOUNT_CALLS)
def test_reference_counts_are_unchanged(name):
    arr = np.array([1, 300, -5], dtype=np.int32)
    reversed_view = arr[::-1]
    swapped = arr.astype(arr.dtype.newbyteorder())
    for subject in (arr, reversed_view, swapped):
        before = sys.getrefcount(subject)
        for _ in range(3):
            try:
                REFCOUNT_CALLS[name](subject)
            except (TypeError, ValueError):
                pass
        assert sys.getrefcount(subject) == before


def test_input_reshaped_while_the_map_is_parsed():
    arr = np.arange(6, dtype=np.int32).reshape(2, 3)

    def reshape():
        arr.shape = (3, 2)

    result = cast_array(arr, target_dtype="int64", scalar_map_entries=MutatingEntries(reshape), **NEAREST)
    assert result.shape == (3, 2) and result.tolist() == [[0, 1], [2, 3], [4, 5]]


@pytest.mark.parametrize("new_size", [2, 5000])
def test_input_resized_while_the_map_is_parsed(new_size):
    arr = np.arange(100, dtype=np.float64) + 0.25

    def resize():
        arr.resize(new_size, refcheck=False)  # moves the buffer; the old one is freed
        arr[:] = 1.75

    result = cast_array(arr, target_dtype="int16", scalar_map_entries=MutatingEntries(resize), **NEAREST)
    assert result.shape == (new_size,) and (result == 2).all()


def test_input_retyped_while_the_map_is_parsed():
    arr = np.arange(4, dtype=np.int32)

    def retype():
        arr.dtype = np.int16

    assert exact_message(TypeError, lambda: cast_array(arr, target_dtype="int64",
                                                scalar_map_entries=MutatingEntries(retype),
                                                **NEAREST)) == WRONG_DESCRIPTOR


def test_input_made_non_contiguous_while_the_map_is_parsed():
    arr = np.arange(4, dtype=np.int32).reshape(2, 2)

    def restride():
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            arr.strides = (4, 8)  # the transposed layout

    assert exact_message(ValueError, lambda: cast_array(arr, target_dtype="int64",
                                                 scalar_map_entries=MutatingEntries(restride),
                                                 **NEAREST)) == NOT_C_CONTIGUOUS
