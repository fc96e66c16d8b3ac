// Conversion of one Python object to a float element (a scalar-map key or value).
//
// Acceptance is the interpreter's own float conversion: floats and float subclasses by their
// stored value, then __float__, then __index__. Nothing is range-checked: a number beyond a
// narrower type becomes an infinity. On failure the exception stays pending and PyErr is
// returned.
#pragma once

#include <Python.h>

#include "morlit/float16.h"
#include "py_result.h"

namespace morlit::py {

PyResult<double> extract_float64(PyObject* object);
// The float64 value rounded once to float32, to nearest with ties to even.
PyResult<float> extract_float32(PyObject* object);
// The float64 value rounded once to float16, to nearest with ties to even: going through
// float32 first would round twice and move values such as 65519.998046875 to infinity.
PyResult<Float16> extract_float16(PyObject* object);

}  // namespace morlit::py
