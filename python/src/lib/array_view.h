// A writable view of an array's elements, and the test that they form one row-major run.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace morlit::py {

// Extents and strides counted in elements; the data pointer addresses the element whose
// indices are all zero. At most 32 axes.
struct MutableArrayView {
  static constexpr int kMaxAxes = 32;

  int axes = 0;
  std::array<std::uint64_t, kMaxAxes> extents{};
  std::array<std::int64_t, kMaxAxes> strides{};
  void* data = nullptr;
};

// The view of an array with elements of item_size bytes; more than 32 axes is an internal fault.
MutableArrayView mutable_view(PyObject* array, std::size_t item_size);

struct OutputRun {
  void* data;
  std::size_t count;
};

// The view's elements as one run when they lie in row-major order without gaps (axes of
// extent 1 may have any stride); an empty view is an empty run.
std::optional<OutputRun> row_major_slice(const MutableArrayView& view);

}  // namespace morlit::py
