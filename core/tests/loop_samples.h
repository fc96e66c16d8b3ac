// Sample runs for the loop tests: source values of every sort for each element type, the
// bytes of a run, and the mode choices each pair's loop reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "oracle_engine_calls.h"

namespace exact_oracle {

template <class T>
std::string type_name() {
  return std::string(morlit::ElementTraits<T>::name);
}

template <class S, class T>
std::string pair_name() {
  return type_name<S>() + " -> " + type_name<T>();
}

// The pattern of S nearest to the number v.
template <class S>
std::uint64_t pattern_of(double v) {
  if constexpr (morlit::FloatElement<S>) {
    return nearest_pattern(bits_of(v), format_of<S>());
  } else {
    return static_cast<std::uint64_t>(static_cast<i128>(v)) & pattern_mask<S>();
  }
}

// Source values of every sort, as patterns of S: small and large, halves, the integer bounds,
// the float16 and float32 limits, zeros of both signs, infinities and NaNs.
template <class S>
std::vector<std::uint64_t> varied_values() {
  std::vector<std::uint64_t> values;
  if constexpr (morlit::FloatElement<S>) {
    for (double v : {0.0,
                     -0.0,
                     0.5,
                     -1.5,
                     2.5,
                     100.25,
                     255.5,
                     300.0,
                     -1000.0,
                     65504.0,
                     65520.0,
                     1e6,
                     2147483648.0,
                     3e9,
                     -3e9,
                     1e19,
                     1e300,
                     -1e-10,
                     0x1p-24,
                     std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
      values.push_back(pattern_of<S>(v));
    }
    constexpr Format f = format_of<S>();
    values.push_back(f.all_ones_exponent() | 1);  // signalling NaN
    values.push_back(f.sign_bit() | f.all_ones_exponent() | (std::uint64_t{1} << (f.width - 12)));
  } else {
    constexpr IntegerType type = integer_type_of<S>();
    for (i128 v : {i128{0},
                   i128{1},
                   i128{-1},
                   i128{2},
                   i128{100},
                   i128{127},
                   i128{128},
                   i128{255},
                   i128{256},
                   i128{-129},
                   i128{32767},
                   i128{40000},
                   i128{65535},
                   i128{70000},
                   i128{2147483647},
                   i128{2147483648},
                   (i128{1} << 32) + 5,
                   -(i128{1} << 40),
                   type.min(),
                   type.max()}) {
      if (v >= type.min() && v <= type.max()) {
        values.push_back(static_cast<std::uint64_t>(v) & type.mask());
      }
    }
  }
  return values;
}

template <class T>
std::vector<unsigned char> filled(std::size_t count, unsigned char byte) {
  return std::vector<unsigned char>(count * sizeof(T), byte);
}

template <class T>
std::uint64_t element_at(const unsigned char* bytes, std::size_t i) {
  T value;
  std::memcpy(&value, bytes + i * sizeof(T), sizeof(T));
  return bits_of(value);
}

template <class S>
std::vector<unsigned char> source_bytes(const std::vector<std::uint64_t>& patterns) {
  std::vector<unsigned char> bytes(patterns.size() * sizeof(S));
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    const S value = from_bits<S>(patterns[i]);
    std::memcpy(bytes.data() + i * sizeof(S), &value, sizeof(S));
  }
  return bytes;
}

// The modes a pair's loop reads; one choice for the pairs that read none.
template <class S, class T, class F>
void for_each_mode_choice(F&& f) {
  for (RoundingMode rounding : all_rounding_modes) {
    for (OutOfRangeMode range : all_out_of_range_modes) {
      if (!morlit::receives_rounding_mode<S, T>() && rounding != RoundingMode::NearestEven) {
        continue;
      }
      if (!morlit::receives_out_of_range_mode<S, T>() && range != OutOfRangeMode::Clamp) {
        continue;
      }
      f(rounding, range);
    }
  }
}

// The patterns among values that convert under the modes (no map), with their results.
template <class S, class T>
void converting(const std::vector<std::uint64_t>& values, RoundingMode rounding,
                OutOfRangeMode range, std::vector<std::uint64_t>& sources,
                std::vector<std::uint64_t>& results) {
  for (std::uint64_t x : values) {
    const Outcome outcome = expected_outcome<S, T>(x, rounding, range);
    if (outcome.failed) continue;
    sources.push_back(x);
    results.push_back(outcome.stored);
  }
}

}  // namespace exact_oracle
