#include "scalar_map/value_error.h"

#include <string>

#include "errors/exception_text.h"
#include "errors/internal_fault.h"
#include "py_ref.h"

namespace morlit::py {
namespace {

// The object to show: its repr, or its str when repr raises. Neither working is a fault; an
// interruption or a MemoryError from either stays pending.
PyResult<PyRef> shown_object(PyObject* object) {
  if (PyRef repr = PyRef::steal(PyObject_Repr(object))) return repr;
  if (pending_error_passes_through()) return PyErr{};
  fetch_python_error();
  if (PyRef str = PyRef::steal(PyObject_Str(object))) return str;
  static_cast<void>(pending_error());
  if (pending_error_passes_through()) return PyErr{};
  PyRef failure = fetch_python_error();
  MORLIT_INTERNAL_FAULT("called `Result::unwrap()` on an `Err` value: " +
                        describe_exception(failure.get()));
}

// str() of the shown object; when it raises, the unprintable text of object_text.
PyResult<std::string> display_text(PyObject* shown) {
  if (PyRef str = PyRef::steal(PyObject_Str(shown))) return lossy_utf8(str.get());
  if (pending_error_passes_through()) return PyErr{};
  return unprintable_object_text(shown);
}

PyErr value_error(PyObject* object, std::string_view side, std::string_view dtype_name) {
  if (pending_error_passes_through()) return PyErr{};
  // The extraction's own exception is taken out unseen: it is neither shown nor chained.
  PyRef extraction_failure = fetch_python_error();
  std::string message = "scalar_map ";
  message.append(side).append(" value ");
  {
    PyResult<PyRef> shown = shown_object(object);
    MORLIT_RETURN_IF_ERROR(shown);
    PyResult<std::string> text = display_text(shown.value().get());
    MORLIT_RETURN_IF_ERROR(text);
    message.append(text.value());
  }
  message.append(": expected a value convertible to ").append(side).append(" dtype ");
  message.append(dtype_name);
  // Dropped before the new error is raised, so no Python code runs with it pending.
  extraction_failure = PyRef{};
  return raise_error(PyExc_TypeError, message);
}

}  // namespace

PyErr source_value_error(PyObject* key, std::string_view source_name) {
  return value_error(key, "source", source_name);
}

PyErr target_value_error(PyObject* value, std::string_view target_name) {
  return value_error(value, "target", target_name);
}

}  // namespace morlit::py
