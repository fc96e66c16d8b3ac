// Conversion of one Python object to an integer element (a scalar-map key or value).
//
// Accepted: ints, int subclasses (bool included) and objects whose __index__ returns an int,
// when the integer lies in the element type's range. Never floats, never __int__.
// On failure the exception stays pending and PyErr is returned.
#pragma once

#include <Python.h>

#include <cstdint>

#include "py_result.h"

namespace morlit::py {

PyResult<std::int8_t> extract_int8(PyObject* object);
PyResult<std::uint8_t> extract_uint8(PyObject* object);
PyResult<std::int16_t> extract_int16(PyObject* object);
PyResult<std::uint16_t> extract_uint16(PyObject* object);
PyResult<std::int32_t> extract_int32(PyObject* object);
PyResult<std::uint32_t> extract_uint32(PyObject* object);
PyResult<std::int64_t> extract_int64(PyObject* object);
PyResult<std::uint64_t> extract_uint64(PyObject* object);

}  // namespace morlit::py
