"""What `import _morlit` gives: the module object and its attributes, the two functions, a second
import, an import from another interpreter, and NumPy loaded only by the first call."""

import ctypes
import importlib
import re
import shutil
import subprocess
import sys

import pytest

import _morlit

CAST_ARRAY_DOC_BODY = """Cast a numpy array to a new dtype, allocating a new output array.

# Arguments

* `arr` - Input numpy array
* `target_dtype` - Target dtype string (e.g. "uint8", "float32")
* `rounding_mode` - Rounding mode string (e.g. "nearest-even")
* `out_of_range_mode` - Optional out-of-range handling ("clamp" or "wrap")
* `scalar_map_entries` - Optional list of [source, target] pairs

# Returns

A new numpy array with the target dtype.

# Errors

Returns `PyValueError` for invalid rounding/out-of-range modes or
conversion errors. Returns `PyTypeError` for unsupported dtypes."""

CAST_ARRAY_INTO_DOC_BODY = """Cast a numpy array into a pre-allocated output array.

# Arguments

* `arr` - Input numpy array
* `out` - Pre-allocated output numpy array (must match input shape)
* `rounding_mode` - Rounding mode string (e.g. "nearest-even")
* `out_of_range_mode` - Optional out-of-range handling ("clamp" or "wrap")
* `scalar_map_entries` - Optional list of [source, target] pairs

# Returns

None on success.

# Errors

Returns `PyValueError` for shape mismatch, invalid modes, or conversion
errors. Returns `PyTypeError` for unsupported dtypes."""


def test_module_attributes():
    assert _morlit.__all__ == ["cast_array", "cast_array_into"]
    assert _morlit.__doc__ == ""
    assert _morlit.__name__ == "_morlit"
    public = sorted(name for name in vars(_morlit) if not name.startswith("__"))
    assert public == ["cast_array", "cast_array_into"]


@pytest.mark.parametrize("name,signature,body", [
    ("cast_array", "(arr, *, target_dtype, rounding_mode, out_of_range_mode=None, scalar_map_entries=None)",
     CAST_ARRAY_DOC_BODY),
    ("cast_array_into", "(arr, out, *, rounding_mode, out_of_range_mode=None, scalar_map_entries=None)",
     CAST_ARRAY_INTO_DOC_BODY),
])
def test_functions(name, signature, body):
    function = getattr(_morlit, name)
    assert type(function).__name__ == "builtin_function_or_method"
    assert function.__name__ == name
    assert function.__module__ == "_morlit"
    assert function.__self__ is _morlit
    assert function.__text_signature__ == signature
    assert function.__doc__ == body
    # The full docstring, as the module holds it: signature line, "--", empty line, body.
    assert len(name + signature + "\n--\n\n" + body) == {"cast_array": 671, "cast_array_into": 629}[name]


def test_second_import_gives_the_same_module():
    first = _morlit
    del sys.modules["_morlit"]
    try:
        again = importlib.import_module("_morlit")
    finally:
        sys.modules["_morlit"] = first
    assert again is first
    assert importlib.import_module("_morlit") is first


def test_the_init_function_hands_back_the_module():
    init = ctypes.PyDLL(_morlit.__file__).PyInit__morlit
    init.restype = ctypes.py_object
    before = sys.getrefcount(_morlit)
    again = init()
    assert again is _morlit
    assert sys.getrefcount(_morlit) == before + 1


def test_the_init_function_is_the_only_symbol_exported():
    """The engine is linked in: none of its functions may be seen by, or interpose with, another
    library loaded into the process. Instances of the C++ runtime's own templates (namespace std,
    default visibility by its headers; unique symbols, "u") may be exported as every C++ library
    exports them."""
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("needs nm to read the module's dynamic symbol table")
    listing = subprocess.run([nm, "-D", "--defined-only", _morlit.__file__], capture_output=True,
                             text=True, check=True).stdout
    exported = [fields[2] for fields in map(str.split, listing.splitlines())
                if len(fields) == 3 and fields[1] != "u"]
    assert exported  # the listing was read
    assert [name for name in exported
            if not re.match(r"_Z(GV|TV|TI|TS)?N?K?St", name)] == ["PyInit__morlit"]


def test_import_does_not_import_numpy_and_the_first_call_does(python_process):
    process = python_process("""
        import sys, _morlit
        print("numpy" in sys.modules)
        try:
            _morlit.cast_array(0, target_dtype="int8", rounding_mode="nearest-even")
        except TypeError as error:
            print(error)
        print("numpy" in sys.modules)
    """)
    assert process.returncode == 0, process.stderr
    assert process.stdout.splitlines() == [
        "False", "argument 'arr': 'int' object cannot be converted to 'PyUntypedArray'", "True"]


