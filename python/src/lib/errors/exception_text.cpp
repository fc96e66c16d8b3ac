#include "errors/exception_text.h"

#include "errors/exception_compat.h"
#include "py_ref.h"

namespace morlit::py {
namespace {

std::string repr_text(PyObject* object) {
  PyRef repr = PyRef::steal(PyObject_Repr(object));
  if (!repr) {
    PyErr_Clear();
    return "<unrepresentable object>";
  }
  return lossy_utf8(repr.get());
}

// The traceback as printed by the interpreter, written into an io.StringIO.
std::string traceback_text(PyObject* traceback) {
  PyRef io = PyRef::steal(PyImport_ImportModule("io"));
  PyRef buffer = io ? PyRef::steal(PyObject_CallMethod(io.get(), "StringIO", nullptr)) : PyRef{};
  if (buffer && PyTraceBack_Print(traceback, buffer.get()) == 0) {
    if (PyRef value = PyRef::steal(PyObject_CallMethod(buffer.get(), "getvalue", nullptr))) {
      if (PyUnicode_Check(value.get())) return lossy_utf8(value.get());
    }
  }
  PyErr_WriteUnraisable(traceback);
  return "<unformattable " + repr_text(traceback) + ">";
}

void append_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          out += "\\u{";
          if (static_cast<unsigned char>(c) >= 0x10)
            out += kHex[static_cast<unsigned char>(c) >> 4];
          out += kHex[static_cast<unsigned char>(c) & 0xf];
          out += '}';
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

std::string lossy_utf8(PyObject* str) {
  Py_ssize_t size = 0;
  if (const char* data = PyUnicode_AsUTF8AndSize(str, &size)) {
    return std::string(data, static_cast<std::size_t>(size));
  }
  PyErr_Clear();
  PyRef bytes = PyRef::steal(PyUnicode_AsEncodedString(str, "utf-8", "surrogatepass"));
  if (bytes) {
    PyRef decoded = PyRef::steal(PyUnicode_DecodeUTF8(PyBytes_AS_STRING(bytes.get()),
                                                      PyBytes_GET_SIZE(bytes.get()), "replace"));
    if (decoded) {
      if (const char* data = PyUnicode_AsUTF8AndSize(decoded.get(), &size)) {
        return std::string(data, static_cast<std::size_t>(size));
      }
    }
  }
  MORLIT_PYTHON_API_CALL_FAILED();
}

std::string object_text(PyObject* object) {
  if (PyRef str = PyRef::steal(PyObject_Str(object))) return lossy_utf8(str.get());
  return unprintable_object_text(object);
}

std::string unprintable_object_text(PyObject* object) {
  PyErr_WriteUnraisable(object);
  if (PyRef name = PyRef::steal(PyType_GetName(Py_TYPE(object)))) {
    return "<unprintable " + lossy_utf8(name.get()) + " object>";
  }
  PyErr_Clear();
  return "<unprintable object>";
}

std::string type_qualname_text(PyTypeObject* type) {
  if (PyRef name = PyRef::steal(PyType_GetQualName(type))) {
    Py_ssize_t size = 0;
    if (const char* data = PyUnicode_AsUTF8AndSize(name.get(), &size)) {
      return std::string(data, static_cast<std::size_t>(size));
    }
  }
  PyErr_Clear();
  return "<failed to extract type name>";
}

std::string describe_exception(PyObject* exception) {
  std::string text = "PyErr { type: ";
  text += repr_text(reinterpret_cast<PyObject*>(Py_TYPE(exception)));
  text += ", value: ";
  text += repr_text(exception);
  text += ", traceback: ";
  PyRef traceback = PyRef::steal(PyException_GetTraceback(exception));
  if (!traceback) {
    text += "None";
  } else {
    text += "Some(";
    append_quoted(text, traceback_text(traceback.get()));
    text += ")";
  }
  text += " }";
  return text;
}

PyErr downcast_error(PyObject* object, std::string_view expected) {
  std::string message = "'";
  message += type_qualname_text(Py_TYPE(object));
  message += "' object cannot be converted to '";
  message += expected;
  message += "'";
  return raise_error(PyExc_TypeError, message);
}

}  // namespace morlit::py

#include "errors/internal_fault.h"

namespace morlit::py {

std::string describe_pending_error() {
  PyRef exception = fetch_python_error();
  if (!exception) {
    (void)pending_error();
    exception = fetch_raised_exception();
  }
  return describe_exception(exception.get());
}

}  // namespace morlit::py
