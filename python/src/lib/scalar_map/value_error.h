// The TypeErrors for a scalar-map key or value that does not convert to its element type.
//
// Both are called right after the extraction failed, with its exception still pending. They
// take and drop that exception (it never becomes the cause or context of the new error),
// describe the object by its repr (its str when repr raises) and raise the TypeError. An
// interruption or a MemoryError, from the extraction or from repr and str, is not replaced: it
// stays pending and is returned as it is.
#pragma once

#include <Python.h>

#include <string_view>

#include "errors/py_result.h"

namespace morlit::py {

PyErr source_value_error(PyObject* key, std::string_view source_name);
PyErr target_value_error(PyObject* value, std::string_view target_name);

}  // namespace morlit::py
