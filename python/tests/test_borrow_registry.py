"""The borrow registry shared with other native extensions, driven through its capsule table with
ctypes as another extension would drive it."""

import sys

import numpy as np
import pytest

from _morlit import cast_array, cast_array_into
from borrow_table import CAPSULE_NAME, Registry, multiarray
from helpers import NEAREST

@pytest.fixture
def registry():
    return Registry()


def panic_of(call):
    with pytest.raises(BaseException) as caught:
        call()
    assert type(caught.value).__qualname__ == "PanicException"
    return caught.value


def test_capsule_layout(registry):
    assert type(registry.capsule).__name__ == "PyCapsule"
    assert registry.words[0] == 1
    assert all(registry.words[i] != 0 for i in range(1, 6))
    cast_array(np.zeros(3), target_dtype="int8", **NEAREST)
    assert getattr(multiarray(), CAPSULE_NAME) is registry.capsule


def test_the_input_is_borrowed_shared_for_the_call_only(registry):
    arr = np.arange(5, dtype=np.float64)
    seen = []

    class Probe:
        def __iter__(self):
            seen.append(registry.acquire_mut(arr))  # we hold it shared: no writer may come in
            seen.append(registry.acquire(arr))  # but another reader may
            registry.release(arr)
            return iter(())

    cast_array(arr, target_dtype="int8", scalar_map_entries=Probe(), **NEAREST)
    assert seen == [-1, 0]
    assert registry.acquire_mut(arr) == 0  # nothing of the call is left registered
    registry.release_mut(arr)


class Retyping:
    """Scalar-map entries whose iteration changes the input's layout during the call."""

    def __init__(self, arr, dtype):
        self.arr, self.dtype = arr, dtype

    def __iter__(self):
        self.arr.dtype = self.dtype
        return iter(())


@pytest.mark.parametrize("function", ["cast_array", "cast_array_into"])
def test_a_layout_changed_during_the_call_leaves_nothing_registered(registry, function):
    arr = np.arange(8, dtype=np.int32)
    call = {"cast_array": lambda: cast_array(arr, target_dtype="int64", scalar_map_entries=Retyping(arr, np.int16),
                                             **NEAREST),
            "cast_array_into": lambda: cast_array_into(arr, np.zeros(8, np.int64), scalar_map_entries=Retyping(
                arr, np.int16), **NEAREST)}[function]
    with pytest.raises((TypeError, ValueError)):  # the retyped input no longer passes its checks
        call()
    assert arr.dtype == np.int16
    assert registry.acquire_mut(arr) == 0  # the layout it has now is free
    registry.release_mut(arr)
    arr.dtype = np.int32
    assert registry.acquire_mut(arr) == 0  # and so is the layout that was borrowed
    registry.release_mut(arr)


def test_an_input_held_by_a_writer_is_an_internal_fault(registry):
    arr = np.arange(6, dtype=np.int32)
    view = arr[1:4]
    assert registry.acquire_mut(view) == 0
    before = sys.getrefcount(arr)
    error = panic_of(lambda: cast_array(arr, target_dtype="int8", **NEAREST))
    assert error.args == ("called `Result::unwrap()` on an `Err` value: AlreadyBorrowed",)
    assert sys.getrefcount(arr) == before
    assert cast_array(arr[4:], target_dtype="int8", **NEAREST).tolist() == [4, 5]  # no overlap
    registry.release_mut(view)
    assert cast_array(arr, target_dtype="int8", **NEAREST).tolist() == [0, 1, 2, 3, 4, 5]


@pytest.mark.parametrize("held_as", ["writer", "reader"])
def test_an_out_held_by_another_extension_is_written_without_asking(registry, held_as):
    # Only `arr` is registered: `out` is the caller's, and the registry is neither asked nor
    # changed for it.
    arr = np.array([1.5, 2.5, -3.5])
    out = np.full(3, 99, dtype=np.int16)
    acquire, release = ((registry.acquire_mut, registry.release_mut) if held_as == "writer"
                        else (registry.acquire, registry.release))
    assert acquire(out) == 0
    assert cast_array_into(arr, out, **NEAREST) is None
    assert out.tolist() == [2, 2, -4]
    assert registry.acquire_mut(out) == -1  # still held by the other extension
    release(out)
    assert registry.acquire_mut(out) == 0
    registry.release_mut(out)
    assert registry.acquire_mut(arr) == 0  # and the input was released after the call
    registry.release_mut(arr)


def test_shared_borrows_are_counted(registry):
    arr = np.zeros(4)
    assert registry.acquire(arr) == 0 and registry.acquire(arr) == 0
    assert registry.acquire_mut(arr) == -1
    registry.release(arr)
    assert registry.acquire_mut(arr) == -1
    registry.release(arr)
    assert registry.acquire_mut(arr) == 0
    assert registry.acquire(arr) == -1 and registry.acquire_mut(arr) == -1
    registry.release_mut(arr)


