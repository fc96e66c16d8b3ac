// The C entries of `cast_array` and `cast_array_into`, as CPython calls them (fast call with
// keywords), each guarded so that nothing but a Python exception leaves it.
#pragma once

#include <Python.h>

namespace morlit::py {

PyObject* cast_array_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames) noexcept;
PyObject* cast_array_into_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                PyObject* kwnames) noexcept;

}  // namespace morlit::py
