// Internal faults: the report on standard error, the exception type `pyo3_runtime.PanicException`
// under which a fault reaches Python, and the rule that such an exception, when Python code
// hands it back to the module, resumes its fault instead of passing as an ordinary error.
#pragma once

#include <Python.h>

#include <string_view>

#include "errors/py_result.h"
#include "py_ref.h"

namespace morlit::py {

// Creates the internal-fault exception type, once per process; the module's import does it, so
// that raising a fault later needs no new type (which near the end of the C stack or of memory
// could not be made). A failure leaves the interpreter's error pending.
PyStatus make_internal_fault_type();

// The internal-fault exception type (a borrowed reference), or null before the first import.
PyObject* internal_fault_type();

// True when the exception is an instance of the internal-fault type. Never creates the type:
// before it exists no such exception can.
bool is_internal_fault_exception(PyObject* exception);

// The pending exception (null when none); an internal-fault exception does not come back:
// its fault resumes (see resume_internal_fault).
PyRef fetch_python_error();

// Resumes the fault that an internal-fault exception carries: prints a notice and the
// exception's traceback on standard error, then throws InternalFault with the exception's text
// (without a second fault report). The exception must not be pending.
[[noreturn]] void resume_internal_fault(PyRef exception);

// When the pending exception is an internal-fault exception, resumes its fault; otherwise
// leaves the error indicator as it is.
void resume_pending_internal_fault();

// Makes an internal-fault exception with the text its one argument the pending exception. When
// the interpreter cannot make the exception (its memory is exhausted), the interpreter's own
// error is left pending instead: no fault ends the process.
void raise_internal_fault_exception(std::string_view text) noexcept;

}  // namespace morlit::py
