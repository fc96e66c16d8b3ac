"""Binding and converting the arguments of both functions: the CPython-style TypeErrors, the
"argument '...': " prefix, the mode names, and which fault a call with several is reported."""

import inspect

import numpy as np
import pytest

import _morlit
from _morlit import cast_array, cast_array_into
from helpers import exact_exception

A = np.array([1, 2, 3], dtype=np.int16)
B = np.zeros(3, dtype=np.int16)


class Sub(np.ndarray):
    pass


BINDING_ERRORS = [
    (lambda: cast_array(A, B, target_dtype="int8", rounding_mode="nearest-even"),
     "cast_array() takes 1 positional arguments but 2 were given"),
    (lambda: cast_array(A, B, foo=1), "cast_array() takes 1 positional arguments but 2 were given"),
    (lambda: cast_array_into(A, B, A), "cast_array_into() takes 2 positional arguments but 3 were given"),
    (lambda: cast_array_into(A, B, A, target_dtype=1),
     "cast_array_into() takes 2 positional arguments but 3 were given"),
    (lambda: cast_array(A, arr=A, target_dtype="int8", rounding_mode="nearest-even"),
     "cast_array() got multiple values for argument 'arr'"),
    (lambda: cast_array(A, foo=1), "cast_array() got an unexpected keyword argument 'foo'"),
    (lambda: cast_array(A, rounding_mode="x", foo=1, bar=2),
     "cast_array() got an unexpected keyword argument 'foo'"),
    (lambda: cast_array_into(A, B, target_dtype="int8", rounding_mode="nearest-even"),
     "cast_array_into() got an unexpected keyword argument 'target_dtype'"),
    (lambda: cast_array(), "cast_array() missing 1 required positional argument: 'arr'"),
    (lambda: cast_array(target_dtype="int8"), "cast_array() missing 1 required positional argument: 'arr'"),
    (lambda: cast_array(A), "cast_array() missing 2 required keyword arguments: 'target_dtype' and 'rounding_mode'"),
    (lambda: cast_array(A, rounding_mode="x"), "cast_array() missing 1 required keyword argument: 'target_dtype'"),
    (lambda: cast_array_into(), "cast_array_into() missing 2 required positional arguments: 'arr' and 'out'"),
    (lambda: cast_array_into(out=B), "cast_array_into() missing 1 required positional argument: 'arr'"),
    (lambda: cast_array_into(A, B), "cast_array_into() missing 1 required keyword argument: 'rounding_mode'"),
    (lambda: cast_array(**{"\udc80x": 1}),
     "cast_array() got an unexpected keyword argument '\ufffd\ufffd\ufffdx'"),
]


@pytest.mark.parametrize("call,message", BINDING_ERRORS, ids=[m for _, m in BINDING_ERRORS])
def test_binding_errors(call, message):
    error = exact_exception(TypeError, call)
    assert str(error) == message


CONVERSION_ERRORS = [
    # (call, exception type, message)
    (lambda: cast_array([1, 2], target_dtype="int8", rounding_mode="nearest-even"), TypeError,
     "argument 'arr': 'list' object cannot be converted to 'PyUntypedArray'"),
    (lambda: cast_array([1], target_dtype=5, rounding_mode="bad"), TypeError,
     "argument 'arr': 'list' object cannot be converted to 'PyUntypedArray'"),
    (lambda: cast_array(A, target_dtype=5, rounding_mode="bad"), TypeError,
     "argument 'target_dtype': 'int' object cannot be converted to 'PyString'"),
    (lambda: cast_array(A, target_dtype=None, rounding_mode="bad"), TypeError,
     "argument 'target_dtype': 'NoneType' object cannot be converted to 'PyString'"),
    (lambda: cast_array(A, target_dtype="float128", rounding_mode="bad"), ValueError,
     "Unknown rounding mode: bad"),
    (lambda: cast_array(A, target_dtype="int8", rounding_mode=None), TypeError,
     "argument 'rounding_mode': 'NoneType' object cannot be converted to 'PyString'"),
    (lambda: cast_array(A, target_dtype="int8", rounding_mode=b"nearest-even"), TypeError,
     "argument 'rounding_mode': 'bytes' object cannot be converted to 'PyString'"),
    (lambda: cast_array(A, target_dtype="int8", rounding_mode="Nearest-Even"), ValueError,
     "Unknown rounding mode: Nearest-Even"),
    (lambda: cast_array(A, target_dtype="int8", rounding_mode="nearest-even\0"), ValueError,
     "Unknown rounding mode: nearest-even\0"),
    (lambda: cast_array(A, target_dtype="int8", rounding_mode="nearest-even", out_of_range_mode="none"),
     ValueError, "Unknown out_of_range mode: none"),
    (lambda: cast_array(A, target_dtype="int8", rounding_mode="nearest-even", out_of_range_mode=" clamp"),
     ValueError, "Unknown out_of_range mode:  clamp"),
    (lambda: cast_array(A, target_dtype="int8", rounding_mode="nearest-even", out_of_range_mode=1),
     TypeError, "argument 'out_of_range_mode': 'int' object cannot be converted to 'PyString'"),
    (lambda: cast_array(A, target_dtype="int8", rounding_mode="bad", out_of_range_mode="bad"),
     ValueError, "Unknown rounding mode: bad"),
    (lambda: cast_array_into(A, [0], rounding_mode="bad"), TypeError,
     "argument 'out': 'list' object cannot be converted to 'PyUntypedArray'"),
    (lambda: cast_array_into(0, [0], rounding_mode="bad"), TypeError,
     "argument 'arr': 'int' object cannot be converted to 'PyUntypedArray'"),
    (lambda: cast_array_into(A, B, rounding_mode="bad", out_of_range_mode=3), ValueError,
     "Unknown rounding mode: bad"),
    (lambda: cast_array_into(A, B, rounding_mode="towards-zero", out_of_range_mode="Wrap"), ValueError,
     "Unknown out_of_range mode: Wrap"),
]


