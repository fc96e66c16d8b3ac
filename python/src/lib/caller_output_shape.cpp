#include "caller_output_shape.h"

#include <string>

#include "numpy_layout.h"

namespace morlit::py {
namespace {

bool same_shape(const PyArrayObject_fields* a, const PyArrayObject_fields* b) {
  if (a->nd != b->nd) return false;
  for (int axis = 0; axis < a->nd; ++axis) {
    if (a->dimensions[axis] != b->dimensions[axis]) return false;
  }
  return true;
}

// "[2, 3]"; "[]" for a 0-dimensional array.
std::string shape_text(const PyArrayObject_fields* array) {
  std::string text = "[";
  for (int axis = 0; axis < array->nd; ++axis) {
    if (axis != 0) text += ", ";
    text += std::to_string(array->dimensions[axis]);
  }
  text += "]";
  return text;
}

}  // namespace

PyStatus check_same_shape(PyObject* arr, PyObject* out) {
  const PyArrayObject_fields* input = numpy::array_fields(arr);
  const PyArrayObject_fields* output = numpy::array_fields(out);
  if (same_shape(input, output)) return Ok{};
  return raise_error(PyExc_ValueError, "Shape mismatch: input shape " + shape_text(input) +
                                           " != output shape " + shape_text(output));
}

}  // namespace morlit::py
