// float16 addition, subtraction, absolute value, Euclidean remainder, rounding and ordering,
// each against exact double arithmetic.
#include <gtest/gtest.h>

#include <vector>

#include "test_float16_support.h"

namespace morlit {
namespace {

using testing_f16::exact_value;
using testing_f16::hex16;
using testing_f16::is_nan_pattern;
using testing_f16::nearest_f16;
using testing_f16::SplitMix64;

class Float16Arith : public testing_f16::Fp16FormTest {};
MORLIT_INSTANTIATE_FOR_BOTH_FORMS(Float16Arith);

// Second operands: the special patterns and a fixed random sample of the rest.
std::vector<std::uint16_t> partner_patterns() {
  std::vector<std::uint16_t> partners = {0x0000, 0x8000, 0x0001, 0x8001, 0x03FF, 0x0400,
                                         0x3C00, 0xBC00, 0x3800, 0x7BFF, 0xFBFF, 0x7800,
                                         0xF800, 0x5BF8, 0x7C00, 0xFC00, 0x7E00, 0xFD55};
  SplitMix64 random(0xADD16);
  for (int i = 0; i < 110; ++i) {
    partners.push_back(static_cast<std::uint16_t>(random.next()));
  }
  return partners;
}

// A NaN that the operation makes from non-NaN operands is the positive quiet NaN; with a NaN
// operand only NaN-ness is fixed (the forms may pass different payloads on).
void expect_arith_result(std::uint16_t got, double exact, std::uint16_t a, std::uint16_t b,
                         const char* op, long& mismatches) {
  bool ok;
  std::uint16_t want = 0;
  if (is_nan_pattern(a) || is_nan_pattern(b)) {
    ok = is_nan_pattern(got);
  } else {
    want = std::isnan(exact) ? std::uint16_t{0x7E00} : nearest_f16(exact);
    ok = got == want;
  }
  if (!ok && ++mismatches <= 5) {
    ADD_FAILURE() << hex16(a) << ' ' << op << ' ' << hex16(b) << " = " << hex16(got)
                  << ", expected "
                  << (is_nan_pattern(a) || is_nan_pattern(b) ? "NaN" : hex16(want));
  }
}

// The double sum of two float16 values is exact (their bits span at most 41 places), so
// rounding it once is the correctly rounded float16 sum.
TEST_P(Float16Arith, AddAndSubtractRoundCorrectly) {
  const std::vector<std::uint16_t> partners = partner_patterns();
  long mismatches = 0;
  for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
    const auto a = static_cast<std::uint16_t>(p);
    const double x = exact_value(a);
    for (std::uint16_t b : partners) {
      const double y = exact_value(b);
      expect_arith_result(f16_add(Float16{a}, Float16{b}).bits, x + y, a, b, "+", mismatches);
      expect_arith_result(f16_add(Float16{b}, Float16{a}).bits, y + x, b, a, "+", mismatches);
      expect_arith_result(f16_sub(Float16{a}, Float16{b}).bits, x - y, a, b, "-", mismatches);
      expect_arith_result(f16_sub(Float16{b}, Float16{a}).bits, y - x, b, a, "-", mismatches);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_P(Float16Arith, AddAndSubtractEdgeCases) {
  const struct {
    std::uint16_t a, b;
    bool subtract;
    std::uint16_t expected;
  } cases[] = {
      {0x7BFF, 0x4C00, false, 0x7C00},  // 65504 + 16: the tie at 65520 goes to infinity
      {0x7BFF, 0x4B80, false, 0x7BFF},  // 65504 + 15
      {0x8000, 0x8000, false, 0x8000},  // -0 + -0
      {0x0000, 0x8000, false, 0x0000},
      {0x7C00, 0xFC00, false, 0x7E00},  // inf + -inf: positive quiet NaN
      {0x7C00, 0x7C00, true, 0x7E00},
      {0xF800, 0x7800, true, 0xFC00},  // -32768 - 32768
      {0x3C00, 0x3C00, true, 0x0000},  // 1 - 1 is +0
      {0xBC00, 0xBC00, true, 0x0000},  // -1 - -1 is +0 too
      {0x0001, 0x0001, false, 0x0002},
      {0x03FF, 0x0001, false, 0x0400},  // subnormal sum carries into the normals
  };
  for (const auto& c : cases) {
    const Float16 got =
        c.subtract ? f16_sub(Float16{c.a}, Float16{c.b}) : f16_add(Float16{c.a}, Float16{c.b});
    EXPECT_EQ(hex16(got.bits), hex16(c.expected))
        << hex16(c.a) << (c.subtract ? " - " : " + ") << hex16(c.b);
  }
  EXPECT_TRUE(f16_is_nan(f16_add(Float16{0x7E00}, Float16{0x3C00})));
  EXPECT_TRUE(f16_is_nan(f16_sub(Float16{0x3C00}, Float16{0xFD00})));
}

TEST_P(Float16Arith, AbsoluteValueOfEveryPattern) {
  for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
    const auto a = static_cast<std::uint16_t>(p);
    const std::uint16_t got = f16_abs(Float16{a}).bits;
    if (is_nan_pattern(a)) {
      ASSERT_EQ(got, (a & 0x7FFFu) | 0x0200u) << hex16(a);  // quiet, positive, payload kept
    } else {
      ASSERT_EQ(got, nearest_f16(std::fabs(exact_value(a)))) << hex16(a);
    }
  }
  EXPECT_EQ(f16_abs(Float16{0x8000}).bits, 0x0000);
  EXPECT_EQ(f16_abs(Float16{0xFC01}).bits, 0x7E01);
}

double round_exactly(double x, RoundingMode mode) {
  switch (mode) {
    case RoundingMode::NearestEven:
      return std::nearbyint(x);
    case RoundingMode::TowardsZero:
      return std::trunc(x);
    case RoundingMode::TowardsPositive:
      return std::ceil(x);
    case RoundingMode::TowardsNegative:
      return std::floor(x);
    case RoundingMode::NearestAway:
      return std::round(x);
  }
  return x;
}

constexpr RoundingMode kAllModes[] = {RoundingMode::NearestEven, RoundingMode::TowardsZero,
                                      RoundingMode::TowardsPositive, RoundingMode::TowardsNegative,
                                      RoundingMode::NearestAway};

TEST_P(Float16Arith, RoundEveryPatternInEveryMode) {
  for (RoundingMode mode : kAllModes) {
    for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
      const auto a = static_cast<std::uint16_t>(p);
      const std::uint16_t got = f16_round(Float16{a}, mode).bits;
      if (is_nan_pattern(a)) {
        ASSERT_EQ(got, a | 0x0200u) << hex16(a) << " mode " << static_cast<int>(mode);
      } else {
        ASSERT_EQ(hex16(got), hex16(nearest_f16(round_exactly(exact_value(a), mode))))
            << hex16(a) << " mode " << static_cast<int>(mode);
      }
    }
  }
}

TEST_P(Float16Arith, RoundEdgeCases) {
  // Columns: nearest-even, towards-zero, towards-positive, towards-negative, nearest-away.
  const struct {
    std::uint16_t input;
    std::uint16_t expected[5];
  } cases[] = {
      {0x3800, {0x0000, 0x0000, 0x3C00, 0x0000, 0x3C00}},  // 0.5
      {0xC100, {0xC000, 0xC000, 0xC000, 0xC200, 0xC200}},  // -2.5
      {0x63FF, {0x6400, 0x63FE, 0x6400, 0x63FE, 0x6400}},  // 1023.5
      {0x37FF, {0x0000, 0x0000, 0x3C00, 0x0000, 0x0000}},  // 0.49975586
      {0xB800, {0x8000, 0x8000, 0x8000, 0xBC00, 0xBC00}},  // -0.5
      {0xB666, {0x8000, 0x8000, 0x8000, 0xBC00, 0x8000}},  // -0.4
      {0x4100, {0x4000, 0x4000, 0x4200, 0x4000, 0x4200}},  // 2.5
      {0x7C00, {0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00}},
      {0xFC00, {0xFC00, 0xFC00, 0xFC00, 0xFC00, 0xFC00}},
      {0x7BFF, {0x7BFF, 0x7BFF, 0x7BFF, 0x7BFF, 0x7BFF}},
      {0x8001, {0x8000, 0x8000, 0x8000, 0xBC00, 0x8000}},
  };
  for (const auto& c : cases) {
    for (int m = 0; m < 5; ++m) {
      EXPECT_EQ(hex16(f16_round(Float16{c.input}, kAllModes[m]).bits), hex16(c.expected[m]))
          << hex16(c.input) << " mode " << m;
    }
  }
}

// IEEE order on the exact values: NaN is unordered, -0 equals +0.
TEST_P(Float16Arith, LessThanMatchesIeeeOrder) {
  std::vector<std::uint16_t> partners = partner_patterns();
  partners.push_back(0x7C01);
  partners.push_back(0xFFFF);
  for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
    const auto a = static_cast<std::uint16_t>(p);
    const double x = exact_value(a);
    for (std::uint16_t b : partners) {
      const double y = exact_value(b);
      ASSERT_EQ(f16_lt(Float16{a}, Float16{b}), x < y) << hex16(a) << " < " << hex16(b);
      ASSERT_EQ(f16_lt(Float16{b}, Float16{a}), y < x) << hex16(b) << " < " << hex16(a);
    }
  }
}

// Euclidean remainder as the engine defines it: the exact remainder (sign of the dividend),
// lifted by |r| in float32 when negative, then narrowed.
TEST_P(Float16Arith, RemEuclidMatchesExactRemainder) {
  const std::vector<std::uint16_t> partners = partner_patterns();
  long mismatches = 0;
  for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
    const auto t = static_cast<std::uint16_t>(p);
    const double x = exact_value(t);
    for (std::uint16_t r : partners) {
      const double y = exact_value(r);
      double m = std::fmod(x, y);  // exact
      if (m < 0) {
        m = static_cast<double>(static_cast<float>(m + std::fabs(y)));  // exact sum, one rounding
      }
      expect_arith_result(f16_rem_euclid(Float16{t}, Float16{r}).bits, m, t, r, "rem", mismatches);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_P(Float16Arith, RemEuclidEdgeCases) {
  const struct {
    std::uint16_t t, r, expected;
  } cases[] = {
      {0xC000, 0x4200, 0x3C00},  // -2 by 3 is 1
      {0xC000, 0x7C00, 0x7C00},  // -2 by +inf is +inf
      {0x4000, 0x7C00, 0x4000},  // 2 by +inf is 2
      {0x7C00, 0x5C00, 0x7E00},  // +inf by 256 is NaN
      {0xDC00, 0x5C00, 0x8000},  // -256 by 256 is -0
      {0x4000, 0x0000, 0x7E00},  // by zero
      {0x5BF8, 0x5C00, 0x5BF8},  // 255 by 256
      {0x8001, 0x7BFF, 0x7BFF},  // tiny negative: 65504 - 2^-24 rounds back to 65504
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex16(f16_rem_euclid(Float16{c.t}, Float16{c.r}).bits), hex16(c.expected))
        << hex16(c.t) << " rem " << hex16(c.r);
  }
}

}  // namespace
}  // namespace morlit
