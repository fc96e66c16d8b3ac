"""Internal faults reach Python as `pyo3_runtime.PanicException` after a report on standard error;
a PanicException handed back by Python code resumes its fault; a fault raised with the stack all but
spent still reaches the caller; memory exhaustion, in the module or in NumPy, is MemoryError."""


import concurrent.futures
import os
import pathlib
import platform
import shutil
import subprocess

import numpy as np
import pytest

from _morlit import cast_array
from borrow_table import Registry
from conftest import under_sanitizer
from helpers import NEAREST


def hold_for_writing(array):
    """Registers an exclusive borrow of the array, as another extension writing into it would;
    returns the release."""
    registry = Registry()
    assert registry.acquire_mut(array) == 0
    return lambda: registry.release_mut(array)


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
from exhausted_memory import limited
with limited(resource.RLIMIT_AS, HEADROOM):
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


# Arrays made before the limit (zero pages NumPy never touches), then one call whose own buffer
# cannot fit: the output array of cast_array, or the copy of an input that overlaps `out` in a way
# the in-place conversion cannot handle.
OUT_OF_MEMORY_CALLS = {
    "cast_array": ("arr = np.zeros(40_000_000, np.int8)",
                   "_morlit.cast_array(arr, target_dtype='float64', rounding_mode='nearest-even')"),
    "cast_array_into": ("buffer = np.zeros(80_000_000, np.uint8)\n"
                        "arr, out = buffer[:40_000_000].view(np.int8), buffer.view(np.int16)",
                        "_morlit.cast_array_into(arr, out, rounding_mode='nearest-even')"),
}

OUT_OF_MEMORY = """
import resource, numpy as np, _morlit
from borrow_table import Registry
from exhausted_memory import limited
registry = Registry()
ARRAYS
with limited(resource.RLIMIT_AS, 32 << 20):
    try:
        CALL
    except Exception as error:
        caught = error
print(isinstance(caught, MemoryError), caught.__cause__, caught.__context__)
# Nothing of the call stays registered: another extension may now take the input for writing.
print(registry.acquire_mut(arr))
registry.release_mut(arr)
print(_morlit.cast_array(np.array([1.5, 2.5]), target_dtype="int8", rounding_mode="nearest-even").tolist())
"""


@pytest.mark.skipif(under_sanitizer(), reason="the sanitizers reserve address space beyond any limit")
@pytest.mark.parametrize("function", OUT_OF_MEMORY_CALLS)
def test_a_buffer_that_does_not_fit_is_a_silent_memory_error(python_process, function):
    arrays, call = OUT_OF_MEMORY_CALLS[function]
    process = python_process(OUT_OF_MEMORY.replace("ARRAYS", arrays).replace("CALL", call))
    assert process.returncode == 0, process.stderr
    assert process.stdout.splitlines() == ["True None None", "0", "[2, 2]"]
    assert process.stderr == ""


# Finds the deepest nesting of C calls (comparisons of nested lists) at which a call of cast_array
# still runs, by the same call with arguments that succeed, then makes there the call that faults.
# The fault is raised with the C stack (before CPython 3.12, the recursion limit) all but spent.
AT_THE_STACK_LIMIT = """
import numpy as np, _morlit
from borrow_table import Registry
free = np.arange(4, dtype=np.int64)
held = np.arange(4, dtype=np.int64)
_morlit.cast_array(free, target_dtype="int8", rounding_mode="nearest-even", scalar_map_entries={1: 1})
assert Registry().acquire_mut(held) == 0
class Key:
    def __index__(self):
        return 1

arr, entries = free, None
caught = None
class Bottom:
    def __eq__(self, other):
        global caught
        try:
            _morlit.cast_array(arr, target_dtype="int8", rounding_mode="nearest-even", scalar_map_entries=entries)
        except BaseException as error:
            caught = error  # no call: none could be made here
        return True

def call_at(depth):
    global caught
    caught = None
    left, right = Bottom(), None
    for _ in range(depth):
        left, right = [left], [right]
    try:
        left == right
    except RecursionError:
        return False
    return caught

low, high = 0, 1
while call_at(high) is None:
    low, high = high, high * 2
while high - low > 1:
    middle = (low + high) // 2
    low, high = (middle, high) if call_at(middle) is None else (low, middle)
arr, entries = FAULTING
fault = call_at(low)
print(type(fault).__module__, type(fault).__name__, fault.args)
print(_morlit.cast_array(np.array([1.5, 2.5]), target_dtype="int8", rounding_mode="nearest-even").tolist())
"""

UNREPRESENTABLE = "PyErr { type: <unrepresentable object>, value: <unrepresentable object>, traceback: None }"


