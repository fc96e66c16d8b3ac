// `import _morlit`: single-phase initialisation, one module object per process, bound to the
// interpreter that first runs it. CPython 3.13 and later run a single-phase initialisation in the
// main interpreter first, whichever interpreter imports, so there it is always the main one.
#include <Python.h>

#include <atomic>
#include <cstdint>

#include "entry_points.h"
#include "errors/entry_guard.h"
#include "errors/exception_text.h"
#include "errors/internal_fault.h"
#include "errors/py_result.h"
#include "interface_texts.h"
#include "py_ref.h"

namespace morlit::py {
namespace {

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "_morlit", "", 0, nullptr, nullptr, nullptr, nullptr, nullptr,
};

struct MethodRecord {
  const char* name;
  _PyCFunctionFastWithKeywords entry;
  const char* doc;
};

const MethodRecord kMethods[] = {
    {"cast_array", cast_array_entry, kCastArrayDoc},
    {"cast_array_into", cast_array_into_entry, kCastArrayIntoDoc},
};

std::atomic<std::int64_t> interpreter_id_cell{-1};
std::atomic<PyObject*> module_cell{nullptr};
std::atomic<PyObject*> name_attribute_cell{nullptr};
std::atomic<PyObject*> all_attribute_cell{nullptr};

// An interned str made once per process and kept.
PyObject* interned(std::atomic<PyObject*>& cell, const char* text) {
  if (PyObject* existing = cell.load(std::memory_order_acquire)) return existing;
  PyObject* made = PyUnicode_InternFromString(text);
  if (made == nullptr) MORLIT_PYTHON_API_CALL_FAILED();
  PyObject* expected = nullptr;
  if (!cell.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
    Py_DECREF(made);
    return expected;
  }
  return made;
}

PyResult<PyRef> make_module_function(PyObject* module, const MethodRecord& record) {
  PyRef module_name = PyRef::steal(PyModule_GetNameObject(module));
  if (!module_name) return pending_error();
  // Lives for the rest of the process, as the function object points to it.
  auto* definition = new PyMethodDef{
      record.name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(record.entry)),
      METH_FASTCALL | METH_KEYWORDS, record.doc};
  PyRef function = PyRef::steal(PyCMethod_New(definition, module, module_name.get(), nullptr));
  if (!function) return pending_error();
  return function;
}

PyStatus add_module_function(PyObject* module, PyRef function) {
  PyRef name =
      PyRef::steal(PyObject_GetAttr(function.get(), interned(name_attribute_cell, "__name__")));
  if (!name) return pending_error();
  if (!PyUnicode_Check(name.get())) return downcast_error(name.get(), "PyString");

  PyObject* all_name = interned(all_attribute_cell, "__all__");
  PyRef all = PyRef::steal(PyObject_GetAttr(module, all_name));
  if (all) {
    if (!PyList_Check(all.get())) return downcast_error(all.get(), "PyList");
  } else {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return pending_error();
    PyErr_Clear();
    all = PyRef::steal(PyList_New(0));
    if (!all) MORLIT_PYTHON_API_CALL_FAILED();
    if (PyObject_SetAttr(module, all_name, all.get()) != 0) return pending_error();
  }
  if (PyList_Append(all.get(), name.get()) != 0) {
    MORLIT_INTERNAL_FAULT("could not append __name__ to __all__: " + describe_pending_error());
  }
  if (PyObject_SetAttr(module, name.get(), function.get()) != 0) return pending_error();
  return Ok{};
}

PyStatus populate_module(PyObject* module) {
  for (const MethodRecord& record : kMethods) {
    PyResult<PyRef> function = make_module_function(module, record);
    MORLIT_RETURN_IF_ERROR(function);
    MORLIT_RETURN_IF_ERROR(add_module_function(module, function.take()));
  }
  return Ok{};
}

PyResult<PyRef> make_module() {
  const std::int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
  if (id == -1) return pending_error();
  std::int64_t recorded = -1;
  if (!interpreter_id_cell.compare_exchange_strong(recorded, id) && recorded != id) {
    return raise_error(PyExc_ImportError, kSubinterpreterRefusal);
  }
  if (PyObject* existing = module_cell.load(std::memory_order_acquire)) {
    return PyRef::borrow(existing);
  }
  // Made before any call can fault, so that raising a fault needs nothing new.
  MORLIT_RETURN_IF_ERROR(make_internal_fault_type());
  PyRef module = PyRef::steal(PyModule_Create2(&module_definition, PYTHON_API_VERSION));
  if (!module) return pending_error();
  MORLIT_RETURN_IF_ERROR(populate_module(module.get()));

  PyObject* expected = nullptr;
  if (!module_cell.compare_exchange_strong(expected, module.get(), std::memory_order_acq_rel)) {
    return PyRef::borrow(expected);
  }
  // The cell keeps its own reference for the rest of the process.
  Py_INCREF(module.get());
  return module;
}

}  // namespace
}  // namespace morlit::py

PyMODINIT_FUNC PyInit__morlit() {
  return morlit::py::guarded_entry([] { return morlit::py::make_module(); });
}
