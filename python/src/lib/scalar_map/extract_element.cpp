#include "scalar_map/extract_element.h"
#include "interface_texts.h"

namespace morlit::py {

PyErr raise_integer_out_of_range() {
  return raise_error(PyExc_OverflowError, kIntegerOutOfRange);
}

PyResult<long> extract_long(PyObject* object) {
  const long value = PyLong_AsLong(object);
  if (value == -1 && PyErr_Occurred() != nullptr) return PyErr{};
  return value;
}

PyResult<long long> extract_long_long(PyObject* object) {
  const long long value = PyLong_AsLongLong(object);
  if (value == -1 && PyErr_Occurred() != nullptr) return PyErr{};
  return value;
}

PyResult<unsigned long long> extract_unsigned_long_long(PyObject* object) {
  unsigned long long value = 0;
  if (PyLong_Check(object)) {
    value = PyLong_AsUnsignedLongLong(object);
  } else {
    PyObject* index = PyNumber_Index(object);
    if (index == nullptr) return pending_error();
    value = PyLong_AsUnsignedLongLong(index);
    Py_DECREF(index);
  }
  // All ones is also a true value; only a pending exception makes it a failure.
  if (value == std::numeric_limits<unsigned long long>::max() && PyErr_Occurred() != nullptr) {
    return PyErr{};
  }
  return value;
}

PyResult<double> extract_double(PyObject* object) {
  // An exact float is read directly; a float subclass goes through the interpreter, which
  // reads its stored value all the same.
  if (Py_IS_TYPE(object, &PyFloat_Type)) return PyFloat_AS_DOUBLE(object);
  const double value = PyFloat_AsDouble(object);
  // -1.0 is also a true value; only a pending exception makes it a failure.
  if (value == -1.0 && PyErr_Occurred() != nullptr) return PyErr{};
  return value;
}

}  // namespace morlit::py