def test_regions_of_one_base(registry):
    arr = np.zeros(10)
    even, odd = arr[::2], arr[1::2]
    assert registry.acquire_mut(even) == 0
    assert registry.acquire_mut(odd) == 0  # interleaved, but never the same element
    assert registry.acquire(arr[4:6]) == -1  # overlaps both
    assert registry.acquire(np.zeros(10)) == 0  # another base
    registry.release_mut(even)
    registry.release_mut(odd)

    assert registry.acquire_mut(arr[0:4]) == 0
    assert registry.acquire(arr[2:6]) == -1
    assert registry.acquire(arr[4:8]) == 0
    registry.release(arr[4:8])
    registry.release_mut(arr[0:4])


def test_empty_regions_conflict_with_nothing(registry):
    arr = np.zeros(4)
    assert registry.acquire_mut(arr) == 0
    zero_d = arr[1:2].reshape(())
    empty = arr[2:2]
    assert registry.acquire_mut(zero_d) == 0 and registry.acquire(empty) == 0
    for view, release in ((zero_d, registry.release_mut), (empty, registry.release), (arr, registry.release_mut)):
        release(view)
    assert registry.acquire_mut(arr) == 0
    registry.release_mut(arr)


def test_arrays_over_one_buffer_object_share_a_base(registry):
    buffer = bytearray(64)
    a = np.ndarray(shape=(4,), dtype=np.float64, buffer=buffer)
    b = np.ndarray(shape=(4,), dtype=np.float64, buffer=buffer, offset=16)
    c = np.ndarray(shape=(2,), dtype=np.float64, buffer=buffer, offset=48)
    assert a.base is buffer and b.base is buffer
    assert registry.acquire_mut(a) == 0
    assert registry.acquire_mut(b) == -1
    assert registry.acquire_mut(c) == 0
    registry.release_mut(a)
    registry.release_mut(c)


def test_stride_zero_regions(registry):
    # Every stride 0: the gcd of the strides is 0, which divides only a distance of 0.
    buffer = bytearray(32)
    a = np.ndarray(shape=(3,), dtype=np.float64, buffer=buffer, offset=0, strides=(0,))
    b = np.ndarray(shape=(3,), dtype=np.float64, buffer=buffer, offset=4, strides=(0,))
    same = np.ndarray(shape=(5,), dtype=np.float64, buffer=buffer, offset=0, strides=(0,))
    assert registry.acquire_mut(a) == 0
    assert registry.acquire_mut(b) == 0
    assert registry.acquire_mut(same) == -1
    registry.release_mut(a)
    registry.release_mut(b)


def test_read_only_arrays_cannot_be_borrowed_for_writing(registry):
    arr = np.zeros(3)
    arr.flags.writeable = False
    assert registry.acquire_mut(arr) == -2
    assert registry.acquire(arr) == 0
    registry.release(arr)


def test_releasing_what_is_not_registered_changes_nothing(registry):
    arr = np.zeros(8)
    held = arr[0:4]
    assert registry.acquire_mut(held) == 0
    registry.release(arr[4:8])  # same base, another key
    registry.release_mut(arr[1:3])
    registry.release(np.zeros(2))  # a base not registered at all
    registry.release(held)  # a shared release does not end a writer's borrow
    assert registry.acquire(held) == -1 and registry.acquire(arr[2:3]) == -1
    registry.release_mut(held)
    assert registry.acquire_mut(arr) == 0
    registry.release_mut(arr)


INSTALL_PYTHON_REGISTRY = """
import ctypes, importlib, numpy as np, _morlit
major = int(np.__version__.split(".")[0])
multiarray = importlib.import_module("numpy._core.multiarray" if major >= 2 else "numpy.core.multiarray")
ACQUIRE = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.py_object)
RELEASE = ctypes.PYFUNCTYPE(None, ctypes.c_void_p, ctypes.py_object)
calls = []
def acquire(flags, array):
    calls.append(("acquire", flags, array.tolist()))
    return ACQUIRE_RESULT
def release(flags, array):
    calls.append(("release", flags, array.tolist()))
functions = [ACQUIRE(acquire), ACQUIRE(lambda f, a: 0), RELEASE(release), RELEASE(lambda f, a: None)]
table = (ctypes.c_uint64 * 6)(VERSION, 1234, *[ctypes.cast(f, ctypes.c_void_p).value for f in functions])
name = ctypes.c_char_p(b"_RUST_NUMPY_BORROW_CHECKING_API")  # lives as long as the capsule
other_name = ctypes.c_char_p(b"another.table")
new_capsule = ctypes.pythonapi.PyCapsule_New
new_capsule.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
new_capsule.restype = ctypes.py_object
setattr(multiarray, "_RUST_NUMPY_BORROW_CHECKING_API", ATTRIBUTE)
for attempt in range(2):
    try:
        result = _morlit.cast_array(np.array([1.5, 2.5]), target_dtype="int8", rounding_mode="nearest-even")
        print(result.tolist(), calls)
    except BaseException as error:
        print(type(error).__name__ + ": " + error.args[0])
    calls.clear()
"""


