#include "errors/py_result.h"
#include "interface_texts.h"
#include "py_ref.h"

namespace morlit::py {

PyErr raise_error(PyObject* type, std::string_view message) {
  PyRef text = PyRef::steal(
      PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size())));
  if (!text) MORLIT_PYTHON_API_CALL_FAILED();
  PyErr_SetObject(type, text.get());
  return PyErr{};
}

PyErr pending_error() {
  if (PyErr_Occurred() != nullptr) return PyErr{};
  return raise_error(PyExc_SystemError, kNoExceptionSet);
}

bool pending_error_passes_through() {
  if (PyErr_Occurred() == nullptr) return false;
  return !PyErr_ExceptionMatches(PyExc_Exception) || PyErr_ExceptionMatches(PyExc_MemoryError);
}

[[noreturn]] void python_api_call_failed(const char* file, int line) {
  if (PyErr_Occurred() != nullptr) PyErr_Print();
  internal_fault(kPythonApiCallFailed, file, line);
}

}  // namespace morlit::py
