// The eleven dtype names, and the dtype name of an array.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "errors/py_result.h"
#include "morlit/element_types.h"

namespace morlit::py {

inline constexpr auto kDtypeNames = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<std::string_view, kElementTypeCount>{ElementTraits<ElementTypeAt<I>>::name...};
}
(std::make_index_sequence<kElementTypeCount>{});

static_assert(kDtypeNames[0] == "int8" && kDtypeNames[4] == "uint8" && kDtypeNames[8] == "float16",
              "dtype_names.cpp finds a built-in dtype's index from its kind and width");

// Exact, case-sensitive match.
std::optional<std::size_t> dtype_index(std::string_view name);

// The index of `array.dtype.name` among the eleven; TypeError "Unsupported numpy dtype: {}" for
// any other name, and the error of a failing attribute or a name that is not a str.
PyResult<std::size_t> array_dtype_index(PyObject* array);

}  // namespace morlit::py
