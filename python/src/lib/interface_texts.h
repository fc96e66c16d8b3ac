// The texts that callers see verbatim: messages, type names and docstrings. They are part of the
// module's interface, byte for byte (the misspelt "Interal" included), and the tests pin them:
// the docstrings and the subinterpreter refusal in test_module_surface.py; the internal-fault
// type and its docstring in test_internal_faults.py and test_module_surface.py; the borrow
// registry's texts in test_borrow_registry.py; the dtype, shape and layout messages in
// test_dtype_dispatch.py, test_cast_array_into_checks.py and test_input_and_output.py; the
// scalar-map messages in test_scalar_map_forms.py. A message that carries a value is held as the
// fixed parts around it. Composed where they are raised: the argument-binding messages
// (arguments/binding.cpp, fixed texts close to the interpreter's), the scalar-map value errors
// (scalar_map/value_error.cpp) and, in the engine, the mode and conversion messages.
#pragma once

namespace morlit::py {

// Module import.
inline constexpr char kSubinterpreterRefusal[] =
    "PyO3 modules do not yet support subinterpreters, see "
    "https://docs.python.org/3/c-api/init.html#sub-interpreter-support";

// The docstrings of the two functions. The first line is the text signature CPython reads for
// `__text_signature__`; `__doc__` is what follows the "--" line and the empty one after it.
inline constexpr char kCastArrayDoc[] =
    "cast_array(arr, *, target_dtype, rounding_mode, out_of_range_mode=None, "
    "scalar_map_entries=None)\n"
    "--\n"
    "\n"
    "Cast a numpy array to a new dtype, allocating a new output array.\n"
    "\n"
    "# Arguments\n"
    "\n"
    "* `arr` - Input numpy array\n"
    "* `target_dtype` - Target dtype string (e.g. \"uint8\", \"float32\")\n"
    "* `rounding_mode` - Rounding mode string (e.g. \"nearest-even\")\n"
    "* `out_of_range_mode` - Optional out-of-range handling (\"clamp\" or \"wrap\")\n"
    "* `scalar_map_entries` - Optional list of [source, target] pairs\n"
    "\n"
    "# Returns\n"
    "\n"
    "A new numpy array with the target dtype.\n"
    "\n"
    "# Errors\n"
    "\n"
    "Returns `PyValueError` for invalid rounding/out-of-range modes or\n"
    "conversion errors. Returns `PyTypeError` for unsupported dtypes.";

inline constexpr char kCastArrayIntoDoc[] =
    "cast_array_into(arr, out, *, rounding_mode, out_of_range_mode=None, "
    "scalar_map_entries=None)\n"
    "--\n"
    "\n"
    "Cast a numpy array into a pre-allocated output array.\n"
    "\n"
    "# Arguments\n"
    "\n"
    "* `arr` - Input numpy array\n"
    "* `out` - Pre-allocated output numpy array (must match input shape)\n"
    "* `rounding_mode` - Rounding mode string (e.g. \"nearest-even\")\n"
    "* `out_of_range_mode` - Optional out-of-range handling (\"clamp\" or \"wrap\")\n"
    "* `scalar_map_entries` - Optional list of [source, target] pairs\n"
    "\n"
    "# Returns\n"
    "\n"
    "None on success.\n"
    "\n"
    "# Errors\n"
    "\n"
    "Returns `PyValueError` for shape mismatch, invalid modes, or conversion\n"
    "errors. Returns `PyTypeError` for unsupported dtypes.";

static_assert(sizeof(kCastArrayDoc) - 1 == 671);
static_assert(sizeof(kCastArrayIntoDoc) - 1 == 629);

// The exception type under which an internal fault reaches Python, and its docstring.
inline constexpr char kInternalFaultTypeName[] = "pyo3_runtime.PanicException";
inline constexpr char kInternalFaultTypeDoc[] =
    "\n"
    "The exception raised when the native code of _morlit hits an internal fault.\n"
    "\n"
    "Like SystemExit, this exception derives from BaseException so that\n"
    "it typically propagates all the way up the stack, and makes the\n"
    "Python interpreter exit.\n";

// Internal-fault texts.
inline constexpr char kPythonApiCallFailed[] = "Python API call failed";
inline constexpr char kBorrowRegistryFault[] = "Interal borrow checking API error: ";
inline constexpr char kAlreadyBorrowedFault[] =
    "called `Result::unwrap()` on an `Err` value: AlreadyBorrowed";
inline constexpr char kUnexpectedBorrowCodeBefore[] = "Unexpected return code ";
inline constexpr char kUnexpectedBorrowCodeAfter[] = " from borrow checking API";

// Exception messages.
inline constexpr char kNoExceptionSet[] = "attempted to fetch exception but none was set";
inline constexpr char kBorrowApiVersion0[] =
    "Version 0 of borrow checking API is not supported by this version of rust-numpy";
inline constexpr char kUnsupportedTargetDtype[] = "Unsupported target dtype: ";
inline constexpr char kUnsupportedNumpyDtype[] = "Unsupported numpy dtype: ";
inline constexpr char kShapeMismatchBefore[] = "Shape mismatch: input shape ";
inline constexpr char kShapeMismatchBetween[] = " != output shape ";
inline constexpr char kInputNotRowMajor[] = "Input array must be row-major (C-contiguous)";
inline constexpr char kOutputNotRowMajorOrWriteable[] =
    "Output array must be row-major (C-contiguous) and writeable";
inline constexpr char kIntegerOutOfRange[] = "out of range integral type conversion attempted";

// Scalar-map messages.
inline constexpr char kScalarMapEntriesNotIterable[] =
    "scalar_map_entries must be a dict or an iterable of (source, target) pairs";
inline constexpr char kScalarMapLengthFailed[] = "Failed to get length of scalar_map dict.";
inline constexpr char kScalarMapEntryNotAPair[] =
    "Each scalar_map entry must be a (source, target) pair";
inline constexpr char kScalarMapItemLength[] =
    "expected tuple of length 2, but got tuple of length ";

// The expected-type names of the "'{}' object cannot be converted to '{}'" TypeError.
inline constexpr char kTypedArrayName[] = "PyArray<T, D>";
inline constexpr char kUntypedArrayName[] = "PyUntypedArray";

}  // namespace morlit::py
