// The output policy of `cast_array_into`: the caller's array, checked and filled in place.
//
// Checks, in order, after the scalar-map parser has run: the shape again (the parser runs
// Python code, which may have resized either array), the descriptor, then an empty array ends
// the call with None before its layout is looked at; then layout and writeability. The result is
// None; the array is neither referenced nor registered in the borrow registry.
#pragma once

#include <Python.h>

#include <cstddef>
#include <memory>
#include <optional>

#include "borrow/readonly_array.h"
#include "errors/exception_text.h"
#include "errors/py_result.h"
#include "interface_texts.h"
#include "morlit/element_types.h"
#include "ndarray/numpy_api.h"
#include "ndarray/numpy_layout.h"
#include "ndarray/overlap.h"
#include "pipeline/caller_output_checks.h"
#include "py_ref.h"

namespace morlit::py {

template <Element T>
class CallerOutput {
 public:
  explicit CallerOutput(PyObject* out) : out_(out) {}

  PyResult<std::optional<OutputRun>> prepare(const ReadonlyArray& input) {
    MORLIT_RETURN_IF_ERROR(check_same_shape(input.get(), out_));
    if (!numpy::type_check<T>(out_)) return downcast_error(out_, kTypedArrayName);
    if (has_zero_extent(out_)) return std::optional<OutputRun>{};
    if (!is_writeable_row_major(out_, sizeof(T))) {
      return raise_error(PyExc_ValueError, kOutputNotRowMajorOrWriteable);
    }
    destination_ = output_run(out_);
    return std::optional<OutputRun>{destination_};
  }

  // When `out` shares memory with the input in a way the in-place conversion cannot handle,
  // the conversion reads a copy of the input, so the result (and what `out` holds after an
  // error) is that of separate arrays.
  InputRun source_run(const InputRun& input, std::size_t input_width) {
    const ByteRun source{input.data, input.count, input_width};
    if (!needs_source_copy(source, ByteRun{destination_.data, destination_.count, sizeof(T)})) {
      return input;
    }
    input_copy_ = copy_bytes(source);
    return InputRun{input_copy_.get(), input.count};
  }

  void converted(std::size_t) {}
  PyResult<PyRef> finish() { return PyRef::borrow(Py_None); }

 private:
  PyObject* out_;
  OutputRun destination_{nullptr, 0};
  std::unique_ptr<unsigned char[]> input_copy_;
};

}  // namespace morlit::py
