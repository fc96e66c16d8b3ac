// The exact oracle applied to the engine's element types: bit patterns in and out, one
// expected outcome per (source, target) pair, the scalar-map search included.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "morlit/cast_error.h"
#include "morlit/element_types.h"
#include "morlit/float16.h"
#include "morlit/modes.h"
#include "oracle_exact.h"

namespace exact_oracle {

static_assert(std::endian::native == std::endian::little, "patterns are read from the low bytes");

template <class T>
constexpr int width_of() {
  return static_cast<int>(sizeof(T) * 8);
}

template <class T>
constexpr std::uint64_t pattern_mask() {
  return width_of<T>() == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width_of<T>()) - 1;
}

// The bit pattern of an element, in the low bits.
template <class T>
std::uint64_t bits_of(T value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(T));
  return bits;
}

template <class T>
T from_bits(std::uint64_t bits) {
  T value;
  std::memcpy(&value, &bits, sizeof(T));
  return value;
}

template <class T>
constexpr Format format_of() {
  if constexpr (std::is_same_v<T, morlit::Float16>) {
    return binary16;
  } else if constexpr (std::is_same_v<T, float>) {
    return binary32;
  } else {
    static_assert(std::is_same_v<T, double>);
    return binary64;
  }
}

template <class T>
constexpr IntegerType integer_type_of() {
  return IntegerType{width_of<T>(), std::numeric_limits<T>::is_signed};
}

// The value of an integer pattern of type T.
template <class T>
i128 integer_value(std::uint64_t bits) {
  return static_cast<i128>(from_bits<T>(bits));
}

template <class S>
bool key_matches(std::uint64_t key, std::uint64_t element) {
  if constexpr (morlit::FloatElement<S>) {
    return float_key_matches(key, element, format_of<S>());
  } else {
    return (key & pattern_mask<S>()) == (element & pattern_mask<S>());
  }
}

// What converting the pattern x gives for the pair, by its kind.
template <class S, class T>
Outcome expected_outcome(std::uint64_t x, RoundingMode rounding, OutOfRangeMode out_of_range) {
  if constexpr (morlit::IntegerElement<S> && morlit::IntegerElement<T>) {
    return int_to_int(integer_value<S>(x), integer_type_of<S>(), integer_type_of<T>(),
                      out_of_range);
  } else if constexpr (morlit::IntegerElement<S>) {
    // Without an engine loop the conversion is exact.
    const RoundingMode mode =
        morlit::has_engine_loop<S, T>() ? rounding : RoundingMode::NearestEven;
    return int_to_float(integer_value<S>(x), format_of<T>(), mode, out_of_range);
  } else if constexpr (morlit::IntegerElement<T>) {
    return float_to_int(x, format_of<S>(), integer_type_of<T>(), rounding, out_of_range);
  } else {
    return float_to_float(x, format_of<S>(), format_of<T>(), rounding, out_of_range);
  }
}

// A scalar map held as patterns, in entry order.
struct MapEntries {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
};

template <class S, class T>
Outcome expected_with_map(const MapEntries& map, std::uint64_t x, RoundingMode rounding,
                          OutOfRangeMode out_of_range) {
  for (const auto& [key, target] : map.entries) {
    if (key_matches<S>(key, x)) return Outcome::store(target & pattern_mask<T>());
  }
  return expected_outcome<S, T>(x, rounding, out_of_range);
}

inline std::string hex(std::uint64_t bits) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), digits[bits & 15]);
    bits >>= 4;
  } while (bits != 0);
  return "0x" + text;
}

inline std::string describe(const Outcome& outcome) {
  if (!outcome.failed) return "stored " + hex(outcome.stored);
  if (!outcome.out_of_range) return "NonFinite{" + hex(outcome.value) + "}";
  return "OutOfRange{" + hex(outcome.value) + ", " + hex(outcome.min) + ", " + hex(outcome.max) +
         "}";
}

inline std::string describe(const morlit::CastResult& result) {
  if (!result) return "success";
  if (result->kind == morlit::CastError::Kind::NonFinite) {
    return "NonFinite{" + hex(bits_of(result->value)) + "}";
  }
  return "OutOfRange{" + hex(bits_of(result->value)) + ", " + hex(bits_of(result->min)) + ", " +
         hex(bits_of(result->max)) + "}";
}

// True when the engine's error is the expected one: the kind and the float64 patterns of the
// numbers the kind carries.
inline bool same_error(const Outcome& expected, const morlit::CastError& actual) {
  const bool range = actual.kind == morlit::CastError::Kind::OutOfRange;
  if (range != expected.out_of_range || bits_of(actual.value) != expected.value) return false;
  return !range || (bits_of(actual.min) == expected.min && bits_of(actual.max) == expected.max);
}

inline std::string name_of(RoundingMode mode) {
  return std::string(morlit::rounding_mode_name(mode));
}

// The absent mode has no name callers give; the tests call it "absent".
inline std::string name_of(OutOfRangeMode mode) {
  return mode == OutOfRangeMode::Absent ? "absent"
                                        : std::string(morlit::out_of_range_mode_name(mode));
}

inline constexpr RoundingMode all_rounding_modes[] = {
    RoundingMode::NearestEven, RoundingMode::TowardsZero, RoundingMode::TowardsPositive,
    RoundingMode::TowardsNegative, RoundingMode::NearestAway};
inline constexpr OutOfRangeMode all_out_of_range_modes[] = {
    OutOfRangeMode::Clamp, OutOfRangeMode::Wrap, OutOfRangeMode::Absent};

// Calls f.template operator()<S, T>() for each of the 121 pairs.
template <class F>
void for_each_pair(F&& f) {
  morlit::for_each_element_type([&]<class S>() {
    morlit::for_each_element_type([&]<class T>() { f.template operator()<S, T>(); });
  });
}

}  // namespace exact_oracle
