"""The checks of cast_array_into and the order in which a call with several faults reports them:
dtype names, shapes, the input, the scalar map, the output's descriptor, an empty output (None),
its view, layout and writeability. `out` is untouched by every rejected call, and the reference
counts of `arr` and `out` are unchanged by every call."""

import sys
import warnings

import numpy as np
import pytest

import _morlit
from helpers import NUMPY_MAJOR, WRONG_DESCRIPTOR, MutatingEntries


NOT_ROW_MAJOR = "Output array must be row-major (C-contiguous) and writeable"
INPUT_NOT_C = "Input array must be row-major (C-contiguous)"
BAD_ENTRIES = 5  # neither a mapping nor an iterable


class Sub(np.ndarray):
    pass


def into(arr, out, **options):
    options.setdefault("rounding_mode", "nearest-even")
    return _morlit.cast_array_into(arr, out, **options)


def error_of(call):
    try:
        call()
    except Exception as error:  # noqa: BLE001 - the type is part of what is compared
        return type(error), str(error)
    return None


def parser_error():
    """What the scalar-map parser raises for BAD_ENTRIES (the same parser serves cast_array)."""
    return error_of(lambda: _morlit.cast_array(np.zeros(3, np.float64), target_dtype="int32",
                                               rounding_mode="nearest-even",
                                               scalar_map_entries=BAD_ENTRIES))


def swapped(array):
    return array.astype(array.dtype.newbyteorder())


def fortran(shape, dtype):
    return np.asfortranarray(np.zeros(shape, dtype))


def read_only(array):
    array.flags.writeable = False
    return array


# (id, make arr, make out, extra options, expected (type, message) or "parser")
ORDER_CASES = [
    ("unsupported arr dtype before out's", lambda: np.zeros(3, bool), lambda: np.zeros(2, complex),
     {}, (TypeError, "Unsupported numpy dtype: bool")),
    ("unsupported out dtype before shapes", lambda: np.zeros(3), lambda: np.zeros((2, 2), "U1"),
     {}, (TypeError, "Unsupported numpy dtype: str32")),
    ("shape (2, 3) against (3, 2)", lambda: np.zeros((2, 3)), lambda: np.zeros((3, 2), np.int8),
     {}, (ValueError, "Shape mismatch: input shape [2, 3] != output shape [3, 2]")),
    ("shape (6,) against (2, 3)", lambda: np.zeros(6), lambda: np.zeros((2, 3), np.int8),
     {}, (ValueError, "Shape mismatch: input shape [6] != output shape [2, 3]")),
    ("shape () against (1,)", lambda: np.zeros(()), lambda: np.zeros(1, np.int8),
     {}, (ValueError, "Shape mismatch: input shape [] != output shape [1]")),
    ("shape (0,) against (3, 0)", lambda: np.zeros(0), lambda: np.zeros((3, 0), np.int8),
     {}, (ValueError, "Shape mismatch: input shape [0] != output shape [3, 0]")),
    ("shapes before the input's layout", lambda: fortran((2, 3), np.float64),
     lambda: np.zeros((3, 3), np.int8), {},
     (ValueError, "Shape mismatch: input shape [2, 3] != output shape [3, 3]")),
    ("input layout before everything in the pipeline", lambda: np.zeros(8)[::2],
     lambda: read_only(swapped(np.zeros(4, np.int32))), {"scalar_map_entries": BAD_ENTRIES},
     (ValueError, INPUT_NOT_C)),
    ("input descriptor before the scalar map", lambda: swapped(np.zeros(4)),
     lambda: swapped(np.zeros(4, np.int32)), {"scalar_map_entries": BAD_ENTRIES},
     (TypeError, WRONG_DESCRIPTOR)),
    ("scalar map before out's descriptor", lambda: np.zeros(4),
     lambda: swapped(np.zeros(4, np.int32)), {"scalar_map_entries": BAD_ENTRIES}, "parser"),
    ("scalar map before an empty out", lambda: np.zeros((3, 0)),
     lambda: np.zeros((3, 0), np.int32), {"scalar_map_entries": BAD_ENTRIES}, "parser"),
    ("out's descriptor before its layout", lambda: np.zeros((3, 4)),
     lambda: read_only(swapped(fortran((3, 4), np.int32))), {}, (TypeError, WRONG_DESCRIPTOR)),
    ("out's descriptor before an empty out", lambda: np.zeros((3, 0)),
     lambda: swapped(np.zeros((3, 0), np.int32)), {}, (TypeError, WRONG_DESCRIPTOR)),
    ("a byte-swapped subclass is named", lambda: np.zeros(4),
     lambda: swapped(np.zeros(4, np.int32)).view(Sub), {},
     (TypeError, "'Sub' object cannot be converted to 'PyArray<T, D>'")),
    ("layout before a cast error", lambda: np.array([np.nan, 1.0]),
     lambda: np.zeros(4, np.int32)[::2], {}, (ValueError, NOT_ROW_MAJOR)),
]


