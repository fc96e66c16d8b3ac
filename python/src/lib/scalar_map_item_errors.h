// Errors for an object of the wrong kind met while reading `scalar_map_entries`.
#pragma once

#include <Python.h>

#include <string_view>

#include "py_result.h"

namespace morlit::py {

// TypeError "'<qualified type name>' object cannot be converted to '<wanted>'", as for an
// items() member that is not a tuple (wanted "PyTuple").
PyErr cannot_be_converted_error(PyObject* object, std::string_view wanted);
// ValueError for an items() tuple whose length is not 2.
PyErr mapping_item_length_mismatch(Py_ssize_t length);

}  // namespace morlit::py
