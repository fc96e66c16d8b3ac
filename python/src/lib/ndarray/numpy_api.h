// NumPy's C-API table, taken from the `_ARRAY_API` capsule of NumPy's multiarray module on
// first use (never at import), and the few calls the module makes through it.
#pragma once

#include <Python.h>

#include <cstddef>
#include <span>

#include "errors/py_result.h"
#include "morlit/element_types.h"
#include "ndarray/numpy_layout.h"
#include "py_ref.h"

namespace morlit::py::numpy {

// "numpy._core.multiarray" under NumPy 2 and later, "numpy.core.multiarray" before; computed
// once from the installed NumPy's version.
PyResult<const char*> multiarray_module_name();

// The table, loaded on first use; failing to load it is an internal fault.
void* const* array_api();

// True for an ndarray or an instance of a subclass.
bool is_ndarray(PyObject* object);

// NumPy's C feature version (which descriptor layout it uses).
unsigned feature_version();

// The item size from an array's descriptor, read in the layout of the running NumPy.
npy_intp descriptor_item_size(PyObject* descriptor);

// A new reference to the descriptor of a type number; a failure is an internal fault.
PyRef descriptor_from_type(int type_number);

// True when the array's descriptor is the element type's, or NumPy reports it equivalent (a
// non-native byte order is not).
bool has_descriptor_of(PyObject* array, int type_number);

template <Element T>
bool type_check(PyObject* object) {
  return is_ndarray(object) && has_descriptor_of(object, type_number<T>());
}

// A new plain ndarray viewing the array's memory with its descriptor, extents and strides (no
// subclass, so no Python code runs); null with the error pending when it cannot be made.
PyRef plain_view(PyObject* array);

// A new C-order array of the type number and shape whose every element the caller overwrites;
// when NumPy cannot make it, its error (a MemoryError) is pending, for the caller to hand on.
PyResult<PyRef> new_array_for_overwrite(int type_number, std::span<const npy_intp> shape);

}  // namespace morlit::py::numpy
