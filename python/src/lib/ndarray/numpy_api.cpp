#include "ndarray/numpy_api.h"

#include <atomic>
#include <string>

#include "errors/exception_text.h"

namespace morlit::py::numpy {
namespace {

// Slots of the table, by NumPy's published numbering.
constexpr int kArrayTypeSlot = 2;
constexpr int kDescrFromTypeSlot = 45;
constexpr int kViewSlot = 137;
constexpr int kEquivTypesSlot = 182;
constexpr int kEmptySlot = 184;
constexpr int kFeatureVersionSlot = 211;

constexpr unsigned kFirstFeatureVersionWithWideItemSize = 18;

// The type numbers of NumPy's built-in types, NPY_HALF (23) the last of them.
constexpr int kBuiltinTypeNumbers = NPY_HALF + 1;

// Process-wide cells, set once under the interpreter lock; the first value stored stays.
std::atomic<const char*> module_name_cell{nullptr};
std::atomic<void* const*> table_cell{nullptr};
std::atomic<unsigned> feature_version_cell{0};

PyRef import_module(const char* name) {
  PyRef text = PyRef::steal(PyUnicode_FromString(name));
  if (!text) MORLIT_PYTHON_API_CALL_FAILED();
  return PyRef::steal(PyImport_Import(text.get()));
}

PyResult<const char*> compute_module_name() {
  PyRef numpy = import_module("numpy");
  if (!numpy) return pending_error();
  PyRef version = PyRef::steal(PyObject_GetAttrString(numpy.get(), "__version__"));
  if (!version) return pending_error();
  PyRef lib = import_module("numpy.lib");
  if (!lib) return pending_error();
  PyRef version_class = PyRef::steal(PyObject_GetAttrString(lib.get(), "NumpyVersion"));
  if (!version_class) return pending_error();
  PyRef parsed = PyRef::steal(PyObject_CallOneArg(version_class.get(), version.get()));
  if (!parsed) return pending_error();
  PyRef major_object = PyRef::steal(PyObject_GetAttrString(parsed.get(), "major"));
  if (!major_object) return pending_error();
  const long major = PyLong_AsLong(major_object.get());
  if (major == -1 && PyErr_Occurred() != nullptr) return PyErr{};
  if (major < 0 || major > 255) {
    return raise_error(PyExc_OverflowError, "out of range integral type conversion attempted");
  }
  return major < 2 ? "numpy.core.multiarray" : "numpy._core.multiarray";
}

PyResult<void* const*> load_table() {
  PyResult<const char*> name = multiarray_module_name();
  MORLIT_RETURN_IF_ERROR(name);
  PyRef module = import_module(name.value());
  if (!module) return pending_error();
  PyRef capsule = PyRef::steal(PyObject_GetAttrString(module.get(), "_ARRAY_API"));
  if (!capsule) return pending_error();
  if (!PyCapsule_CheckExact(capsule.get())) return downcast_error(capsule.get(), "PyCapsule");
  const char* capsule_name = PyCapsule_GetName(capsule.get());
  if (capsule_name == nullptr) PyErr_Clear();
  void* pointer = PyCapsule_GetPointer(capsule.get(), capsule_name);
  // A capsule without a table would only crash later: report it now.
  if (pointer == nullptr) return pending_error();
  // The capsule keeps the table alive: its reference is kept for the life of the process.
  capsule.release();
  return static_cast<void* const*>(pointer);
}

template <class Function>
Function table_entry(int slot) {
  return reinterpret_cast<Function>(array_api()[slot]);
}

}  // namespace

PyResult<const char*> multiarray_module_name() {
  if (const char* name = module_name_cell.load(std::memory_order_acquire)) return name;
  PyResult<const char*> computed = compute_module_name();
  MORLIT_RETURN_IF_ERROR(computed);
  const char* expected = nullptr;
  module_name_cell.compare_exchange_strong(expected, computed.value(), std::memory_order_acq_rel);
  return module_name_cell.load(std::memory_order_acquire);
}

void* const* array_api() {
  if (void* const* table = table_cell.load(std::memory_order_acquire)) return table;
  PyResult<void* const*> loaded = load_table();
  if (!loaded.ok()) {
    MORLIT_INTERNAL_FAULT("Failed to access NumPy array API capsule: " + describe_pending_error());
  }
  void* const* expected = nullptr;
  table_cell.compare_exchange_strong(expected, loaded.value(), std::memory_order_acq_rel);
  return table_cell.load(std::memory_order_acquire);
}

bool is_ndarray(PyObject* object) {
  auto* array_type = static_cast<PyTypeObject*>(array_api()[kArrayTypeSlot]);
  return Py_IS_TYPE(object, array_type) || PyType_IsSubtype(Py_TYPE(object), array_type);
}

unsigned feature_version() {
  if (const unsigned cached = feature_version_cell.load(std::memory_order_acquire)) return cached;
  const unsigned version = table_entry<unsigned (*)()>(kFeatureVersionSlot)();
  feature_version_cell.store(version, std::memory_order_release);
  return version;
}

npy_intp descriptor_item_size(PyObject* descriptor) {
  if (feature_version() >= kFirstFeatureVersionWithWideItemSize) {
    return reinterpret_cast<const DescriptorLayoutV2*>(descriptor)->elsize;
  }
  return reinterpret_cast<const DescriptorLayoutV1*>(descriptor)->elsize;
}

PyRef descriptor_from_type(int type_number) {
  // NumPy's descriptors of its built-in numbers are singletons: each is asked for once and its
  // reference kept for the life of the process (set under the interpreter lock).
  static PyObject* builtin[kBuiltinTypeNumbers] = {};
  const bool cached = type_number >= 0 && type_number < kBuiltinTypeNumbers;
  if (cached && builtin[type_number] != nullptr) return PyRef::borrow(builtin[type_number]);
  PyObject* descriptor = table_entry<PyObject* (*)(int)>(kDescrFromTypeSlot)(type_number);
  if (descriptor == nullptr) MORLIT_PYTHON_API_CALL_FAILED();
  if (cached) builtin[type_number] = PyRef::borrow(descriptor).release();
  return PyRef::steal(descriptor);
}

bool has_descriptor_of(PyObject* array, int type_number) {
  PyObject* descriptor = reinterpret_cast<PyObject*>(array_fields(array)->descr);
  if (descriptor == nullptr) MORLIT_PYTHON_API_CALL_FAILED();
  PyRef expected = descriptor_from_type(type_number);
  if (descriptor == expected.get()) return true;
  using EquivTypes = unsigned char (*)(PyObject*, PyObject*);
  return table_entry<EquivTypes>(kEquivTypesSlot)(descriptor, expected.get()) != 0;
}

PyRef plain_view(PyObject* array) {
  using View = PyObject* (*)(PyObject*, PyObject*, PyTypeObject*);
  auto* array_type = static_cast<PyTypeObject*>(array_api()[kArrayTypeSlot]);
  return PyRef::steal(table_entry<View>(kViewSlot)(array, nullptr, array_type));
}

PyResult<PyRef> new_array_for_overwrite(int type_number, std::span<const npy_intp> shape) {
  // Every element is written before the array is returned (or the array is dropped), so the
  // zero-fill a fresh NumPy array would get is skipped.
  using Empty = PyObject* (*)(int, const npy_intp*, PyObject*, int);
  PyRef descriptor = descriptor_from_type(type_number);
  PyObject* array = table_entry<Empty>(kEmptySlot)(static_cast<int>(shape.size()), shape.data(),
                                                   descriptor.release(), 0);
  if (array == nullptr) return pending_error();
  return PyRef::steal(array);
}

}  // namespace morlit::py::numpy