@pytest.mark.parametrize("faulting, text", [
    # Held by a writer: the fault itself needs no stack.
    ("held, None", ALREADY_BORROWED),
    # A key whose conversion fails for want of stack, and whose repr and str fail as well.
    ("free, [(Key(), 1)]", "called `Result::unwrap()` on an `Err` value: " + UNREPRESENTABLE),
], ids=["held-input", "unprintable-key"])
def test_a_fault_at_the_end_of_the_stack_reaches_the_caller(python_process, faulting, text):
    process = python_process(AT_THE_STACK_LIMIT.replace("FAULTING", faulting))
    assert process.returncode == 0, process.stderr
    assert process.stdout.splitlines() == [f"pyo3_runtime PanicException {(text,)!r}", "[2, 2]"]
    assert process.stderr.count("hit an internal fault") == 1 and text in process.stderr


# Heap exhaustion met by a thread's first throw. The C++ runtime's per-thread exception state is
# allocated on first use in each thread; had the module's first throw in a thread needed it with
# the heap full, the process would end. The heap is filled through libc's malloc down to single
# bytes, so that not even the smallest allocation is left to be had.
FILLED_HEAP = """
import resource, threading, numpy as np, _morlit
from borrow_table import Registry
from exhausted_memory import FilledHeap, limited
# Made before the limit, and kept: its records are memory the filled heap would get back.
fill_heap = FilledHeap().fill
class FillingKey:
    def __index__(self):
        fill_heap()
        return 7
outcome = []
def run(call):
    with limited(resource.RLIMIT_AS, 32 << 20):
        try:
            outcome.append(call())
        except BaseException as error:
            outcome.append(type(error).__name__)
def map_growth():
    # The key fills the heap; the map's next growth fails.
    entries = [(FillingKey(), 1)] + [(1, 1)] * 5000
    return _morlit.cast_array(np.arange(3), target_dtype="int64", rounding_mode="nearest-even",
                              scalar_map_entries=entries)
def filled_before_the_call():
    fill_heap()
    return _morlit.cast_array(np.arange(3), target_dtype="int64", rounding_mode="nearest-even",
                              scalar_map_entries={1: 1})
SETUP
in_thread = threading.Thread(target=run, args=(CALL,))
THREAD
print(outcome)
print(_morlit.cast_array(np.array([1.5, 2.5]), target_dtype="int8", rounding_mode="nearest-even").tolist())
"""

NEW_THREAD = "in_thread.start(); in_thread.join()"


@pytest.mark.skipif(under_sanitizer(), reason="the sanitizers reserve address space beyond any limit")
@pytest.mark.parametrize("setup, call, thread, outcomes", [
    ("", "map_growth", NEW_THREAD, ["'MemoryError'"]),
    ("", "map_growth", "run(map_growth)", ["'MemoryError'"]),
    # The thread's first call finds the heap full before anything of it ran.
    ("", "filled_before_the_call", NEW_THREAD, ["'MemoryError'"]),
    # Another extension takes a new borrow, which needs memory, from a thread new to the module,
    # with the heap full: refused, or registered where the memory for it was found.
    ("registry = Registry(); arr = np.zeros(4)",
     "lambda: (fill_heap(), registry.acquire_mut(arr))[1]", NEW_THREAD, ["0", "-3"]),
], ids=["new-thread", "main-thread", "full-at-entry", "registry-in-new-thread"])
def test_heap_exhaustion_at_a_threads_first_throw_is_memory_error(python_process, setup, call,
                                                                  thread, outcomes):
    script = FILLED_HEAP.replace("SETUP", setup).replace("CALL", call).replace("THREAD", thread)
    process = python_process(script)
    assert process.returncode == 0, process.stderr
    lines = process.stdout.splitlines()
    assert lines[0] in [f"[{outcome}]" for outcome in outcomes] and lines[1:] == ["[2, 2]"], lines


# A thread's first call with little memory left, in each state glibc's allocator can be left in:
# with its per-thread cache or without it (a freed block then goes back to the arena of the thread
# that took it), the heap bounded by address space or by data size, and after the heap was filled
# K bytes left: freed to the allocator (the fill's last, smallest blocks) or given to the system
# (the limit raised by K). The module has already run in the main thread and in another thread,
# which stays alive and keeps its arena.
FIRST_CALL_WITH_LITTLE_LEFT = """
import resource, threading, numpy as np, _morlit
from exhausted_memory import FilledHeap, in_a_new_thread, limited
arr = np.arange(3.0)
def first_call():
    return _morlit.cast_array(arr, target_dtype="int8", rounding_mode="nearest-even")
first_call()
warmed, done = threading.Event(), threading.Event()
def other_thread():
    first_call()
    warmed.set()
    done.wait()
other = threading.Thread(target=other_thread)
other.start()
warmed.wait()
heap = FilledHeap()
def call_with_little_left():
    with limited(resource.LIMIT, 32 << 20) as give_to_system:
        try:
            heap.fill()
            if "GIVEN_TO" == "allocator":
                heap.give_back(LEFT)
            else:
                give_to_system(LEFT)
            return first_call()
        finally:
            heap.release()
print(in_a_new_thread(call_with_little_left))
done.set()
other.join()
"""

