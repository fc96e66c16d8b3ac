// The bodies of `cast_array` and `cast_array_into` once their arguments are bound: dtype names,
// the shape check, and the choice of the pair's pipeline.
#pragma once

#include <Python.h>

#include <string_view>

#include "cast_pipeline.h"
#include "py_ref.h"
#include "py_result.h"

namespace morlit::py {

// entries: the `scalar_map_entries` object, or nullptr when missing or None.
PyResult<PyRef> cast_array_impl(PyObject* arr, std::string_view target_dtype, PairModes modes,
                                PyObject* entries);
PyResult<PyRef> cast_array_into_impl(PyObject* arr, PyObject* out, PairModes modes,
                                     PyObject* entries);

}  // namespace morlit::py
