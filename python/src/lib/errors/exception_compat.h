// Taking and restoring the interpreter's pending exception as one object, on every supported
// CPython (3.11 still stores it as a type, value, traceback triple).
#pragma once

#include <Python.h>

#include "py_ref.h"

namespace morlit::py {

// The pending exception, normalized, with its traceback attached; null when none is pending.
// The error indicator is clear afterwards.
inline PyRef fetch_raised_exception() {
#if PY_VERSION_HEX >= 0x030C0000
  return PyRef::steal(PyErr_GetRaisedException());
#else
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (type == nullptr) return PyRef{};
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr && value != nullptr) PyException_SetTraceback(value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  return PyRef::steal(value);
#endif
}

// Makes the exception pending again, as it was taken; a null reference clears nothing.
inline void restore_raised_exception(PyRef exception) {
  if (!exception) return;
#if PY_VERSION_HEX >= 0x030C0000
  PyErr_SetRaisedException(exception.release());
#else
  PyObject* value = exception.release();
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(value));
  Py_INCREF(type);
  PyErr_Restore(type, value, PyException_GetTraceback(value));
#endif
}

}  // namespace morlit::py
