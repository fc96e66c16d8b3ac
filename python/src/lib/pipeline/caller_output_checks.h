// What `cast_array_into` asks of the caller's output array before writing into it.
#pragma once

#include <Python.h>

#include <cstddef>

#include "errors/py_result.h"

namespace morlit::py {

// True when some axis has extent 0 (a 0-dimensional array has none).
bool has_zero_extent(PyObject* array);

// True when the array is writeable and its elements of item_size bytes lie in row-major order
// without gaps. Judged on byte strides: axes of extent 1 are skipped, every other axis needs
// exactly item_size times the extents after it (so a negative stride, or one that is not a
// multiple of the item size, as in a packed record field, fails).
bool is_writeable_row_major(PyObject* array, std::size_t item_size);

// The shape test: `out` must have `arr`'s number of axes and extents. ValueError
// "Shape mismatch: input shape [..] != output shape [..]" when the shapes differ.
PyStatus check_same_shape(PyObject* arr, PyObject* out);

}  // namespace morlit::py
