// Calling the engine the same way for every pair, with options and scalar maps given as the
// oracle's patterns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "morlit/cast_options.h"
#include "morlit/cast_slice.h"
#include "oracle_pairs.h"

namespace exact_oracle {

template <class S, class T>
morlit::CastOptions<S, T> make_options(const MapEntries& map, RoundingMode rounding,
                                       OutOfRangeMode out_of_range) {
  morlit::CastOptions<S, T> options;
  options.scalar_map.reserve(map.entries.size());
  for (const auto& [key, target] : map.entries) {
    options.scalar_map.push_back(from_bits<S>(key), from_bits<T>(target));
  }
  options.out_of_range = out_of_range;
  options.rounding = rounding;
  return options;
}

// True when the call goes to a block kernel, whose destination after an error (and, for the
// checked float64->int32 kernel, whose error) differ from the element loop's.
template <class S, class T>
bool takes_block_kernel(bool map_empty, RoundingMode rounding, OutOfRangeMode out_of_range) {
  if (!map_empty) return false;
  if constexpr (std::is_same_v<S, double> && std::is_same_v<T, float>) {
    return rounding == RoundingMode::NearestEven;
  }
  if (rounding == RoundingMode::NearestAway) return false;
  if constexpr (std::is_same_v<T, std::uint8_t> &&
                (std::is_same_v<S, float> || std::is_same_v<S, double>)) {
    return out_of_range == OutOfRangeMode::Clamp;
  }
  if constexpr (std::is_same_v<S, double> && std::is_same_v<T, std::int32_t>) {
    return out_of_range != OutOfRangeMode::Wrap;
  }
  return false;
}

// A map of one entry whose key the element x never meets, to force the element loop.
template <class S, class T>
MapEntries map_missing(std::uint64_t x) {
  std::uint64_t key;
  if constexpr (morlit::FloatElement<S>) {
    // 1.0 unless x is 1.0 (then 2.0); no number key meets a NaN element.
    const std::uint64_t one = convert_exactly(0x3C00, binary16, format_of<S>());
    const std::uint64_t two = convert_exactly(0x4000, binary16, format_of<S>());
    key = float_key_matches(one, x, format_of<S>()) ? two : one;
  } else {
    key = x ^ 1;
  }
  return MapEntries{{{key & pattern_mask<S>(), 0}}};
}

}  // namespace exact_oracle
