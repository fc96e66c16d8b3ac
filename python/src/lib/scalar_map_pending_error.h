// Taking the interpreter's pending exception during a scalar-map parse.
//
// Every exception the parser takes out of the interpreter goes through here, so that the
// module's internal-fault exception (raised by a nested call into the module from the caller's
// Python code) resumes that fault instead of being replaced, dropped or passed on as an
// ordinary error.
#pragma once

#include <Python.h>

#include "py_ref.h"
#include "py_result.h"

namespace morlit::py {

// Takes the pending exception out of the interpreter (null when none is pending). An
// internal-fault exception does not come back: its fault resumes.
PyRef take_pending_exception();

// Makes a taken exception the pending one again.
void restore_exception(PyRef exception);

// For a failed interpreter call whose exception the parser hands on unchanged: SystemError
// when the call set none.
PyErr pass_pending_error();

// For a failed interpreter call whose exception the parser replaces with its own message: the
// exception is taken and released, and the new error is raised in its place.
PyErr replace_pending_error(PyObject* type, std::string_view message);

}  // namespace morlit::py