def run_with_registry(python_process, version=1, acquire_result=0, attribute="CAPSULE"):
    capsule = "new_capsule(ctypes.addressof(table), name, None)"
    code = (INSTALL_PYTHON_REGISTRY.replace("VERSION", str(version))
            .replace("ACQUIRE_RESULT", str(acquire_result))
            .replace("ATTRIBUTE", capsule if attribute == "CAPSULE" else attribute))
    process = python_process(code)
    assert process.returncode == 0, process.stderr
    return process.stdout.splitlines()


RECORDING_REGISTRY = """
import ctypes, importlib, numpy as np, _morlit
major = int(np.__version__.split(".")[0])
multiarray = importlib.import_module("numpy._core.multiarray" if major >= 2 else "numpy.core.multiarray")
ACQUIRE = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.py_object)
RELEASE = ctypes.PYFUNCTYPE(None, ctypes.c_void_p, ctypes.py_object)
calls = []
def layout(array):
    return (array.__array_interface__["data"][0], array.shape, array.strides, array.dtype.str)
def acquire(flags, array):
    calls.append(("acquire", layout(array)))
    return 0
def release(flags, array):
    calls.append(("release", layout(array)))
functions = [ACQUIRE(acquire), ACQUIRE(lambda f, a: 0), RELEASE(release), RELEASE(lambda f, a: None)]
table = (ctypes.c_uint64 * 6)(1, 1234, *[ctypes.cast(f, ctypes.c_void_p).value for f in functions])
new_capsule = ctypes.pythonapi.PyCapsule_New
new_capsule.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
new_capsule.restype = ctypes.py_object
name = ctypes.c_char_p(b"_RUST_NUMPY_BORROW_CHECKING_API")
multiarray._RUST_NUMPY_BORROW_CHECKING_API = new_capsule(ctypes.addressof(table), name, None)
class Retyping:
    def __iter__(self):
        arr.dtype = np.int16
        return iter(())
arr = np.arange(8, dtype=np.int32)
before = layout(arr)
try:
    _morlit.cast_array(arr, target_dtype="int64", rounding_mode="nearest-even", scalar_map_entries=Retyping())
except TypeError:
    pass
assert [kind for kind, _ in calls] == ["acquire", "release"], calls
assert calls[0][1] == before and calls[1][1] == before, (before, calls)
print("ok")
"""


def test_another_registry_is_released_with_the_layout_it_registered(python_process):
    process = python_process(RECORDING_REGISTRY)
    assert process.returncode == 0, process.stderr
    assert process.stdout.split() == ["ok"]


def test_an_existing_registry_is_used(python_process):
    lines = run_with_registry(python_process, version=7)
    assert lines == ["[2, 2] [('acquire', 1234, [1.5, 2.5]), ('release', 1234, [1.5, 2.5])]"] * 2


def test_a_registry_of_version_0_is_refused(python_process):
    lines = run_with_registry(python_process, version=0)
    message = ("Interal borrow checking API error: PyErr { type: <class 'TypeError'>, value: "
               "TypeError('Version 0 of borrow checking API is not supported by this version of "
               "rust-numpy'), traceback: None }")
    assert lines == ["PanicException: " + message] * 2


def test_a_registry_attribute_that_is_not_a_capsule_is_refused(python_process):
    lines = run_with_registry(python_process, attribute="'not a capsule'")
    assert len(lines) == 2
    assert lines == ["PanicException: Interal borrow checking API error: PyErr { type: <class 'TypeError'>, "
                     "value: TypeError(\"'str' object cannot be converted to 'PyCapsule'\"), "
                     "traceback: None }"] * 2


@pytest.mark.parametrize("attribute", [
    "new_capsule(ctypes.addressof(table), other_name, None)",  # a working table, misnamed
    "multiarray._ARRAY_API",  # NumPy's own table: unnamed, and no registry at all
], ids=["misnamed-table", "numpy-array-api"])
def test_a_capsule_of_another_name_is_never_read(python_process, attribute):
    lines = run_with_registry(python_process, attribute=attribute)
    # Neither read (its acquire would have been called, or its words run as code) nor replaced by
    # a registry of the module's own (the second call would then succeed).
    assert lines == ["PanicException: Interal borrow checking API error: PyErr { type: <class 'ValueError'>, "
                     "value: ValueError('PyCapsule_GetPointer called with incorrect name'), "
                     "traceback: None }"] * 2


def test_an_unknown_acquire_result_is_an_internal_fault(python_process):
    lines = run_with_registry(python_process, acquire_result=7)
    assert lines == ["PanicException: Unexpected return code 7 from borrow checking API"] * 2
