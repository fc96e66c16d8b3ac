#include "pipeline/caller_output_checks.h"

#include <string>

#include "interface_texts.h"
#include "ndarray/numpy_layout.h"

namespace morlit::py {

bool has_zero_extent(PyObject* array) {
  const PyArrayObject_fields* fields = numpy::array_fields(array);
  for (int axis = 0; axis < fields->nd; ++axis) {
    if (fields->dimensions[axis] == 0) return true;
  }
  return false;
}

bool is_writeable_row_major(PyObject* array, std::size_t item_size) {
  const PyArrayObject_fields* fields = numpy::array_fields(array);
  if ((fields->flags & numpy::kWriteableFlag) == 0) return false;
  // NumPy bounds an array's size in bytes by npy_intp, so the running product cannot overflow.
  auto expected = static_cast<npy_intp>(item_size);
  for (int axis = fields->nd - 1; axis >= 0; --axis) {
    if (fields->dimensions[axis] == 1) continue;
    if (fields->strides[axis] != expected) return false;
    expected *= fields->dimensions[axis];
  }
  return true;
}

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
  return raise_error(PyExc_ValueError, kShapeMismatchBefore + shape_text(input) +
                                           kShapeMismatchBetween + shape_text(output));
}

}  // namespace morlit::py
