// Exact reference values for the float16 tests, computed with plain double arithmetic and no
// bit tricks, and a fixture that runs a test under the software and the hardware forms.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

#include "cpu_features.h"
#include "morlit/float16.h"

namespace morlit {

inline void PrintTo(Fp16Form form, std::ostream* os) {
  *os << (form == Fp16Form::Hardware   ? "hardware"
          : form == Fp16Form::Software ? "software"
                                       : "detect");
}

namespace testing_f16 {

inline bool is_nan_pattern(std::uint16_t bits) {
  return (bits & 0x7FFFu) > 0x7C00u;
}

// The value of a non-NaN pattern: sign × significand × 2^exponent.
inline double exact_value(std::uint16_t bits) {
  const int exponent = (bits >> 10) & 0x1F;
  const int fraction = bits & 0x3FF;
  double magnitude;
  if (exponent == 0x1F) {
    magnitude = fraction == 0 ? std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::quiet_NaN();
  } else if (exponent == 0) {
    magnitude = std::ldexp(static_cast<double>(fraction), -24);
  } else {
    magnitude = std::ldexp(static_cast<double>(1024 + fraction), exponent - 25);
  }
  return (bits & 0x8000u) != 0 ? -magnitude : magnitude;
}

// The float16 nearest to a non-NaN double, ties to the even significand, from 65520 up infinite.
// The value is scaled so that float16's unit in the last place at its binade is 1; the
// scaling is by a power of two and floor/subtract are exact, so no step rounds.
inline std::uint16_t nearest_f16(double v) {
  const std::uint16_t sign = std::signbit(v) ? 0x8000 : 0;
  const double magnitude = std::fabs(v);
  if (magnitude == 0.0) {
    return sign;
  }
  if (std::isinf(magnitude)) {
    return static_cast<std::uint16_t>(sign | 0x7C00);
  }
  int binary_exponent = 0;
  std::frexp(magnitude, &binary_exponent);  // magnitude in [2^(e-1), 2^e)
  const int binade = std::max(binary_exponent - 1, -14);
  if (binade > 15) {
    return static_cast<std::uint16_t>(sign | 0x7C00);
  }
  const double scaled = std::ldexp(magnitude, 10 - binade);  // < 2048
  double units = std::floor(scaled);
  const double rest = scaled - units;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(units, 2.0) == 1.0)) {
    units += 1.0;
  }
  // Pattern arithmetic: a carry to 2048 units is the next binade, up to 0x7C00 = infinity.
  const int pattern = ((binade + 14) << 10) + static_cast<int>(units);
  return static_cast<std::uint16_t>(sign | std::min(pattern, 0x7C00));
}

inline std::string hex16(std::uint16_t bits) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", bits);
  return text;
}

inline std::uint32_t bits_of(float x) {
  return std::bit_cast<std::uint32_t>(x);
}
inline std::uint64_t bits_of(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

// A small deterministic generator, so failures reproduce.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(next() % bound); }

 private:
  std::uint64_t state_;
};

// Runs each test of a suite once per form; the hardware run is skipped on a processor
// without the float16 instructions.
class Fp16FormTest : public ::testing::TestWithParam<Fp16Form> {
 protected:
  void SetUp() override {
    if (GetParam() == Fp16Form::Hardware && !fp16_hardware_available()) {
      GTEST_SKIP() << "this processor has no float16 instructions";
    }
    force_fp16_form(GetParam());
    ASSERT_EQ(use_fp16_hardware(), GetParam() == Fp16Form::Hardware);
  }
  void TearDown() override { force_fp16_form(Fp16Form::Detect); }
};

inline std::string form_name(const ::testing::TestParamInfo<Fp16Form>& info) {
  return info.param == Fp16Form::Hardware ? "Hardware" : "Software";
}

#define MORLIT_INSTANTIATE_FOR_BOTH_FORMS(suite)                                                   \
  INSTANTIATE_TEST_SUITE_P(                                                                        \
      Forms, suite, ::testing::Values(::morlit::Fp16Form::Software, ::morlit::Fp16Form::Hardware), \
      ::morlit::testing_f16::form_name)

}  // namespace testing_f16
}  // namespace morlit
