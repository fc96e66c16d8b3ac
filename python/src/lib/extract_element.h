// The extraction of each element type, selected by type so the parser stays generic.
#pragma once

#include <Python.h>

#include <cstdint>
#include <type_traits>

#include "extract_float.h"
#include "extract_integer.h"
#include "morlit/element_types.h"
#include "py_result.h"

namespace morlit::py {

template <Element T>
PyResult<T> extract_element(PyObject* object) {
  if constexpr (std::is_same_v<T, std::int8_t>) {
    return extract_int8(object);
  } else if constexpr (std::is_same_v<T, std::uint8_t>) {
    return extract_uint8(object);
  } else if constexpr (std::is_same_v<T, std::int16_t>) {
    return extract_int16(object);
  } else if constexpr (std::is_same_v<T, std::uint16_t>) {
    return extract_uint16(object);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return extract_int32(object);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return extract_uint32(object);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return extract_int64(object);
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return extract_uint64(object);
  } else if constexpr (std::is_same_v<T, Float16>) {
    return extract_float16(object);
  } else if constexpr (std::is_same_v<T, float>) {
    return extract_float32(object);
  } else {
    static_assert(std::is_same_v<T, double>);
    return extract_float64(object);
  }
}

}  // namespace morlit::py
