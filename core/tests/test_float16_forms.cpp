// The hardware and software forms give the same patterns; NaN payloads of a sum with a NaN
// operand are the one allowed difference.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <tuple>
#include <vector>

#include "test_float16_support.h"

namespace morlit {
namespace {

using testing_f16::hex16;
using testing_f16::is_nan_pattern;
using testing_f16::SplitMix64;

class Float16Forms : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fp16_hardware_available()) {
      GTEST_SKIP() << "this processor has no float16 instructions";
    }
  }
  void TearDown() override { force_fp16_form(Fp16Form::Detect); }

  template <class Result>
  static std::vector<Result> under(Fp16Form form, std::size_t count,
                                   const std::function<Result(std::size_t)>& op) {
    force_fp16_form(form);
    std::vector<Result> results(count);
    for (std::size_t i = 0; i < count; ++i) {
      results[i] = op(i);
    }
    return results;
  }
};

TEST_F(Float16Forms, UnaryOperationsOnEveryPattern) {
  const auto every_result = [](std::size_t i) {
    const Float16 x{static_cast<std::uint16_t>(i)};
    std::array<std::uint16_t, 6> patterns = {f16_abs(x).bits};
    for (int m = 0; m < 5; ++m) {
      patterns[m + 1] = f16_round(x, static_cast<RoundingMode>(m)).bits;
    }
    return std::tuple{testing_f16::bits_of(f16_to_f32(x)), testing_f16::bits_of(f16_to_f64(x)),
                      patterns};
  };
  using Result = std::tuple<std::uint32_t, std::uint64_t, std::array<std::uint16_t, 6>>;
  const auto software = under<Result>(Fp16Form::Software, 0x10000, every_result);
  const auto hardware = under<Result>(Fp16Form::Hardware, 0x10000, every_result);
  for (std::size_t i = 0; i < 0x10000; ++i) {
    ASSERT_EQ(software[i], hardware[i]) << hex16(static_cast<std::uint16_t>(i));
  }
}

TEST_F(Float16Forms, HardwareConversionsMatchTheSoftwareOnes) {
  force_fp16_form(Fp16Form::Hardware);
  for (std::uint32_t p = 0; p <= 0xFFFF; ++p) {
    const Float16 x{static_cast<std::uint16_t>(p)};
    ASSERT_EQ(testing_f16::bits_of(f16_to_f32(x)), testing_f16::bits_of(soft::f16_to_f32(x)));
    ASSERT_EQ(testing_f16::bits_of(f16_to_f64(x)), testing_f16::bits_of(soft::f16_to_f64(x)));
  }
  // Every float32 exponent and sign, NaNs included, on an odd stride through the fractions.
  for (std::uint64_t p = 0; p <= 0xFFFFFFFFull; p += 4099) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(p));
    ASSERT_EQ(hex16(f32_to_f16(x).bits), hex16(soft::f32_to_f16(x).bits)) << std::hex << p;
  }
  SplitMix64 random(0xF0F64);
  for (int i = 0; i < 1'000'000; ++i) {
    const double x = std::bit_cast<double>(random.next());
    ASSERT_EQ(hex16(f64_to_f16(x).bits), hex16(soft::f64_to_f16(x).bits)) << std::hexfloat << x;
  }
}

TEST_F(Float16Forms, BinaryOperationsOnRandomPairs) {
  constexpr std::size_t kPairs = 4'000'000;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs(kPairs);
  SplitMix64 random(0xB1F16);
  for (auto& pair : pairs) {
    const std::uint64_t word = random.next();
    pair = {static_cast<std::uint16_t>(word), static_cast<std::uint16_t>(word >> 16)};
  }
  const auto operations = [&pairs](std::size_t i) {
    const Float16 a{pairs[i].first};
    const Float16 b{pairs[i].second};
    return std::array<std::uint16_t, 3>{f16_add(a, b).bits, f16_sub(a, b).bits,
                                        f16_rem_euclid(a, b).bits};
  };
  using Result = std::array<std::uint16_t, 3>;
  const auto software = under<Result>(Fp16Form::Software, kPairs, operations);
  const auto hardware = under<Result>(Fp16Form::Hardware, kPairs, operations);
  for (std::size_t i = 0; i < kPairs; ++i) {
    const auto [a, b] = pairs[i];
    if (is_nan_pattern(a) || is_nan_pattern(b)) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(is_nan_pattern(software[i][k]) && is_nan_pattern(hardware[i][k]))
            << hex16(a) << ", " << hex16(b) << " op " << k;
      }
    } else {
      ASSERT_EQ(software[i], hardware[i]) << hex16(a) << ", " << hex16(b);
    }
  }
}

}  // namespace
}  // namespace morlit
