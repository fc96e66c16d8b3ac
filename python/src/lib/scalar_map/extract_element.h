// Conversion of one Python object to an element (a scalar-map key or value).
//
// Integer elements accept ints, int subclasses (bool included) and objects whose __index__
// returns an int, when the integer lies in the element type's range; never floats, never
// __int__. Float elements take the interpreter's own float conversion: floats and float
// subclasses by their stored value, then __float__, then __index__; nothing is range-checked,
// so a number beyond a narrower type becomes an infinity.
// On failure the exception stays pending and PyErr is returned.
#pragma once

#include <Python.h>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "errors/py_result.h"
#include "morlit/element_types.h"
#include "morlit/float16.h"

namespace morlit::py {

// The conversions the element types share.
PyResult<long> extract_long(PyObject* object);
PyResult<long long> extract_long_long(PyObject* object);
PyResult<unsigned long long> extract_unsigned_long_long(PyObject* object);
PyResult<double> extract_double(PyObject* object);
// OverflowError "out of range integral type conversion attempted".
PyErr raise_integer_out_of_range();

// A wide result narrowed to T after a range check of T's own.
template <IntegerElement T, class Wide>
PyResult<T> narrow_in_range(PyResult<Wide> wide) {
  MORLIT_RETURN_IF_ERROR(wide);
  if (std::cmp_less(wide.value(), std::numeric_limits<T>::min()) ||
      std::cmp_greater(wide.value(), std::numeric_limits<T>::max())) {
    return raise_integer_out_of_range();
  }
  return static_cast<T>(wide.value());
}

template <Element T>
PyResult<T> extract_element(PyObject* object) {
  if constexpr (FloatElement<T>) {
    PyResult<double> wide = extract_double(object);
    MORLIT_RETURN_IF_ERROR(wide);
    // Float16 from float64 in one rounding: going through float32 first would round twice and
    // move values such as 65519.998046875 to infinity.
    if constexpr (std::is_same_v<T, Float16>) {
      return f64_to_f16(wide.value());
    } else {
      return static_cast<T>(wide.value());
    }
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    PyResult<long long> wide = extract_long_long(object);
    MORLIT_RETURN_IF_ERROR(wide);
    return static_cast<std::int64_t>(wide.value());
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    PyResult<unsigned long long> wide = extract_unsigned_long_long(object);
    MORLIT_RETURN_IF_ERROR(wide);
    return static_cast<std::uint64_t>(wide.value());
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return narrow_in_range<T>(extract_unsigned_long_long(object));
  } else {
    // C long is 64 bits on some platforms, so even int32 cannot rely on the call's width.
    return narrow_in_range<T>(extract_long(object));
  }
}

}  // namespace morlit::py
