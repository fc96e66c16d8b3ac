// The float64 values whose rounded value fits int32, per rounding mode: lowest <= x < beyond.
// Testing the source against these bounds spares a rounding instruction SSE2 does not have.
#pragma once

#include <bit>
#include <cstdint>

#include "morlit/modes.h"

namespace morlit::x86 {

struct Int32SourceRange {
  double lowest;
  double beyond;
};

// The least float64 above a finite, non-zero v.
constexpr double float64_above(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  return std::bit_cast<double>(v < 0 ? bits - 1 : bits + 1);
}

template <RoundingMode mode>
constexpr Int32SourceRange int32_source_range() {
  if constexpr (mode == RoundingMode::NearestEven) {
    // -2147483648.5 is a tie that goes to the even -2147483648; 2147483647.5 goes to 2^31.
    return {-2147483648.5, 2147483647.5};
  } else if constexpr (mode == RoundingMode::TowardsZero) {
    return {float64_above(-2147483649.0), 2147483648.0};
  } else if constexpr (mode == RoundingMode::TowardsPositive) {
    return {float64_above(-2147483649.0), float64_above(2147483647.0)};
  } else {
    static_assert(mode == RoundingMode::TowardsNegative);
    return {-2147483648.0, 2147483648.0};
  }
}

}  // namespace morlit::x86
