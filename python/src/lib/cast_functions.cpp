#include "cast_functions.h"

#include <string>

#include "dtype_names.h"
#include "numpy_layout.h"
#include "pair_dispatch.h"

namespace morlit::py {
namespace {

bool same_shape(PyObject* a, PyObject* b) {
  const PyArrayObject_fields* x = numpy::array_fields(a);
  const PyArrayObject_fields* y = numpy::array_fields(b);
  if (x->nd != y->nd) return false;
  for (int axis = 0; axis < x->nd; ++axis) {
    if (x->dimensions[axis] != y->dimensions[axis]) return false;
  }
  return true;
}

std::string shape_text(PyObject* array) {
  const PyArrayObject_fields* fields = numpy::array_fields(array);
  std::string text = "[";
  for (int axis = 0; axis < fields->nd; ++axis) {
    if (axis != 0) text += ", ";
    text += std::to_string(fields->dimensions[axis]);
  }
  text += "]";
  return text;
}

}  // namespace

PyResult<PyRef> cast_array_impl(PyObject* arr, std::string_view target_dtype, PairModes modes,
                                PyObject* entries) {
  PyResult<std::size_t> source = array_dtype_index(arr);
  if (!source.ok()) return PyErr{};
  const std::optional<std::size_t> target = dtype_index(target_dtype);
  if (!target) {
    return raise_error(PyExc_TypeError, "Unsupported target dtype: " + std::string(target_dtype));
  }
  return kCastArrayPairs[source.value() * kElementTypeCount + *target](arr, modes, entries);
}

PyResult<PyRef> cast_array_into_impl(PyObject* arr, PyObject* out, PairModes modes,
                                     PyObject* entries) {
  PyResult<std::size_t> source = array_dtype_index(arr);
  if (!source.ok()) return PyErr{};
  PyResult<std::size_t> target = array_dtype_index(out);
  if (!target.ok()) return PyErr{};
  if (!same_shape(arr, out)) {
    return raise_error(PyExc_ValueError, "Shape mismatch: input shape " + shape_text(arr) +
                                             " != output shape " + shape_text(out));
  }
  return kCastArrayIntoPairs[source.value() * kElementTypeCount + target.value()](arr, out, modes,
                                                                                  entries);
}

}  // namespace morlit::py
