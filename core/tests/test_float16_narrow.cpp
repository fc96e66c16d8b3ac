// float32 and float64 narrowed to float16, against an exact reference.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "test_float16_support.h"

namespace morlit {
namespace {

using testing_f16::hex16;
using testing_f16::nearest_f16;
using testing_f16::SplitMix64;

class Float16Narrow : public testing_f16::Fp16FormTest {};
MORLIT_INSTANTIATE_FOR_BOTH_FORMS(Float16Narrow);

// Counts mismatches instead of stopping at the first, to show how wide a fault is.
struct MismatchCounter {
  long checked = 0;
  long mismatches = 0;
  void check_f32(float x) {
    ++checked;
    const std::uint16_t got = f32_to_f16(x).bits;
    const std::uint16_t want = nearest_f16(static_cast<double>(x));
    if (got != want && ++mismatches <= 5) {
      ADD_FAILURE() << "f32_to_f16(" << std::hexfloat << x << ") = " << hex16(got) << ", expected "
                    << hex16(want);
    }
  }
  void check_f64(double x) {
    ++checked;
    const std::uint16_t got = f64_to_f16(x).bits;
    const std::uint16_t want = nearest_f16(x);
    if (got != want && ++mismatches <= 5) {
      ADD_FAILURE() << "f64_to_f16(" << std::hexfloat << x << ") = " << hex16(got) << ", expected "
                    << hex16(want);
    }
  }
};

// Exponent fields from below 2^-26 to above 2^16, both signs: every pattern on an odd stride
// (so every residue of the low bits occurs), then for every kept prefix the dropped bits that
// sit at, just below and just above the rounding midpoint.
TEST_P(Float16Narrow, Float32AcrossTheFloat16Range) {
  constexpr std::uint32_t kLowExponent = 100;   // 2^-27
  constexpr std::uint32_t kHighExponent = 144;  // 2^17
  MismatchCounter counter;
  for (std::uint32_t sign : {0u, 0x80000000u}) {
    const std::uint32_t first = sign | (kLowExponent << 23);
    const std::uint32_t last = sign | ((kHighExponent + 1) << 23);
    for (std::uint32_t p = first; p < last; p += 127) {
      counter.check_f32(std::bit_cast<float>(p));
    }
    for (std::uint32_t e = kLowExponent; e <= kHighExponent; ++e) {
      // Bits below float16's last place at this exponent (13 for normals, more below 2^-14).
      const int dropped = e >= 113 ? 13 : std::min(24, 13 + static_cast<int>(113 - e));
      const std::uint32_t mantissa_with_hidden_bit = 1u << 23;
      for (std::uint32_t prefix = 0; prefix < (1u << (24 - std::min(dropped, 24))); ++prefix) {
        const std::uint32_t midpoint = dropped >= 1 ? (1u << (dropped - 1)) : 0;
        const std::uint32_t full = (dropped >= 24) ? mantissa_with_hidden_bit : (1u << dropped);
        for (std::uint32_t low : {0u, 1u, midpoint - 1, midpoint, midpoint + 1, full - 1}) {
          const std::uint32_t fraction = ((prefix << dropped) | (low & (full - 1))) & 0x7FFFFFu;
          counter.check_f32(std::bit_cast<float>(sign | (e << 23) | fraction));
        }
      }
    }
  }
  EXPECT_EQ(counter.mismatches, 0) << "of " << counter.checked;
}

// float64 values in and around float16's range, plus exact ties and their neighbours.
TEST_P(Float16Narrow, Float64RandomAndTies) {
  SplitMix64 random(0xF16F64);
  MismatchCounter counter;
  for (int i = 0; i < 1'000'000; ++i) {
    const std::uint64_t sign = random.next() & 0x8000000000000000ull;
    const std::uint64_t exponent = 1023 - 30 + random.below(48);  // 2^-30 .. 2^17
    std::uint64_t fraction = random.next() & 0xFFFFFFFFFFFFFull;
    // Sparse fractions make ties and near-ties common.
    if (i % 3 == 0) {
      fraction &= ~((std::uint64_t{1} << random.below(52)) - 1);
    }
    counter.check_f64(std::bit_cast<double>(sign | (exponent << 52) | fraction));
  }
  for (int i = 0; i < 200'000; ++i) {
    // Halfway between a float16 and its successor, in every binade including the subnormals.
    const auto pattern = static_cast<std::uint16_t>(random.below(0x7C00));
    const double low = testing_f16::exact_value(pattern);
    const double high = testing_f16::exact_value(static_cast<std::uint16_t>(pattern + 1));
    const double tie = (low + high) / 2;  // exact: a float64 has bits to spare
    const double sign = (random.next() & 1) != 0 ? -1.0 : 1.0;
    counter.check_f64(sign * tie);
    counter.check_f64(sign * std::nextafter(tie, 0.0));
    counter.check_f64(sign * std::nextafter(tie, HUGE_VAL));
    counter.check_f32(static_cast<float>(sign * tie));
    counter.check_f32(static_cast<float>(sign * std::nextafter(tie, 0.0)));
    counter.check_f32(std::nextafter(static_cast<float>(sign * tie), 0.0f));
    counter.check_f32(std::nextafter(static_cast<float>(sign * tie), sign * HUGE_VALF));
  }
  EXPECT_EQ(counter.mismatches, 0) << "of " << counter.checked;
}

struct NarrowCase {
  double value;
  std::uint16_t expected;
};

TEST_P(Float16Narrow, Float64Boundaries) {
  const double tiny_tie = 0x1p-25;
  const NarrowCase cases[] = {
      {65504.0, 0x7BFF},
      {65519.998046875, 0x7BFF},  // just below the overflow midpoint
      {std::nextafter(65520.0, 0.0), 0x7BFF},
      {65520.0, 0x7C00},  // the midpoint rounds to the even pattern: infinity
      {-65520.0, 0xFC00},
      {DBL_MAX, 0x7C00},
      {-HUGE_VAL, 0xFC00},
      {1.0004882821813226, 0x3C01},  // rounded once, not through float32
      {1.0004882812500002, 0x3C01},  // 1 + 2^-11 + 2^-52: above the midpoint
      {1.00048828125, 0x3C00},       // 1 + 2^-11 exactly: tie to even
      {tiny_tie, 0x0000},            // 2^-25: tie to even, zero
      {-tiny_tie, 0x8000},
      {std::nextafter(tiny_tie, 1.0), 0x0001},
      {std::nextafter(tiny_tie, 0.0), 0x0000},
      {0x1.8p-24, 0x0002},          // tie between 1 and 2 units: even
      {0x1.4p-23, 0x0002},          // 2.5 units: tie to even
      {0x1p-14 - 0x1p-25, 0x0400},  // carries out of the subnormals
      {DBL_TRUE_MIN, 0x0000},
      {-DBL_TRUE_MIN, 0x8000},
      {-0.0, 0x8000},
      {0x1.ffcp-15, 0x03FF + 1},  // 1023.5 units: tie, even is 1024 = 2^-14
  };
  for (const NarrowCase& c : cases) {
    EXPECT_EQ(hex16(f64_to_f16(c.value).bits), hex16(c.expected)) << std::hexfloat << c.value;
  }
}

struct NanCase {
  std::uint64_t input;
  std::uint16_t expected;
};

TEST_P(Float16Narrow, NaNsStayQuietWithSignAndLeadingPayload) {
  const NanCase f64_cases[] = {
      {0x7FF0000000000001ull, 0x7E00},  // payload below the kept bits: the bare quiet NaN
      {0xFFF8000000000000ull, 0xFE00},
      {0x7FF4000000000000ull, 0x7F00},  // signalling, payload in the kept bits
      {0xFFFFFFFFFFFFFFFFull, 0xFFFF},
      {0x7FF0040000000000ull, 0x7E01},  // lowest kept payload bit
      {0x7FF003FFFFFFFFFFull, 0x7E00},
  };
  for (const NanCase& c : f64_cases) {
    EXPECT_EQ(hex16(f64_to_f16(std::bit_cast<double>(c.input)).bits), hex16(c.expected))
        << std::hex << c.input;
  }
  const NanCase f32_cases[] = {
      {0x7F800001u, 0x7E00}, {0xFFC00000u, 0xFE00}, {0x7FA00000u, 0x7F00},
      {0x7F802000u, 0x7E01}, {0xFFFFFFFFu, 0xFFFF},
  };
  for (const NanCase& c : f32_cases) {
    const auto input = static_cast<std::uint32_t>(c.input);
    EXPECT_EQ(hex16(f32_to_f16(std::bit_cast<float>(input)).bits), hex16(c.expected))
        << std::hex << input;
  }
}

TEST_P(Float16Narrow, Float32Boundaries) {
  const struct {
    float value;
    std::uint16_t expected;
  } cases[] = {
      {65519.99f, 0x7BFF},  {65520.0f, 0x7C00},
      {0x1p-25f, 0x0000},   {std::nextafter(0x1p-25f, 1.0f), 0x0001},
      {0x1.8p-24f, 0x0002}, {HUGE_VALF, 0x7C00},
      {-FLT_MAX, 0xFC00},   {FLT_TRUE_MIN, 0x0000},
      {-0.0f, 0x8000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex16(f32_to_f16(c.value).bits), hex16(c.expected)) << std::hexfloat << c.value;
  }
}

}  // namespace
}  // namespace morlit