@pytest.mark.parametrize("make_arr,make_out,options,expected", [c[1:] for c in ORDER_CASES],
                         ids=[c[0] for c in ORDER_CASES])
def test_the_first_fault_is_reported_and_out_is_untouched(make_arr, make_out, options, expected):
    arr, out = make_arr(), make_out()
    if out.flags.writeable:
        out[...] = 90
    before = out.copy()
    if expected == "parser":
        expected = parser_error()
        assert expected is not None and expected[0] is TypeError
    assert error_of(lambda: into(arr, out, **options)) == expected
    assert out.tobytes() == before.tobytes()


def layout_base():
    return np.zeros((5, 8), np.int32)


def packed_field():
    records = np.zeros(6, dtype=np.dtype([("tag", "u1"), ("value", "<i4")], align=False))
    return records["value"]


def spaced_field():
    records = np.zeros(6, dtype=[("first", "<i4"), ("value", "<i4")])
    return records["value"]


# (id, make out, accepted)
LAYOUT_CASES = [
    ("C order", lambda: np.zeros((3, 4), np.int32), True),
    ("0-d", lambda: np.zeros((), np.int32), True),
    ("Fortran order", lambda: fortran((3, 4), np.int32), False),
    ("Fortran order with one long axis", lambda: fortran((1, 4), np.int32), True),
    ("reversed", lambda: np.zeros(9, np.int32)[::-1], False),
    ("every second element", lambda: np.zeros(12, np.int32)[::2], False),
    ("every second column", lambda: np.zeros((3, 8), np.int32)[:, ::2], False),
    ("first row block (1, 4)", lambda: layout_base()[:1, :4], True),
    ("reversed axis of extent 1", lambda: layout_base()[:1][::-1], True),
    ("first column (5, 1)", lambda: layout_base()[:, :1], False),
    ("rows 1 to 3, whole width", lambda: layout_base()[1:4], True),
    ("rows 1 to 3, half width", lambda: layout_base()[1:4, :4], False),
    ("transposed", lambda: layout_base().T, False),
    ("broadcast (stride 0)", lambda: np.lib.stride_tricks.as_strided(
        np.zeros(1, np.int32), shape=(4,), strides=(0,), writeable=True), False),
    ("packed record field (stride 5)", packed_field, False),
    ("record field with a gap (stride 8)", spaced_field, False),
    ("read-only", lambda: read_only(np.zeros((3, 4), np.int32)), False),
    ("read-only buffer", lambda: np.frombuffer(bytes(16), np.int32), False),
    ("misaligned", lambda: np.zeros(4 * 6 + 1, np.uint8)[1:].view(np.int32), True),
    ("subclass", lambda: np.zeros((2, 3), np.int32).view(Sub), True),
]


@pytest.mark.parametrize("make_out,accepted", [c[1:] for c in LAYOUT_CASES],
                         ids=[c[0] for c in LAYOUT_CASES])
def test_output_layout_and_writeability(make_out, accepted):
    out = make_out()
    arr = (np.arange(out.size, dtype=np.float64) * 1.5 - 4).reshape(out.shape)
    original = out.copy()
    if accepted:
        assert into(arr, out) is None
        expected = _morlit.cast_array(arr, target_dtype="int32", rounding_mode="nearest-even")
        assert np.array_equal(np.asarray(out), expected)
    else:
        assert error_of(lambda: into(arr, out)) == (ValueError, NOT_ROW_MAJOR)
        assert np.array_equal(out, original)


@pytest.mark.parametrize("make_out", [
    lambda: np.zeros(0, np.int16),
    lambda: np.zeros((3, 0), np.int16),
    lambda: read_only(np.zeros((0, 4), np.int16)),
    lambda: fortran((3, 0, 2), np.int16),
    lambda: np.zeros((4, 6), np.int16)[::-2, :0],
    lambda: np.frombuffer(b"", np.int16),
], ids=["(0,)", "(3, 0)", "read-only", "Fortran", "reversed", "read-only buffer"])
def test_an_empty_output_gives_none_whatever_its_layout(make_out):
    out = make_out()
    arr = np.full(out.shape, np.nan)  # would fail to convert if anything were converted
    assert into(arr, out) is None


def test_zero_dimensional_arrays_convert_their_element():
    out = np.array(7, dtype=np.uint8)
    assert into(np.array(300.7), out, out_of_range_mode="clamp", rounding_mode="towards-zero") is None
    assert out.shape == () and int(out) == 255


def test_a_fault_in_the_output_check_writes_nothing_after_a_passing_input():
    arr = np.array([1.0, 2.0, 3.0])
    out = np.full(3, 7, np.int64)[::-1]
    assert error_of(lambda: into(arr, out)) == (ValueError, NOT_ROW_MAJOR)
    assert out.tolist() == [7, 7, 7]


