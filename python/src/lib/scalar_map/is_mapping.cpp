#include "scalar_map/is_mapping.h"

#include "errors/exception_compat.h"
#include "errors/exception_text.h"
#include "errors/internal_fault.h"
#include "errors/py_result.h"
#include "py_ref.h"

namespace morlit::py {
namespace {

// Process-wide; set once, never released.
PyObject* mapping_class = nullptr;

}  // namespace

PyObject* cached_mapping_class() {
  if (mapping_class != nullptr) return mapping_class;
  PyRef module_name = PyRef::steal(PyUnicode_FromString("collections.abc"));
  if (!module_name) return nullptr;
  PyRef module = PyRef::steal(PyImport_Import(module_name.get()));
  if (!module) return nullptr;
  PyRef attribute = PyRef::steal(PyObject_GetAttrString(module.get(), "Mapping"));
  if (!attribute) return nullptr;
  if (!PyType_Check(attribute.get())) {
    static_cast<void>(downcast_error(attribute.get(), "PyType"));
    return nullptr;
  }
  // The import may have run Python code that filled the cache meanwhile; the first one stays.
  if (mapping_class == nullptr) mapping_class = attribute.release();
  return mapping_class;
}

PyResult<bool> is_mapping(PyObject* object) {
  if (PyDict_Check(object)) return true;
  if (PyObject* mapping = cached_mapping_class()) {
    const int result = PyObject_IsInstance(object, mapping);
    if (result >= 0) return result == 1;
  }
  if (pending_error_passes_through()) return PyErr{};
  if (PyRef failure = fetch_python_error()) {
    restore_raised_exception(std::move(failure));
    PyErr_WriteUnraisable(object);
  }
  return false;
}

}  // namespace morlit::py
