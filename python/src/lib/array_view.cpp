#include "array_view.h"

#include "numpy_layout.h"
#include "py_result.h"

namespace morlit::py {

MutableArrayView mutable_view(PyObject* array, std::size_t item_size) {
  const PyArrayObject_fields* fields = numpy::array_fields(array);
  if (fields->nd > MutableArrayView::kMaxAxes) {
    MORLIT_INTERNAL_FAULT(
        "unexpected dimensionality: NumPy is expected to limit arrays to 32 or fewer "
        "dimensions.\nPlease report a bug against the `rust-numpy` crate.");
  }
  MutableArrayView view;
  view.axes = fields->nd;
  view.data = fields->data;
  const auto width = static_cast<std::int64_t>(item_size);
  for (int axis = 0; axis < fields->nd; ++axis) {
    view.extents[axis] = static_cast<std::uint64_t>(fields->dimensions[axis]);
    const std::int64_t stride = fields->strides[axis];
    view.strides[axis] = stride < 0 ? -(-stride / width) : stride / width;
  }
  return view;
}

std::optional<OutputRun> row_major_slice(const MutableArrayView& view) {
  std::uint64_t count = 1;
  for (int axis = 0; axis < view.axes; ++axis) {
    if (view.extents[axis] == 0) return OutputRun{view.data, 0};
    count *= view.extents[axis];
  }
  std::int64_t expected = 1;
  for (int axis = view.axes - 1; axis >= 0; --axis) {
    if (view.extents[axis] == 1) continue;
    if (view.strides[axis] != expected) return std::nullopt;
    expected *= static_cast<std::int64_t>(view.extents[axis]);
  }
  return OutputRun{view.data, static_cast<std::size_t>(count)};
}

}  // namespace morlit::py
