"""Dtype names: the eleven accepted, everything else refused by name, and the order in which the
input's name, the target's name and the shapes are checked."""

import numpy as np
import pytest

from _morlit import cast_array, cast_array_into
from oracles import DTYPES
from helpers import NEAREST, exact_message


UNSUPPORTED_ARRAYS = [
    np.array([True, False]),
    np.array([1 + 2j]),
    np.array(["2024-01-01"], dtype="datetime64[D]"),
    np.array([1], dtype=object),
    np.array(["text"]),
    np.array([b"bytes"]),
    np.array([1.0], dtype=np.longdouble),
    np.zeros(2, dtype=[("a", "i4")]),
]


@pytest.mark.parametrize("arr", UNSUPPORTED_ARRAYS, ids=lambda a: a.dtype.name)
def test_unsupported_input_dtype_is_reported_by_name_first(arr):
    message = f"Unsupported numpy dtype: {arr.dtype.name}"
    # Even with a bad target name, a non-contiguous layout or a mismatched output.
    strided = np.repeat(arr, 2)[::2]
    assert exact_message(TypeError, lambda: cast_array(arr, target_dtype="int99", **NEAREST)) == message
    assert exact_message(TypeError, lambda: cast_array(strided, target_dtype="int8", **NEAREST)) == message
    assert exact_message(TypeError, lambda: cast_array_into(arr, np.zeros(7), **NEAREST)) == message


@pytest.mark.parametrize("target", ["Int8", "INT8", " int8", "int8 ", "", "float", "f4", "int",
                                    "float128", "bool", "int8\0", "uint"])
def test_unsupported_target_names(target):
    assert exact_message(TypeError, lambda: cast_array(np.zeros(2, np.int8), target_dtype=target, **NEAREST)) == (
        f"Unsupported target dtype: {target}")


def test_target_name_is_checked_before_the_input_layout():
    strided = np.zeros(10, np.int8)[::2]
    assert exact_message(TypeError, lambda: cast_array(strided, target_dtype="i1", **NEAREST)) == (
        "Unsupported target dtype: i1")


@pytest.mark.parametrize("source", DTYPES)
def test_every_name_reaches_its_pair(source):
    arr = np.arange(6, dtype=source).reshape(2, 3)
    for target in DTYPES:
        result = cast_array(arr, target_dtype=target, **NEAREST)
        assert result.dtype == np.dtype(target) and result.shape == (2, 3)
        assert result.tolist() == arr.astype(target).tolist()


def test_equivalent_descriptors_pass():
    # C long long is int64 on LP64: another descriptor object, the same name, equivalent.
    arr = np.array([1, -2, 3], dtype=np.longlong)
    assert arr.dtype.name == "int64"
    assert cast_array(arr, target_dtype="int8", **NEAREST).tolist() == [1, -2, 3]
    unsigned = np.array([1, 2], dtype=np.ulonglong)
    assert cast_array(unsigned, target_dtype="float64", **NEAREST).tolist() == [1.0, 2.0]


def test_non_native_byte_order_passes_the_name_and_fails_the_descriptor():
    swapped = np.array([1, 2], dtype=np.int32).astype(np.dtype(np.int32).newbyteorder())
    assert swapped.dtype.name == "int32"
    assert exact_message(TypeError, lambda: cast_array(swapped, target_dtype="int64", **NEAREST)) == (
        "'ndarray' object cannot be converted to 'PyArray<T, D>'")


class WeirdDtype(np.ndarray):
    """An ndarray subclass whose `dtype` is whatever the test sets."""

    fake = None

    @property
    def dtype(self):
        if isinstance(self.fake, BaseException):
            raise self.fake
        return self.fake


@pytest.mark.parametrize("fake,exception_type,message", [
    (KeyError("gone"), KeyError, "'gone'"),
    (type("D", (), {"name": 3})(), TypeError, "'int' object cannot be converted to 'PyString'"),
    (type("D", (), {})(), AttributeError, None),
    (type("D", (), {"name": "int8"})(), None, None),
    (type("D", (), {"name": "bool"})(), TypeError, "Unsupported numpy dtype: bool"),
])
def test_dtype_name_is_read_through_the_attributes(fake, exception_type, message):
    arr = np.array([1, 2], dtype=np.int8).view(WeirdDtype)
    arr.fake = fake
    if exception_type is None:
        assert cast_array(arr, target_dtype="int16", **NEAREST).tolist() == [1, 2]
        return
    text = exact_message(exception_type, lambda: cast_array(arr, target_dtype="int16", **NEAREST))
    if message is not None:
        assert text == message


def test_cast_array_into_checks_names_then_shapes():
    a = np.zeros((2, 3), np.int8)
    assert exact_message(TypeError, lambda: cast_array_into(a, np.zeros((3, 2), bool), **NEAREST)) == (
        "Unsupported numpy dtype: bool")
    assert exact_message(TypeError, lambda: cast_array_into(np.zeros(1, bool), np.zeros(5, bool), **NEAREST)) == (
        "Unsupported numpy dtype: bool")
    cases = [((2, 3), (3, 2), "[2, 3]", "[3, 2]"), ((6,), (2, 3), "[6]", "[2, 3]"),
             ((), (1,), "[]", "[1]"), ((0,), (0, 0), "[0]", "[0, 0]")]
    for in_shape, out_shape, in_text, out_text in cases:
        message = exact_message(ValueError, lambda: cast_array_into(
            np.zeros(in_shape, np.int8), np.zeros(out_shape, np.int16), **NEAREST))
        assert message == f"Shape mismatch: input shape {in_text} != output shape {out_text}"
