#include "scalar_map_pending_error.h"

#include <cstdio>
#include <string>

namespace morlit::py {
namespace {

bool is_internal_fault_exception(PyObject* exception) {
  // The internal-fault type is created by the module surface on first use; it is the only
  // class of that module and name.
  PyTypeObject* type = Py_TYPE(exception);
  PyObject* module = PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__module__");
  if (module == nullptr) {
    PyErr_Clear();
    return false;
  }
  const bool module_matches =
      PyUnicode_Check(module) && PyUnicode_CompareWithASCIIString(module, "pyo3_runtime") == 0;
  Py_DECREF(module);
  return module_matches && std::string(type->tp_name).ends_with("PanicException");
}

[[noreturn]] void resume_internal_fault(PyRef exception) {
  std::string text = "Unwrapped panic from Python code";
  if (PyRef message = PyRef::steal(PyObject_Str(exception.get()))) {
    Py_ssize_t size = 0;
    if (const char* data = PyUnicode_AsUTF8AndSize(message.get(), &size)) {
      text.assign(data, static_cast<std::size_t>(size));
    }
  }
  PyErr_Clear();
  std::fputs(
      "An internal fault crossed back from Python code and is resumed here.\n"
      "Python stack trace below:\n",
      stderr);
  restore_exception(std::move(exception));
  PyErr_PrintEx(0);
  MORLIT_INTERNAL_FAULT(text);
}

}  // namespace

PyRef take_pending_exception() {
#if PY_VERSION_HEX >= 0x030C0000
  PyRef exception = PyRef::steal(PyErr_GetRaisedException());
#else
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (type == nullptr) return PyRef{};
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr) PyException_SetTraceback(value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  PyRef exception = PyRef::steal(value);
#endif
  if (exception && is_internal_fault_exception(exception.get())) {
    resume_internal_fault(std::move(exception));
  }
  return exception;
}

void restore_exception(PyRef exception) {
#if PY_VERSION_HEX >= 0x030C0000
  PyErr_SetRaisedException(exception.release());
#else
  PyObject* value = exception.release();
  if (value == nullptr) return;
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(value));
  Py_INCREF(type);
  PyErr_Restore(type, value, PyException_GetTraceback(value));
#endif
}

PyErr pass_pending_error() {
  PyRef exception = take_pending_exception();
  if (!exception) {
    return raise_error(PyExc_SystemError, "attempted to fetch exception but none was set");
  }
  restore_exception(std::move(exception));
  return PyErr{};
}

PyErr replace_pending_error(PyObject* type, std::string_view message) {
  // Released before the new error exists, so it is neither its cause nor its context.
  take_pending_exception();
  return raise_error(type, message);
}

}  // namespace morlit::py
