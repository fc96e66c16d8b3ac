// The eleven dtype names, and the dtype name of an array.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "morlit/element_types.h"
#include "py_result.h"

namespace morlit::py {

// The element types in dtype-table order; index i of every per-dtype table is this type.
using ElementTypes =
    std::tuple<std::int8_t, std::int16_t, std::int32_t, std::int64_t, std::uint8_t, std::uint16_t,
               std::uint32_t, std::uint64_t, Float16, float, double>;
inline constexpr std::size_t kElementTypeCount = std::tuple_size_v<ElementTypes>;

template <std::size_t Index>
using ElementTypeAt = std::tuple_element_t<Index, ElementTypes>;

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
