// The input check every pipeline starts with, and the read-only hold on the input that lasts
// for the rest of the call.
#pragma once

#include <Python.h>

#include <cstddef>
#include <utility>

#include "borrow/registry.h"
#include "errors/py_result.h"
#include "morlit/element_types.h"
#include "ndarray/numpy_layout.h"
#include "py_ref.h"

namespace morlit::py {

// An input array held by a counted reference and one shared borrow in the borrow registry.
// Ending it releases the borrow (exactly as registered), then the reference.
class ReadonlyArray {
 public:
  ReadonlyArray(ReadonlyArray&& other) noexcept = default;
  ReadonlyArray& operator=(ReadonlyArray&&) = delete;

  PyObject* get() const { return array_.get(); }

 private:
  friend PyResult<ReadonlyArray> hold_readonly(PyObject* array);
  ReadonlyArray(PyRef array, SharedBorrow borrow)
      : array_(std::move(array)), borrow_(std::move(borrow)) {}

  PyRef array_;
  SharedBorrow borrow_;  // declared last, so ended first
};

// The checks, in order: C-contiguous (ValueError), then a descriptor of the type number or one
// NumPy reports equivalent (TypeError).
PyStatus check_input(PyObject* array, int type_number);

// Takes the reference and the shared borrow of an array that passed check_input.
PyResult<ReadonlyArray> hold_readonly(PyObject* array);

template <Element S>
PyResult<ReadonlyArray> input_readonly(PyObject* array) {
  MORLIT_RETURN_IF_ERROR(check_input(array, numpy::type_number<S>()));
  return hold_readonly(array);
}

// The input's elements as one run, read from the array as it is now.
struct InputRun {
  const void* data;
  std::size_t count;
};
InputRun input_run(const ReadonlyArray& input);

}  // namespace morlit::py
