// How fallible steps of the module report failure.
//
// A step that fails leaves its Python exception pending in the interpreter's error indicator
// and returns PyErr. The caller either hands the PyErr on unchanged or takes the pending
// exception out (to replace or drop it). Nothing is thrown for Python errors.
//
// Internal faults (broken invariants, interpreter calls that must not fail) are thrown as
// InternalFault and turned into the internal-fault exception by the entry guard; heap
// exhaustion surfaces as std::bad_alloc and becomes MemoryError there. Neither ever crosses
// into CPython.
#pragma once

#include <Python.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace morlit::py {

struct [[nodiscard]] PyErr {};

template <class T>
class [[nodiscard]] PyResult {
 public:
  PyResult(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  PyResult(PyErr) {}                               // NOLINT: implicit by design

  bool ok() const { return value_.has_value(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T take() { return std::move(*value_); }

 private:
  std::optional<T> value_;
};

// Success without a value.
struct Ok {};
using PyStatus = PyResult<Ok>;

// Sets a pending exception of the given type with a message of explicit length (the text may
// hold NUL) and returns PyErr.
PyErr raise_error(PyObject* type, std::string_view message);

// For an interpreter call that reported failure: its exception stays pending; when it set
// none, the SystemError "attempted to fetch exception but none was set" is raised instead.
PyErr pending_error();

// True when an exception is pending that must reach the caller unchanged, where the module
// would otherwise replace it with a message of its own or discard it: an exception that is not
// an Exception (KeyboardInterrupt, SystemExit, an internal fault), or a MemoryError.
bool pending_error_passes_through();

// Thrown for internal faults; the entry guard reports it and raises the internal-fault type.
struct InternalFault {
  std::string text;
};

// Reports the fault on standard error (with the source location) and throws InternalFault.
[[noreturn]] void internal_fault(std::string text, const char* file, int line);

// For an interpreter call that must not fail: prints the pending exception (if any) with its
// traceback, then raises the internal fault "Python API call failed".
[[noreturn]] void python_api_call_failed(const char* file, int line);

}  // namespace morlit::py

// Hands a failed step's PyErr on unchanged: returns PyErr from the calling function when the
// result (a PyResult or PyStatus expression) failed.
#define MORLIT_RETURN_IF_ERROR(result)                \
  do {                                                \
    if (!(result).ok()) return ::morlit::py::PyErr{}; \
  } while (false)

#define MORLIT_INTERNAL_FAULT(text) ::morlit::py::internal_fault((text), __FILE__, __LINE__)
#define MORLIT_PYTHON_API_CALL_FAILED() ::morlit::py::python_api_call_failed(__FILE__, __LINE__)
