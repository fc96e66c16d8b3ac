#include "cast_functions.h"

#include <string>

#include "caller_output_shape.h"
#include "dtype_names.h"
#include "pair_dispatch.h"

namespace morlit::py {

PyResult<PyRef> cast_array_impl(PyObject* arr, std::string_view target_dtype, PairModes modes,
                                PyObject* entries) {
  PyResult<std::size_t> source = array_dtype_index(arr);
  if (!source.ok()) return PyErr{};
  const std::optional<std::size_t> target = dtype_index(target_dtype);
  if (!target) {
    return raise_error(PyExc_TypeError, "Unsupported target dtype: " + std::string(target_dtype));
  }
  return kCastArrayPairs[source.value() * kElementTypeCount + *target](arr, modes, entries);
}

PyResult<PyRef> cast_array_into_impl(PyObject* arr, PyObject* out, PairModes modes,
                                     PyObject* entries) {
  PyResult<std::size_t> source = array_dtype_index(arr);
  if (!source.ok()) return PyErr{};
  PyResult<std::size_t> target = array_dtype_index(out);
  if (!target.ok()) return PyErr{};
  if (!check_same_shape(arr, out).ok()) return PyErr{};
  return kCastArrayIntoPairs[source.value() * kElementTypeCount + target.value()](arr, out, modes,
                                                                                  entries);
}

}  // namespace morlit::py