# From nothing, through the sizes the first throw and the preparation for it take (a few hundred
# bytes, and about 70 KiB), to enough for the call: given to the system, that is a whole new piece
# of heap (glibc takes at least 1 MiB when it cannot extend the old one).
BYTES_LEFT = [0, 64, 256, 1 << 10, 2 << 10, *range(4 << 10, 128 << 10, 4 << 10),
              *range(128 << 10, 512 << 10, 64 << 10), *range(512 << 10, 2 << 20, 256 << 10)]


@pytest.mark.skipif(under_sanitizer(), reason="the sanitizers reserve address space beyond any limit")
@pytest.mark.parametrize("given_to", ["allocator", "system"])
@pytest.mark.parametrize("limit", ["RLIMIT_AS", "RLIMIT_DATA"])
@pytest.mark.parametrize("thread_cache", ["on", "off"])
def test_a_threads_first_call_with_little_memory_left_is_memory_error_or_its_result(
        python_process, thread_cache, limit, given_to):
    extra_env = {"GLIBC_TUNABLES": "glibc.malloc.tcache_count=0"} if thread_cache == "off" else {}
    script = FIRST_CALL_WITH_LITTLE_LEFT.replace("LIMIT", limit).replace("GIVEN_TO", given_to)

    def child(left):
        return python_process(script.replace("LEFT", str(left)), extra_env=extra_env)

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        processes = list(pool.map(child, BYTES_LEFT))
    outcomes = {}
    for left, process in zip(BYTES_LEFT, processes):
        assert process.returncode == 0, (left, process.stderr)
        outcomes[left] = process.stdout.strip()
    assert set(outcomes.values()) <= {"MemoryError", "[0, 1, 2]"}, outcomes
    # The sweep reaches enough for the call.
    assert outcomes[BYTES_LEFT[-1]] == "[0, 1, 2]", outcomes


@pytest.fixture(scope="module")
def refusing_allocator(tmp_path_factory):
    """failing_allocator.c built as a library to preload."""
    compiler = shutil.which("cc")
    if compiler is None or platform.libc_ver()[0] != "glibc":
        pytest.skip("the test allocator needs a C compiler and glibc")
    library = tmp_path_factory.mktemp("allocator") / "libfailing_allocator.so"
    source = pathlib.Path(__file__).with_name("failing_allocator.c")
    subprocess.run([compiler, "-O2", "-shared", "-fPIC", "-o", str(library), str(source)], check=True)
    return library


# An allocator that refuses a thread's allocations from the N-th on, whatever memory it has. Where N
# falls within what a thread's first call takes to prepare for its first throw, the call must fail as
# MemoryError. How many that is, the allocator counts in a first thread with nothing refused: what it
# granted before the thread first freed a block. Then every such N is tried, each in a new thread.
FIRST_CALL_REFUSED = """
import ctypes, numpy as np, _morlit
from exhausted_memory import in_a_new_thread
allocator = ctypes.CDLL("LIBRARY")
allocator.failing_allocator_arm.argtypes = [ctypes.c_ulong]
allocator.failing_allocator_arm.restype = None
allocator.failing_allocator_disarm.restype = None
allocator.failing_allocator_granted_before_first_free.restype = ctypes.c_ulong
arr = np.arange(3.0)
_morlit.cast_array(arr, target_dtype="int8", rounding_mode="nearest-even")
def refused_from(grants):
    def call():
        allocator.failing_allocator_arm(grants)
        try:
            return _morlit.cast_array(arr, target_dtype="int8", rounding_mode="nearest-even")
        finally:
            allocator.failing_allocator_disarm()
    return in_a_new_thread(call)
print(refused_from(1 << 40))
preparing = allocator.failing_allocator_granted_before_first_free()
print(preparing)
# The first two allocations of a thread's first throw once ended the process: they are tried
# whatever the count.
print(set(refused_from(grants) for grants in range(max(preparing, 3))))
"""


@pytest.mark.skipif(under_sanitizer(), reason="the sanitizers preload their own allocator")
def test_an_allocator_refusing_a_threads_first_call_gives_memory_error(python_process,
                                                                       refusing_allocator):
    process = python_process(FIRST_CALL_REFUSED.replace("LIBRARY", str(refusing_allocator)),
                             extra_env={"LD_PRELOAD": str(refusing_allocator)})
    assert process.returncode == 0, process.stderr
    result, preparing, refused = process.stdout.splitlines()
    assert result == "[0, 1, 2]" and int(preparing) > 0
    assert refused == "{'MemoryError'}"
