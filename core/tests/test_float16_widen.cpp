// Every float16 pattern widened to float32 and float64, and back.
#include <gtest/gtest.h>

#include "test_float16_support.h"

namespace morlit {
namespace {

using testing_f16::bits_of;
using testing_f16::exact_value;
using testing_f16::hex16;
using testing_f16::is_nan_pattern;

class Float16Widen : public testing_f16::Fp16FormTest {};
MORLIT_INSTANTIATE_FOR_BOTH_FORMS(Float16Widen);

TEST_P(Float16Widen, EveryPatternWidensExactly) {
  for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
    const auto bits = static_cast<std::uint16_t>(p);
    const float as_f32 = f16_to_f32(Float16{bits});
    const double as_f64 = f16_to_f64(Float16{bits});
    if (is_nan_pattern(bits)) {
      // Quiet, same sign, the ten payload bits at the top of the wider fraction.
      const std::uint32_t b32 = bits_of(as_f32);
      const std::uint64_t b64 = bits_of(as_f64);
      const std::uint32_t sign32 = (bits & 0x8000u) != 0 ? 0x80000000u : 0;
      const std::uint64_t sign64 = std::uint64_t{sign32} << 32;
      const std::uint32_t payload = bits & 0x3FFu;
      ASSERT_EQ(b32, sign32 | 0x7FC00000u | (payload << 13)) << hex16(bits);
      ASSERT_EQ(b64, sign64 | 0x7FF8000000000000ull | (std::uint64_t{payload} << 42))
          << hex16(bits);
      continue;
    }
    const double expected = exact_value(bits);
    // Bit equality also tells -0 from +0.
    ASSERT_EQ(bits_of(static_cast<double>(as_f32)), bits_of(expected)) << hex16(bits);
    ASSERT_EQ(bits_of(as_f64), bits_of(expected)) << hex16(bits);
  }
}

TEST_P(Float16Widen, EveryPatternSurvivesTheRoundTrip) {
  for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
    const Float16 x{static_cast<std::uint16_t>(p)};
    // A NaN comes back quiet with its sign and payload.
    const std::uint16_t expected = is_nan_pattern(x.bits) ? (x.bits | 0x0200u) : x.bits;
    ASSERT_EQ(f32_to_f16(f16_to_f32(x)).bits, expected) << hex16(x.bits);
    ASSERT_EQ(f64_to_f16(f16_to_f64(x)).bits, expected) << hex16(x.bits);
  }
}

TEST_P(Float16Widen, NamedPatterns) {
  EXPECT_EQ(bits_of(f16_to_f32(Float16{0x0001})), 0x33800000u);  // 2^-24
  EXPECT_EQ(bits_of(f16_to_f32(Float16{0x7C01})), 0x7FC02000u);  // quietened
  EXPECT_EQ(f16_to_f64(Float16{0xFBFF}), -65504.0);
  EXPECT_EQ(f16_to_f64(Float16{0x0400}), 0x1p-14);
  EXPECT_EQ(f16_to_f64(Float16{0x03FF}), 0x3FFp-24);
  EXPECT_EQ(f16_to_f32(Float16{0xFC00}), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(bits_of(f16_to_f32(Float16{0x8000})), 0x80000000u);
}

}  // namespace
}  // namespace morlit
