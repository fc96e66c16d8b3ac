#include "scalar_map_value_error.h"

#include <string>

#include "exception_text.h"
#include "internal_fault.h"
#include "py_ref.h"

namespace morlit::py {
namespace {

// The object to show: its repr, or its str when repr raises. Neither working is a fault.
PyRef shown_object(PyObject* object) {
  if (PyRef repr = PyRef::steal(PyObject_Repr(object))) return repr;
  fetch_python_error();
  if (PyRef str = PyRef::steal(PyObject_Str(object))) return str;
  static_cast<void>(pending_error());
  PyRef failure = fetch_python_error();
  MORLIT_INTERNAL_FAULT("called `Result::unwrap()` on an `Err` value: " +
                        describe_exception(failure.get()));
}

PyErr value_error(PyObject* object, std::string_view side, std::string_view dtype_name) {
  // The extraction's own exception is taken out unseen: it is neither shown nor chained.
  PyRef extraction_failure = fetch_python_error();
  std::string message = "scalar_map ";
  message.append(side).append(" value ");
  {
    PyRef shown = shown_object(object);
    message.append(object_text(shown.get()));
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
