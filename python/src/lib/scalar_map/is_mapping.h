// Whether `scalar_map_entries` takes the mapping form: dicts and dict subclasses by their type
// flag, anything else by isinstance(collections.abc.Mapping).
#pragma once

#include <Python.h>

#include "errors/py_result.h"

namespace morlit::py {

// A failed lookup or isinstance test is reported through the interpreter's unraisable-exception
// hook and the object counts as not a mapping; only an interruption or a MemoryError, which stay
// pending, fail the test.
PyResult<bool> is_mapping(PyObject* object);

// The `collections.abc.Mapping` class, looked up on first use and kept for the process;
// a borrowed reference, or null with the exception pending when the lookup fails (the next
// call tries again).
PyObject* cached_mapping_class();

}  // namespace morlit::py
