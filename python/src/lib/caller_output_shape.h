// The shape test of `cast_array_into`: `out` must have `arr`'s number of axes and extents.
#pragma once

#include <Python.h>

#include "py_result.h"

namespace morlit::py {

// ValueError "Shape mismatch: input shape [..] != output shape [..]" when the shapes differ.
PyStatus check_same_shape(PyObject* arr, PyObject* out);

}  // namespace morlit::py