def test_without_numpy_the_first_call_is_an_internal_fault_and_the_next_retries(python_process):
    process = python_process("""
        import sys
        sys.modules["numpy"] = None  # makes `import numpy` fail
        import _morlit
        for attempt in range(2):
            try:
                _morlit.cast_array([1], target_dtype="int8", rounding_mode="nearest-even")
            except BaseException as error:
                print(type(error).__module__, type(error).__name__, isinstance(error, Exception))
                print(error.args[0].split(": ", 1)[0])
                print(error.args[0].split(": ", 1)[1].split(",")[0])
        del sys.modules["numpy"]
        try:
            _morlit.cast_array([1], target_dtype="int8", rounding_mode="nearest-even")
        except TypeError as error:
            print(error)
    """)
    assert process.returncode == 0, process.stderr
    fault = ["pyo3_runtime PanicException False", "Failed to access NumPy array API capsule",
             "PyErr { type: <class 'ModuleNotFoundError'>"]
    assert process.stdout.splitlines() == fault + fault + [
        "argument 'arr': 'list' object cannot be converted to 'PyUntypedArray'"]
    assert process.stderr.count("Failed to access NumPy array API capsule") == 2


SUBINTERPRETER_REFUSAL = "PyO3 modules do not yet support subinterpreters, see "

# Imports _morlit in a legacy subinterpreter and prints what happened there.
IMPORT_IN_SUBINTERPRETER = "\n".join([
    "import _testcapi, os",
    "read, write = os.pipe()",
    "code = ('import os\\n'",
    "        'try:\\n'",
    "        '    import _morlit\\n'",
    "        '    text = \"imported\"\\n'",
    "        'except ImportError as error:\\n'",
    "        '    text = \"ImportError: \" + str(error)\\n'",
    "        f'os.write({write}, text.encode())\\n')",
    "_testcapi.run_in_subinterp(code)",
    "os.close(write)",
    "print(os.read(read, 4096).decode())",
    "",
])


def test_import_in_a_second_interpreter_is_refused(python_process):
    pytest.importorskip("_testcapi")
    process = python_process("import _morlit\n" + IMPORT_IN_SUBINTERPRETER)
    assert process.returncode == 0, process.stderr
    assert process.stdout.startswith("ImportError: " + SUBINTERPRETER_REFUSAL), process.stdout


def test_only_one_interpreter_gets_the_module(python_process):
    pytest.importorskip("_testcapi")
    process = python_process(IMPORT_IN_SUBINTERPRETER + "\n".join([
        "try:",
        "    import _morlit",
        "    print('imported')",
        "except ImportError as error:",
        "    print('ImportError: ' + str(error))",
    ]))
    assert process.returncode == 0, process.stderr
    lines = process.stdout.splitlines()
    assert sorted(line[:13] for line in lines) == ["ImportError: ", "imported"]
    assert all(line == "imported" or line.startswith("ImportError: " + SUBINTERPRETER_REFUSAL)
               for line in lines)
    if sys.version_info < (3, 12):
        # The subinterpreter imported first and keeps the module.
        assert lines[0] == "imported"
    elif sys.version_info >= (3, 13):
        # CPython runs a single-phase initialisation in the main interpreter first, whichever
        # interpreter imports, and then again in the importing one: the main interpreter is
        # the one recorded, and the subinterpreter is refused.
        assert lines[1] == "imported"


@pytest.mark.parametrize("main_imports", ["first", "last"])
def test_isolated_interpreters_cannot_import_it(python_process, main_imports):
    pytest.importorskip("concurrent.interpreters")
    process = python_process(f"""
        from concurrent import interpreters
        if "{main_imports}" == "first":
            import _morlit
        interpreter = interpreters.create()
        try:
            interpreter.exec("import _morlit")
        except interpreters.ExecutionFailed as failure:
            print(failure.excinfo.type.__name__ + ": " + failure.excinfo.msg)
        import _morlit
        print(_morlit.__all__)
    """)
    assert process.returncode == 0, process.stderr
    # CPython's own refusal of a single-phase module, before the module's; the main
    # interpreter has the module either way.
    assert process.stdout.splitlines() == [
        "ImportError: module _morlit does not support loading in subinterpreters",
        "['cast_array', 'cast_array_into']"]
