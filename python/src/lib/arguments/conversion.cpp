#include "arguments/conversion.h"

#include <string>

#include "errors/exception_compat.h"
#include "errors/exception_text.h"
#include "errors/internal_fault.h"
#include "interface_texts.h"
#include "ndarray/numpy_api.h"
#include "py_ref.h"

namespace morlit::py {

PyStatus extract_array(PyObject* object) {
  if (numpy::is_ndarray(object)) return Ok{};
  return downcast_error(object, kUntypedArrayName);
}

PyResult<std::string_view> extract_str(PyObject* object) {
  if (!PyUnicode_Check(object)) return downcast_error(object, "PyString");
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (data == nullptr) return pending_error();
  return std::string_view(data, static_cast<std::size_t>(size));
}

namespace {

template <class Mode, class Parse>
PyResult<Mode> extract_mode(PyObject* object, Parse parse) {
  PyResult<std::string_view> text = extract_str(object);
  MORLIT_RETURN_IF_ERROR(text);
  ModeParseResult<Mode> parsed = parse(text.value());
  if (parsed.mode) return *parsed.mode;
  return raise_error(PyExc_ValueError, parsed.error);
}

}  // namespace

PyResult<RoundingMode> extract_rounding_mode(PyObject* object) {
  return extract_mode<RoundingMode>(object, parse_rounding_mode);
}

PyResult<OutOfRangeMode> extract_out_of_range_mode(PyObject* object) {
  return extract_mode<OutOfRangeMode>(object, parse_out_of_range_mode);
}

PyErr wrap_argument_error(std::string_view name) {
  PyRef first = fetch_python_error();
  if (!first) return pending_error();
  if (!Py_IS_TYPE(first.get(), reinterpret_cast<PyTypeObject*>(PyExc_TypeError))) {
    restore_raised_exception(std::move(first));
    return PyErr{};
  }
  const std::string text = "argument '" + std::string(name) + "': " + object_text(first.get());
  PyRef message =
      PyRef::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  if (!message) MORLIT_PYTHON_API_CALL_FAILED();
  PyRef replacement = PyRef::steal(PyObject_CallOneArg(PyExc_TypeError, message.get()));
  if (!replacement) MORLIT_PYTHON_API_CALL_FAILED();
  // Setting the cause, even to none, also suppresses the context.
  PyException_SetCause(replacement.get(), PyException_GetCause(first.get()));
  first = PyRef{};
  restore_raised_exception(std::move(replacement));
  return PyErr{};
}

}  // namespace morlit::py