@pytest.mark.skipif(NUMPY_MAJOR < 2, reason="NumPy before 2 has at most 32 axes")
def test_an_output_of_33_axes_is_filled():
    arr = np.full((1,) * 33, 2.5, dtype=np.float64)
    out = np.full((1,) * 33, 9, dtype=np.int16)
    before = sys.getrefcount(arr), sys.getrefcount(out)
    assert into(arr, out) is None
    assert out.reshape(-1).tolist() == [2]
    empty = (1,) * 32 + (0,)
    assert into(np.zeros(empty), np.zeros(empty, np.int16)) is None
    assert (sys.getrefcount(arr), sys.getrefcount(out)) == before


# Each call with its own fault; the counts of arr and out must not move.
REFCOUNT_CALLS = {
    "success": lambda a, o: into(a, o, out_of_range_mode="clamp"),
    "cast error": lambda a, o: into(a, o),
    "bad map": lambda a, o: into(a, o, scalar_map_entries=BAD_ENTRIES),
    "bad map entry": lambda a, o: into(a, o, scalar_map_entries={"x": 1}),
    "bad mode": lambda a, o: into(a, o, rounding_mode="sideways"),
    "out dtype": lambda a, o: into(a, swapped(o)),
    "out layout": lambda a, o: into(a[:2], o[::2]),
    "read-only out": lambda a, o: into(a, read_only(o.copy())),
    "shape": lambda a, o: into(a, o[:3]),
    "empty": lambda a, o: into(a[:0], o[:0]),
    "arr non-contiguous": lambda a, o: into(a[::2], o[:2]),
}


@pytest.mark.parametrize("name", REFCOUNT_CALLS)
def test_reference_counts_are_unchanged(name):
    arr = np.array([1.5, 300.0, -5.25, np.nan], dtype=np.float64)
    out = np.zeros(4, dtype=np.int8)
    before = (sys.getrefcount(arr), sys.getrefcount(out))
    for _ in range(3):
        try:
            REFCOUNT_CALLS[name](arr, out)
        except (TypeError, ValueError):
            pass
    assert (sys.getrefcount(arr), sys.getrefcount(out)) == before


def test_reference_counts_with_a_scalar_map_and_overlap():
    buffer = np.zeros(64, np.uint8)
    arr = buffer[:32].view(np.float64)
    out = buffer[4:20].view(np.int32)
    arr[:] = [1.0, 2.0, 3.0, 4.0]
    entries = {2.0: 7}
    counts = (sys.getrefcount(arr), sys.getrefcount(out), sys.getrefcount(entries))
    for _ in range(3):
        assert into(arr, out, scalar_map_entries=entries) is None
    assert (sys.getrefcount(arr), sys.getrefcount(out), sys.getrefcount(entries)) == counts


def test_output_resized_while_the_map_is_parsed():
    arr = np.arange(3, dtype=np.float64)
    out = np.zeros(3, dtype=np.int16)

    def grow():
        out.resize(6, refcheck=False)

    assert error_of(lambda: into(arr, out, scalar_map_entries=MutatingEntries(grow))) == (
        ValueError, "Shape mismatch: input shape [3] != output shape [6]")
    assert out.tolist() == [0] * 6


def test_input_resized_while_the_map_is_parsed():
    arr = np.arange(3, dtype=np.float64)
    out = np.full(3, -1, dtype=np.int16)

    def shrink():
        arr.resize(2, refcheck=False)

    assert error_of(lambda: into(arr, out, scalar_map_entries=MutatingEntries(shrink))) == (
        ValueError, "Shape mismatch: input shape [2] != output shape [3]")
    assert out.tolist() == [-1, -1, -1]


def test_both_resized_alike_while_the_map_is_parsed():
    arr = np.arange(3, dtype=np.float64)
    out = np.zeros(3, dtype=np.int16)

    def grow_both():
        arr.resize(5000, refcheck=False)  # moves the buffer; the old one is freed
        arr[:] = 2.75
        out.resize(5000, refcheck=False)

    assert into(arr, out, scalar_map_entries=MutatingEntries(grow_both)) is None
    assert (out == 3).all()


def test_output_retyped_or_restrided_while_the_map_is_parsed():
    arr = np.zeros((2, 2))
    out = np.zeros((2, 2), dtype=np.int32)

    def retype():
        out.dtype = np.uint32

    assert error_of(lambda: into(arr, out, scalar_map_entries=MutatingEntries(retype))) == (
        TypeError, WRONG_DESCRIPTOR)

    out = np.zeros((2, 2), dtype=np.int32)

    def restride():
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            out.strides = (4, 8)

    assert error_of(lambda: into(arr, out, scalar_map_entries=MutatingEntries(restride))) == (
        ValueError, NOT_ROW_MAJOR)

    out = np.zeros((2, 2), dtype=np.int32)

    def freeze():
        out.flags.writeable = False

    assert error_of(lambda: into(arr, out, scalar_map_entries=MutatingEntries(freeze))) == (
        ValueError, NOT_ROW_MAJOR)
