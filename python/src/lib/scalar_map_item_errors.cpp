#include "scalar_map_item_errors.h"

#include <string>

#include "py_ref.h"
#include "scalar_map_pending_error.h"

namespace morlit::py {

PyErr cannot_be_converted_error(PyObject* object, std::string_view wanted) {
  std::string type_name = "<failed to extract type name>";
  PyRef name = PyRef::steal(PyType_GetQualName(Py_TYPE(object)));
  Py_ssize_t size = 0;
  const char* data = name ? PyUnicode_AsUTF8AndSize(name.get(), &size) : nullptr;
  if (data != nullptr) {
    type_name.assign(data, static_cast<std::size_t>(size));
  } else {
    take_pending_exception();
  }
  std::string message = "'" + type_name + "' object cannot be converted to '";
  message.append(wanted).append("'");
  return raise_error(PyExc_TypeError, message);
}

PyErr mapping_item_length_mismatch(Py_ssize_t length) {
  return raise_error(PyExc_ValueError, "expected tuple of length 2, but got tuple of length " +
                                           std::to_string(length));
}

}  // namespace morlit::py