@pytest.mark.parametrize("call,exception_type,message", CONVERSION_ERRORS,
                         ids=[m for _, _, m in CONVERSION_ERRORS])
def test_conversion_errors(call, exception_type, message):
    error = exact_exception(exception_type, call)
    assert str(error) == message
    if message.startswith("argument '"):
        assert error.__cause__ is None and error.__suppress_context__


def test_lone_surrogates_in_texts_raise_cpythons_encode_error():
    for keyword in ("target_dtype", "rounding_mode", "out_of_range_mode"):
        arguments = {"target_dtype": "int8", "rounding_mode": "nearest-even", keyword: "\ud800"}
        exact_exception(UnicodeEncodeError, lambda: cast_array(A, **arguments))


def test_unprintable_type_name_in_a_type_error():
    class Odd:
        pass

    Odd.__qualname__ = "\udc80"
    error = exact_exception(TypeError, lambda: cast_array(Odd(), target_dtype="int8", rounding_mode="nearest-even"))
    assert str(error) == "argument 'arr': '<failed to extract type name>' object cannot be converted to 'PyUntypedArray'"


def test_accepted_forms():
    class Text(str):
        pass

    sub = A.view(Sub)
    assert cast_array(arr=A, target_dtype="int8", rounding_mode="nearest-even").tolist() == [1, 2, 3]
    assert cast_array(sub, target_dtype=Text("int8"), rounding_mode=Text("towards-zero"),
                      out_of_range_mode=Text("clamp")).tolist() == [1, 2, 3]
    assert cast_array(A, target_dtype="int8", rounding_mode="nearest-even", out_of_range_mode=None,
                      scalar_map_entries=None).tolist() == [1, 2, 3]
    # A type error of the subclass's own name.
    error = exact_exception(TypeError, lambda: cast_array(A.astype(">i2").view(Sub), target_dtype="int8",
                                                 rounding_mode="nearest-even"))
    assert str(error) == "'Sub' object cannot be converted to 'PyArray<T, D>'"


def test_every_mode_name_is_accepted():
    for rounding in ("nearest-even", "towards-zero", "towards-positive", "towards-negative", "nearest-away"):
        for out_of_range in (None, "clamp", "wrap"):
            assert cast_array(A, target_dtype="int8", rounding_mode=rounding,
                              out_of_range_mode=out_of_range).tolist() == [1, 2, 3]


def test_signatures():
    signature = inspect.signature(cast_array)
    assert [(p.name, p.kind, p.default) for p in signature.parameters.values()] == [
        ("arr", inspect.Parameter.POSITIONAL_OR_KEYWORD, inspect.Parameter.empty),
        ("target_dtype", inspect.Parameter.KEYWORD_ONLY, inspect.Parameter.empty),
        ("rounding_mode", inspect.Parameter.KEYWORD_ONLY, inspect.Parameter.empty),
        ("out_of_range_mode", inspect.Parameter.KEYWORD_ONLY, None),
        ("scalar_map_entries", inspect.Parameter.KEYWORD_ONLY, None),
    ]
    signature = inspect.signature(cast_array_into)
    assert [(p.name, p.kind) for p in signature.parameters.values()] == [
        ("arr", inspect.Parameter.POSITIONAL_OR_KEYWORD),
        ("out", inspect.Parameter.POSITIONAL_OR_KEYWORD),
        ("rounding_mode", inspect.Parameter.KEYWORD_ONLY),
        ("out_of_range_mode", inspect.Parameter.KEYWORD_ONLY),
        ("scalar_map_entries", inspect.Parameter.KEYWORD_ONLY),
    ]
    assert _morlit.cast_array_into.__text_signature__ == (
        "(arr, out, *, rounding_mode, out_of_range_mode=None, scalar_map_entries=None)")
