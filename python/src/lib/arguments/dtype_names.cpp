#include "arguments/dtype_names.h"

#include <string>

#include "errors/exception_text.h"
#include "interface_texts.h"
#include "ndarray/numpy_api.h"
#include "py_ref.h"

namespace morlit::py {
namespace {

// For a plain ndarray whose descriptor is one of NumPy's own numeric ones, `dtype.name` is its
// kind's name followed by its width in bits; reading it there skips NumPy's Python-level name
// property, which costs more than a small conversion.
std::optional<std::size_t> builtin_dtype_index(PyObject* array) {
  if (!Py_IS_TYPE(array, static_cast<PyTypeObject*>(numpy::array_api()[2]))) return std::nullopt;
  PyObject* descriptor = reinterpret_cast<PyObject*>(numpy::array_fields(array)->descr);
  if (descriptor == nullptr) return std::nullopt;
  const auto* prefix = reinterpret_cast<const numpy::DescriptorPrefix*>(descriptor);
  switch (prefix->type_num) {
    case NPY_BYTE:
    case NPY_UBYTE:
    case NPY_SHORT:
    case NPY_USHORT:
    case NPY_INT:
    case NPY_UINT:
    case NPY_LONG:
    case NPY_ULONG:
    case NPY_LONGLONG:
    case NPY_ULONGLONG:
    case NPY_HALF:
    case NPY_FLOAT:
    case NPY_DOUBLE:
      break;
    default:
      return std::nullopt;
  }
  // Only NumPy's own descriptor class for that number, never a look-alike.
  if (!Py_IS_TYPE(descriptor, Py_TYPE(numpy::descriptor_from_type(prefix->type_num).get()))) {
    return std::nullopt;
  }
  // The name is the kind's ("int", "uint", "float") followed by the width in bits, and the
  // dtype table lists each kind's names by width: int8 is 0, uint8 4, float16 8.
  const npy_intp width = numpy::descriptor_item_size(descriptor);
  const std::size_t width_rank = width == 1   ? 0
                                 : width == 2 ? 1
                                 : width == 4 ? 2
                                 : width == 8 ? 3
                                              : 4;
  if (width_rank == 4) return std::nullopt;
  switch (prefix->kind) {
    case 'i':
      return width_rank;
    case 'u':
      return 4 + width_rank;
    case 'f':
      if (width_rank == 0) return std::nullopt;
      return 7 + width_rank;
    default:
      return std::nullopt;
  }
}

PyResult<PyRef> attribute(PyObject* object, const char* name) {
  PyRef text = PyRef::steal(PyUnicode_FromString(name));
  if (!text) MORLIT_PYTHON_API_CALL_FAILED();
  PyRef value = PyRef::steal(PyObject_GetAttr(object, text.get()));
  if (!value) return pending_error();
  return value;
}

}  // namespace

std::optional<std::size_t> dtype_index(std::string_view name) {
  for (std::size_t index = 0; index < kDtypeNames.size(); ++index) {
    if (kDtypeNames[index] == name) return index;
  }
  return std::nullopt;
}

PyResult<std::size_t> array_dtype_index(PyObject* array) {
  if (std::optional<std::size_t> builtin = builtin_dtype_index(array)) return *builtin;

  PyResult<PyRef> dtype = attribute(array, "dtype");
  MORLIT_RETURN_IF_ERROR(dtype);
  PyResult<PyRef> name = attribute(dtype.value().get(), "name");
  MORLIT_RETURN_IF_ERROR(name);
  if (!PyUnicode_Check(name.value().get())) return downcast_error(name.value().get(), "PyString");
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(name.value().get(), &size);
  if (text == nullptr) return pending_error();
  const std::string_view read(text, static_cast<std::size_t>(size));
  if (std::optional<std::size_t> index = dtype_index(read)) return *index;
  return raise_error(PyExc_TypeError, kUnsupportedNumpyDtype + std::string(read));
}

}  // namespace morlit::py
