// The eleven element types, their traits, and what each (source, target) pair needs.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "morlit/float16.h"

namespace morlit {

template <class T>
struct ElementTraits;

#define MORLIT_DEFINE_ELEMENT(type, dtype_name, is_float_type)      \
  template <>                                                       \
  struct ElementTraits<type> {                                      \
    static constexpr std::string_view name = dtype_name;            \
    static constexpr bool is_float = is_float_type;                 \
    static constexpr int bits = static_cast<int>(sizeof(type) * 8); \
  };

MORLIT_DEFINE_ELEMENT(std::int8_t, "int8", false)
MORLIT_DEFINE_ELEMENT(std::int16_t, "int16", false)
MORLIT_DEFINE_ELEMENT(std::int32_t, "int32", false)
MORLIT_DEFINE_ELEMENT(std::int64_t, "int64", false)
MORLIT_DEFINE_ELEMENT(std::uint8_t, "uint8", false)
MORLIT_DEFINE_ELEMENT(std::uint16_t, "uint16", false)
MORLIT_DEFINE_ELEMENT(std::uint32_t, "uint32", false)
MORLIT_DEFINE_ELEMENT(std::uint64_t, "uint64", false)
MORLIT_DEFINE_ELEMENT(Float16, "float16", true)
MORLIT_DEFINE_ELEMENT(float, "float32", true)
MORLIT_DEFINE_ELEMENT(double, "float64", true)

#undef MORLIT_DEFINE_ELEMENT

// The element types in dtype-table order: index i of every per-dtype table is this type.
using ElementTypes =
    std::tuple<std::int8_t, std::int16_t, std::int32_t, std::int64_t, std::uint8_t, std::uint16_t,
               std::uint32_t, std::uint64_t, Float16, float, double>;
inline constexpr std::size_t kElementTypeCount = std::tuple_size_v<ElementTypes>;

template <std::size_t Index>
using ElementTypeAt = std::tuple_element_t<Index, ElementTypes>;

// The position of T in ElementTypes.
template <class T>
constexpr std::size_t element_index() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    std::size_t index = kElementTypeCount;
    ((std::is_same_v<T, ElementTypeAt<I>> ? (index = I, 0) : 0), ...);
    return index;
  }
  (std::make_index_sequence<kElementTypeCount>{});
}

// Calls f.template operator()<T>() for each of the eleven element types, in dtype-table order.
template <class F>
constexpr void for_each_element_type(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f.template operator()<ElementTypeAt<I>>(), ...);
  }
  (std::make_index_sequence<kElementTypeCount>{});
}

template <class T>
concept Element = requires {
  ElementTraits<T>::name;
};

template <class T>
concept IntegerElement = Element<T> && !ElementTraits<T>::is_float;

template <class T>
concept FloatElement = Element<T> && ElementTraits<T>::is_float;

// True when every value of integer S is a value of integer T.
template <IntegerElement S, IntegerElement T>
constexpr bool int_holds_all() {
  return std::cmp_greater_equal(std::numeric_limits<S>::min(), std::numeric_limits<T>::min()) &&
         std::cmp_less_equal(std::numeric_limits<S>::max(), std::numeric_limits<T>::max());
}

enum class PairKind { IntToInt, IntToFloat, FloatToInt, FloatToFloat };

template <Element S, Element T>
constexpr PairKind pair_kind() {
  if constexpr (IntegerElement<S>) {
    return IntegerElement<T> ? PairKind::IntToInt : PairKind::IntToFloat;
  } else {
    return IntegerElement<T> ? PairKind::FloatToInt : PairKind::FloatToFloat;
  }
}

// True when the pair converts through an engine loop; the other pairs are exact (copy,
// integer widening, exact int->float, float identity) and take no mode.
template <Element S, Element T>
constexpr bool has_engine_loop() {
  constexpr PairKind kind = pair_kind<S, T>();
  if constexpr (kind == PairKind::IntToInt) {
    return !int_holds_all<S, T>();
  } else if constexpr (kind == PairKind::IntToFloat) {
    // The target cannot hold every source value.
    return std::is_same_v<T, Float16> || (std::is_same_v<T, float> && sizeof(S) >= 4) ||
           (std::is_same_v<T, double> && sizeof(S) == 8);
  } else if constexpr (kind == PairKind::FloatToInt) {
    return true;
  } else {
    return !std::is_same_v<S, T> || std::is_same_v<S, Float16>;
  }
}

// Which modes a pair's pipeline hands to its loop.
// Integer to float16 is the one integer-to-float pair that can overflow its target.
template <Element S, Element T>
constexpr bool receives_out_of_range_mode() {
  return has_engine_loop<S, T>() &&
         (pair_kind<S, T>() != PairKind::IntToFloat || std::is_same_v<T, Float16>);
}

template <Element S, Element T>
constexpr bool receives_rounding_mode() {
  return has_engine_loop<S, T>() && pair_kind<S, T>() != PairKind::IntToInt;
}

}  // namespace morlit
