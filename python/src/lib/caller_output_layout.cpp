#include "caller_output_layout.h"

#include "numpy_layout.h"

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

}  // namespace morlit::py
