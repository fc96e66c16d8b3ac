"""Internal faults reach Python as `pyo3_runtime.PanicException` after a report on standard error;
a PanicException handed back by Python code resumes its fault; heap exhaustion is MemoryError."""

import ctypes
import importlib

import numpy as np
import pytest

from _morlit import cast_array
from conftest import under_sanitizer
from helpers import NEAREST, NUMPY_MAJOR


def hold_for_writing(array):
    """Registers an exclusive borrow of the array through the shared registry, as another
    extension writing into it would; returns the release."""
    cast_array(np.zeros(1), target_dtype="int8", **NEAREST)
    multiarray = importlib.import_module("numpy._core.multiarray" if NUMPY_MAJOR >= 2 else "numpy.core.multiarray")
    get_pointer = ctypes.pythonapi.PyCapsule_GetPointer
    get_pointer.argtypes = [ctypes.py_object, ctypes.c_char_p]
    get_pointer.restype = ctypes.c_void_p
    words = (ctypes.c_uint64 * 6).from_address(
        get_pointer(multiarray._RUST_NUMPY_BORROW_CHECKING_API, b"_RUST_NUMPY_BORROW_CHECKING_API"))
    acquire_mut = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.py_object)(words[3])
    release_mut = ctypes.PYFUNCTYPE(None, ctypes.c_void_p, ctypes.py_object)(words[5])
    assert acquire_mut(words[1], array) == 0
    return lambda: release_mut(words[1], array)


def caught_fault(call):
    with pytest.raises(BaseException) as caught:
        call()
    return caught.value


ALREADY_BORROWED = "called `Result::unwrap()` on an `Err` value: AlreadyBorrowed"


def test_the_internal_fault_exception(capfd):
    arr = np.arange(4.0)
    release = hold_for_writing(arr)
    try:
        first = caught_fault(lambda: cast_array(arr, target_dtype="int8", **NEAREST))
        report = capfd.readouterr().err
        second = caught_fault(lambda: cast_array(arr, target_dtype="uint8", **NEAREST))
    finally:
        release()
    panic = type(first)
    assert panic is type(second)
    assert (panic.__module__, panic.__qualname__) == ("pyo3_runtime", "PanicException")
    assert panic.__bases__ == (BaseException,) and not isinstance(first, Exception)
    assert first.args == (ALREADY_BORROWED,) and str(first) == ALREADY_BORROWED
    assert first.__cause__ is None and first.__context__ is None
    assert panic.__doc__.startswith("\n") and panic.__doc__.endswith("\n") and len(panic.__doc__) == 235
    assert "internal fault" in report and ALREADY_BORROWED in report


def test_a_panic_exception_handed_back_resumes_its_fault(capfd):
    arr = np.arange(3.0)
    release = hold_for_writing(arr)
    try:
        original = caught_fault(lambda: cast_array(arr, target_dtype="int8", **NEAREST))
    finally:
        release()
    capfd.readouterr()

    class Rethrowing(np.ndarray):
        @property
        def dtype(self):
            raise original

    victim = np.arange(3.0).view(Rethrowing)
    resumed = caught_fault(lambda: cast_array(victim, target_dtype="int8", **NEAREST))
    err = capfd.readouterr().err
    assert type(resumed) is type(original) and resumed is not original
    assert resumed.args == original.args
    assert "--- PyO3 is resuming a panic after fetching a PanicException from Python. ---\n" in err
    assert "Python stack trace below:\n" in err
    assert "Traceback" in err and ALREADY_BORROWED in err


LIMITED_MEMORY = """
import resource, itertools, numpy as np, _morlit
def vm_size():
    for line in open("/proc/self/status"):
        if line.startswith("VmSize:"):
            return int(line.split()[1]) * 1024
soft, hard = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (vm_size() + HEADROOM, hard))
try:
    CALL
except BaseException as error:
    print(type(error).__name__, error.args)
"""


@pytest.mark.skipif(under_sanitizer(), reason="the sanitizers reserve address space beyond any limit")
def test_heap_exhaustion_in_the_module_is_memory_error(python_process):
    call = ("_morlit.cast_array(np.zeros(3, np.int64), target_dtype='int64', rounding_mode='nearest-even', "
            "scalar_map_entries=((7, 7) for _ in itertools.count()))")
    process = python_process(LIMITED_MEMORY.replace("HEADROOM", str(64 << 20)).replace("CALL", call))
    assert process.returncode == 0, process.stderr
    assert process.stdout.strip() == "MemoryError ()"


@pytest.mark.skipif(under_sanitizer(), reason="the sanitizers reserve address space beyond any limit")
def test_a_failed_numpy_allocation_is_an_internal_fault(python_process):
    call = ("_morlit.cast_array(np.zeros(40_000_000, np.int8), target_dtype='float64', "
            "rounding_mode='nearest-even')")
    process = python_process(LIMITED_MEMORY.replace("HEADROOM", str(128 << 20)).replace("CALL", call))
    assert process.returncode == 0, process.stderr
    assert process.stdout.strip() == "PanicException ('Python API call failed',)"
    assert "MemoryError" in process.stderr and "Python API call failed" in process.stderr
