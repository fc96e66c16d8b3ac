#include "readonly_array.h"

#include "borrow_registry.h"
#include "exception_text.h"
#include "numpy_api.h"

namespace morlit::py {

ReadonlyArray::~ReadonlyArray() {
  if (array_) borrow_shared_release(array_.get());
}

PyStatus check_input(PyObject* array, int type_number) {
  if ((numpy::array_fields(array)->flags & numpy::kCContiguousFlag) == 0) {
    return raise_error(PyExc_ValueError, "Input array must be row-major (C-contiguous)");
  }
  if (!numpy::has_descriptor_of(array, type_number)) {
    return downcast_error(array, "PyArray<T, D>");
  }
  return Ok{};
}

PyResult<ReadonlyArray> hold_readonly(PyObject* array) {
  PyRef held = PyRef::borrow(array);
  if (!borrow_shared_acquire(array)) {
    held = PyRef{};
    MORLIT_INTERNAL_FAULT("called `Result::unwrap()` on an `Err` value: AlreadyBorrowed");
  }
  return ReadonlyArray(std::move(held));
}

InputRun input_run(const ReadonlyArray& input) {
  const PyArrayObject_fields* fields = numpy::array_fields(input.get());
  std::size_t count = 1;
  for (int axis = 0; axis < fields->nd; ++axis) {
    count *= static_cast<std::size_t>(fields->dimensions[axis]);
  }
  return InputRun{fields->data, count};
}

}  // namespace morlit::py
