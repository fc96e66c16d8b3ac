#include "extract_float.h"

namespace morlit::py {

PyResult<double> extract_float64(PyObject* object) {
  // An exact float is read directly; a float subclass goes through the interpreter, which
  // reads its stored value all the same.
  if (Py_IS_TYPE(object, &PyFloat_Type)) return PyFloat_AS_DOUBLE(object);
  const double value = PyFloat_AsDouble(object);
  // -1.0 is also a true value; only a pending exception makes it a failure.
  if (value == -1.0 && PyErr_Occurred() != nullptr) return PyErr{};
  return value;
}

PyResult<float> extract_float32(PyObject* object) {
  PyResult<double> wide = extract_float64(object);
  if (!wide.ok()) return PyErr{};
  return static_cast<float>(wide.value());
}

PyResult<Float16> extract_float16(PyObject* object) {
  PyResult<double> wide = extract_float64(object);
  if (!wide.ok()) return PyErr{};
  return f64_to_f16(wide.value());
}

}  // namespace morlit::py
