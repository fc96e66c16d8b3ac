// The output policy of `cast_array_into`: the caller's array, checked and filled in place.
#pragma once

#include <Python.h>

#include <optional>

#include "array_view.h"
#include "morlit/element_types.h"
#include "py_ref.h"
#include "py_result.h"
#include "readonly_array.h"

namespace morlit::py {

template <Element T>
class CallerOutput {
 public:
  explicit CallerOutput(PyObject* out) : out_(out) {}

  PyResult<std::optional<OutputRun>> prepare(const ReadonlyArray&) {
    return raise_error(PyExc_NotImplementedError, "cast_array_into is not implemented yet");
  }
  void converted(std::size_t) {}
  PyResult<PyRef> finish() { return PyRef::borrow(Py_None); }

 private:
  PyObject* out_;
};

}  // namespace morlit::py
