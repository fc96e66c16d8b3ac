// The output policy of `cast_array`: a new C-order array of the target dtype with the input's
// shape (read after the scalar-map parser has run), returned on success and dropped on error.
#pragma once

#include <Python.h>

#include <cstring>
#include <optional>
#include <span>

#include "borrow/readonly_array.h"
#include "errors/py_result.h"
#include "morlit/element_types.h"
#include "ndarray/numpy_api.h"
#include "ndarray/numpy_layout.h"
#include "py_ref.h"

namespace morlit::py {

template <Element T>
class AllocatingOutput {
 public:
  PyResult<std::optional<OutputRun>> prepare(const ReadonlyArray& input) {
    const PyArrayObject_fields* fields = numpy::array_fields(input.get());
    PyResult<PyRef> made_array = numpy::new_array_for_overwrite(
        numpy::type_number<T>(),
        std::span<const npy_intp>(fields->dimensions, static_cast<std::size_t>(fields->nd)));
    // NumPy's own error (a MemoryError when the output does not fit) reaches the caller.
    MORLIT_RETURN_IF_ERROR(made_array);
    array_ = made_array.take();
    const PyArrayObject_fields* made = numpy::array_fields(array_.get());
    if ((made->flags & numpy::kCContiguousFlag) == 0) {
      MORLIT_INTERNAL_FAULT("a new array is not in row-major order");
    }
    run_ = output_run(array_.get());
    if (run_.count == 0) return std::optional<OutputRun>{};
    return std::optional<OutputRun>{run_};
  }

  // Python code run by a garbage collection during the allocation may have shrunk the input:
  // what it did not fill holds zeros, as a conversion of the shorter input into a zeroed array.
  void converted(std::size_t count) {
    if (count < run_.count) {
      std::memset(static_cast<unsigned char*>(run_.data) + count * sizeof(T), 0,
                  (run_.count - count) * sizeof(T));
    }
  }

  PyResult<PyRef> finish() { return std::move(array_); }

 private:
  PyRef array_;
  OutputRun run_{nullptr, 0};
};

}  // namespace morlit::py
