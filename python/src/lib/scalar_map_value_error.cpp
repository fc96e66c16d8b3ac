#include "scalar_map_value_error.h"

#include <string>

#include "py_ref.h"
#include "scalar_map_pending_error.h"

namespace morlit::py {
namespace {

// A debug rendering of the exception, for the fault that ends a parse when an object can be
// shown neither by repr nor by str.
std::string describe_exception(PyObject* exception) {
  auto show = [](PyObject* object) -> std::string {
    if (object == nullptr) return "None";
    PyRef text = PyRef::steal(PyObject_Repr(object));
    Py_ssize_t size = 0;
    const char* data = text ? PyUnicode_AsUTF8AndSize(text.get(), &size) : nullptr;
    if (data == nullptr) {
      PyErr_Clear();
      return "<unprintable>";
    }
    return std::string(data, static_cast<std::size_t>(size));
  };
  PyRef traceback = PyRef::steal(PyException_GetTraceback(exception));
  return "PyErr { type: " + show(reinterpret_cast<PyObject*>(Py_TYPE(exception))) +
         ", value: " + show(exception) +
         ", traceback: " + (traceback ? "Some(" + show(traceback.get()) + ")" : "None") + " }";
}

// The object to show: its repr, or its str when repr raises.
PyRef shown_object(PyObject* object) {
  if (PyRef repr = PyRef::steal(PyObject_Repr(object))) return repr;
  take_pending_exception();
  if (PyRef str = PyRef::steal(PyObject_Str(object))) return str;
  PyRef failure = take_pending_exception();
  if (!failure) {
    PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
    failure = take_pending_exception();
  }
  MORLIT_INTERNAL_FAULT("called `Result::unwrap()` on an `Err` value: " +
                        describe_exception(failure.get()));
}

// UTF-8 of a str; lone surrogates become U+FFFD (three per surrogate), never an error.
bool utf8_of(PyObject* text, std::string& out) {
  Py_ssize_t size = 0;
  if (const char* data = PyUnicode_AsUTF8AndSize(text, &size)) {
    out.assign(data, static_cast<std::size_t>(size));
    return true;
  }
  take_pending_exception();
  PyRef bytes = PyRef::steal(PyUnicode_AsEncodedString(text, "utf-8", "surrogatepass"));
  if (!bytes) {
    take_pending_exception();
    return false;
  }
  PyRef lenient = PyRef::steal(PyUnicode_DecodeUTF8(PyBytes_AS_STRING(bytes.get()),
                                                    PyBytes_GET_SIZE(bytes.get()), "replace"));
  const char* data = lenient ? PyUnicode_AsUTF8AndSize(lenient.get(), &size) : nullptr;
  if (data == nullptr) {
    take_pending_exception();
    return false;
  }
  out.assign(data, static_cast<std::size_t>(size));
  return true;
}

// str() of the shown object as UTF-8 (text, str and utf8_of are the same step for a name).
bool str_text(PyObject* object, std::string& out) {
  PyRef text = PyRef::steal(PyObject_Str(object));
  if (!text) return false;
  return utf8_of(text.get(), out);
}

std::string display_text(PyObject* shown) {
  std::string text;
  if (str_text(shown, text)) return text;
  // str() of the shown object raised: report it as unraisable and name the type instead.
  if (PyRef failure = take_pending_exception()) {
    restore_exception(std::move(failure));
    PyErr_WriteUnraisable(shown);
  }
  PyRef name = PyRef::steal(PyType_GetName(Py_TYPE(shown)));
  std::string name_text;
  if (name && str_text(name.get(), name_text)) return "<unprintable " + name_text + " object>";
  take_pending_exception();
  return "<unprintable object>";
}

PyErr value_error(PyObject* object, std::string_view side, std::string_view dtype_name) {
  // The extraction's exception is held, unseen, until the new error is built.
  PyRef extraction_failure = take_pending_exception();
  std::string message;
  {
    PyRef shown = shown_object(object);
    const std::string text = display_text(shown.get());
    message.reserve(text.size() + 80);
    message.append("scalar_map ").append(side).append(" value ").append(text);
    message.append(": expected a value convertible to ").append(side).append(" dtype ");
    message.append(dtype_name);
  }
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
