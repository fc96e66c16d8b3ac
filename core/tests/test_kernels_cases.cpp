// The block kernels on hand-picked runs: rounding and limits, which elements are stored when a
// block fails, the error a block reports, and destinations of other lengths. Every case runs
// through every form this build has (entry point, each block-loop set, scalar drivers).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "vector/kernel_forms.h"

namespace morlit {
namespace {

using kernels::Kernel;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double i32_min = -2147483648.0;
constexpr double i32_max = 2147483647.0;
constexpr double f32_max = 3.4028234663852886e38;

constexpr std::uint8_t nearest_even = 0, towards_zero = 1, towards_positive = 2,
                       towards_negative = 3;
constexpr std::uint8_t check_on = 1, check_off = 0;

// Left in destination elements the kernel must not write.
constexpr std::uint8_t sentinel_byte = 0xA5;

struct Case {
  std::string label;
  Kernel kernel;
  std::uint8_t mode;
  std::vector<double> source;
  // One per destination element: the value stored, or nullopt where the sentinel stays.
  std::vector<std::optional<double>> expected;
  CastResult error;
};

double read_target(Kernel kernel, const std::vector<std::uint8_t>& dst, std::size_t i) {
  if (kernels::target_width(kernel) == 1) return dst[i];
  if (kernel == Kernel::Float64ToFloat32) {
    float value;
    std::memcpy(&value, dst.data() + 4 * i, 4);
    return value;
  }
  std::int32_t value;
  std::memcpy(&value, dst.data() + 4 * i, 4);
  return value;
}

// Equal values with equal signs; any two NaNs of the same sign.
bool same_number(double a, double b) {
  if (std::signbit(a) != std::signbit(b)) return false;
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

void expect_error(const CastResult& actual, const CastResult& expected) {
  ASSERT_EQ(actual.has_value(), expected.has_value());
  if (!expected) return;
  EXPECT_EQ(actual->kind, expected->kind);
  EXPECT_TRUE(same_number(actual->value, expected->value)) << actual->value;
  if (expected->kind == CastError::Kind::OutOfRange) {
    EXPECT_EQ(actual->min, expected->min);
    EXPECT_EQ(actual->max, expected->max);
  }
}

void run_case(const Case& c) {
  SCOPED_TRACE(c.label);
  std::vector<std::uint8_t> src(c.source.size() * kernels::source_width(c.kernel));
  for (std::size_t i = 0; i < c.source.size(); ++i) {
    if (c.kernel == Kernel::Float32ToUint8Clamp) {
      const auto value = static_cast<float>(c.source[i]);
      std::memcpy(src.data() + 4 * i, &value, 4);
    } else {
      std::memcpy(src.data() + 8 * i, &c.source[i], 8);
    }
  }
  const std::size_t width = kernels::target_width(c.kernel);
  for (const kernels::KernelForm& form : kernels::kernel_forms()) {
    SCOPED_TRACE(form.name);
    std::vector<std::uint8_t> dst(c.expected.size() * width, sentinel_byte);
    const CastResult result = kernels::run_kernel(c.kernel, form, src.data(), c.source.size(),
                                                  dst.data(), c.expected.size(), c.mode);
    expect_error(result, c.error);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      if (c.expected[i]) {
        EXPECT_TRUE(same_number(read_target(c.kernel, dst, i), *c.expected[i]))
            << "element " << i << ": " << read_target(c.kernel, dst, i) << " expected "
            << *c.expected[i];
      } else {
        for (std::size_t k = 0; k < width; ++k) {
          EXPECT_EQ(dst[i * width + k], sentinel_byte) << "element " << i << " was written";
        }
      }
    }
  }
}

std::vector<std::optional<double>> stored(std::initializer_list<double> values) {
  return {values.begin(), values.end()};
}
// The elements from `from` on keep the sentinel.
std::vector<std::optional<double>> stored_up_to(std::initializer_list<double> values,
                                                std::size_t from) {
  std::vector<std::optional<double>> out(values.begin(), values.end());
  for (std::size_t i = from; i < out.size(); ++i) out[i] = std::nullopt;
  return out;
}

CastResult non_finite(double value) {
  return CastError::non_finite(value);
}
CastResult int32_range(double value) {
  return CastError::out_of_range(value, i32_min, i32_max);
}
CastResult float32_range(double value) {
  return CastError::out_of_range(value, -f32_max, f32_max);
}

TEST(KernelCases, RoundsAndLimitsToUint8) {
  const std::vector<Case> cases = {
      {"ties to even, limits",
       Kernel::Float32ToUint8Clamp,
       nearest_even,
       {1.2, 2.5, -3, 300, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5},
       stored({1, 2, 0, 255, 4, 6, 6, 8, 8, 10}),
       std::nullopt},
      {"halves at the ends, infinities",
       Kernel::Float32ToUint8Clamp,
       nearest_even,
       {0.5, 1.5, 254.5, 255.5, -0.5, inf, -inf},
       stored({0, 2, 254, 255, 0, 255, 0}),
       std::nullopt},
      {"float64 source",
       Kernel::Float64ToUint8Clamp,
       nearest_even,
       {1.2, 2.5, -3, 300, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5},
       stored({1, 2, 0, 255, 4, 6, 6, 8, 8, 10}),
       std::nullopt},
      {"towards zero",
       Kernel::Float64ToUint8Clamp,
       towards_zero,
       {254.99, 0.99, -0.99, -1.5, 255.7, 3.5, 1e300, -0.0, 7.999999999},
       stored({254, 0, 0, 0, 255, 3, 255, 0, 7}),
       std::nullopt},
      {"towards positive",
       Kernel::Float32ToUint8Clamp,
       towards_positive,
       {254.2, 0.01, -0.5, -1.5, 255.2, 3.5, 1e30, -0.0, 7.25},
       stored({255, 1, 0, 0, 255, 4, 255, 0, 8}),
       std::nullopt},
      {"towards negative",
       Kernel::Float64ToUint8Clamp,
       towards_negative,
       {254.9, 0.01, -0.5, -0.0, 255.9, 3.5, 256, 1e-300, 7.75},
       stored({254, 0, 0, 0, 255, 3, 255, 0, 7}),
       std::nullopt},
  };
  for (const Case& c : cases) run_case(c);
}

TEST(KernelCases, Uint8NanStopsItsWholeBlock) {
  const std::vector<Case> cases = {
      {"NaN in the tail: the block and the tail before it are stored",
       Kernel::Float32ToUint8Clamp,
       nearest_even,
       {1.2, 2.5, -3, 300, 4.5, 5.5, 6.5, 7.5, 8.5, nan},
       stored_up_to({1, 2, 0, 255, 4, 6, 6, 8, 8, 0}, 9),
       non_finite(nan)},
      {"NaN inside the first block: nothing stored",
       Kernel::Float32ToUint8Clamp,
       nearest_even,
       {1.2, 2.5, -3, 300, 4.5, nan, 6.5, 7.5, 8.5, 9.5},
       stored_up_to({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0),
       non_finite(nan)},
      {"float64, NaN at index 7 of nine",
       Kernel::Float64ToUint8Clamp,
       towards_zero,
       {1, 2, 3, 4, 5, 6, 7, nan, 9},
       stored_up_to({0, 0, 0, 0, 0, 0, 0, 0, 0}, 0),
       non_finite(nan)},
      {"NaN in the second block: the first is stored",
       Kernel::Float64ToUint8Clamp,
       nearest_even,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, nan, 15, 16},
       stored_up_to({0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8),
       non_finite(nan)},
      {"the first NaN of the block is reported",
       Kernel::Float32ToUint8Clamp,
       nearest_even,
       {0, 1, -nan, 3, nan, 5, 6, 7},
       stored_up_to({0, 0, 0, 0, 0, 0, 0, 0}, 0),
       non_finite(-nan)},
  };
  for (const Case& c : cases) run_case(c);
}

TEST(KernelCases, Int32CheckedReportsNanFirstAndTheUnroundedValue) {
  const std::vector<Case> cases = {
      {"NaN after an out-of-range element of the same pair",
       Kernel::Float64ToInt32Checked,
       nearest_even,
       {1, 2, 3e9, nan},
       stored_up_to({1, 2, 0, 0}, 2),
       non_finite(nan)},
      {"out of range in the first pair",
       Kernel::Float64ToInt32Checked,
       nearest_even,
       {1, 2147483647.6, 5},
       stored_up_to({0, 0, 0}, 0),
       int32_range(2147483647.6)},
      {"out of range in the tail",
       Kernel::Float64ToInt32Checked,
       nearest_even,
       {1, 5, 2147483647.6},
       stored_up_to({1, 5, 0}, 2),
       int32_range(2147483647.6)},
      {"values that round into range",
       Kernel::Float64ToInt32Checked,
       nearest_even,
       {-2147483648.4, 2147483647.4, 2.5},
       stored({-2147483648.0, 2147483647.0, 2}),
       std::nullopt},
      {"the earlier out-of-range element of a pair",
       Kernel::Float64ToInt32Checked,
       nearest_even,
       {-3e9, 4e9},
       stored_up_to({0, 0}, 0),
       int32_range(-3e9)},
      {"-2147483648.5 is a tie to the even bound",
       Kernel::Float64ToInt32Checked,
       nearest_even,
       {-2147483648.5, 0},
       stored({-2147483648.0, 0}),
       std::nullopt},
      {"2147483647.5 is a tie to 2^31",
       Kernel::Float64ToInt32Checked,
       nearest_even,
       {0, 2147483647.5},
       stored_up_to({0, 0}, 0),
       int32_range(2147483647.5)},
      {"towards negative keeps -2147483648.5 out",
       Kernel::Float64ToInt32Checked,
       towards_negative,
       {7.5, -7.5, -2147483648.0, -2147483648.5},
       stored_up_to({7, -8, 0, 0}, 2),
       int32_range(-2147483648.5)},
      {"towards positive admits 2147483646.5",
       Kernel::Float64ToInt32Checked,
       towards_positive,
       {2147483646.5, -2147483648.9, 2147483647.0, 2147483647.1},
       stored_up_to({2147483647.0, -2147483648.0, 0, 0}, 2),
       int32_range(2147483647.1)},
      {"towards zero",
       Kernel::Float64ToInt32Checked,
       towards_zero,
       {2147483647.9, -2147483648.9, -2147483649.0, 0},
       stored_up_to({2147483647.0, -2147483648.0, 0, 0}, 2),
       int32_range(-2147483649.0)},
      {"infinity",
       Kernel::Float64ToInt32Checked,
       towards_zero,
       {1, 2, -inf},
       stored_up_to({1, 2, 0}, 2),
       int32_range(-inf)},
  };
  for (const Case& c : cases) run_case(c);
}

TEST(KernelCases, Int32ClampLimitsAndStopsAtNan) {
  const std::vector<Case> cases = {
      {"nearest even",
       Kernel::Float64ToInt32Clamp,
       nearest_even,
       {1, 3e9, -3e9, 2.5, 7},
       stored({1, i32_max, i32_min, 2, 7}),
       std::nullopt},
      {"towards positive",
       Kernel::Float64ToInt32Clamp,
       towards_positive,
       {1, 3e9, -3e9, 2.5, 7},
       stored({1, i32_max, i32_min, 3, 7}),
       std::nullopt},
      {"NaN as the tail",
       Kernel::Float64ToInt32Clamp,
       nearest_even,
       {1, 3e9, -3e9, 2.5, nan},
       stored_up_to({1, i32_max, i32_min, 2, 0}, 4),
       non_finite(nan)},
      {"NaN second in a pair",
       Kernel::Float64ToInt32Clamp,
       towards_negative,
       {-1.5, 1.5, inf, nan, 4},
       stored_up_to({-2, 1, 0, 0, 0}, 2),
       non_finite(nan)},
  };
  for (const Case& c : cases) run_case(c);
}

TEST(KernelCases, Float64ToFloat32StoresEverythingThenChecks) {
  const std::vector<Case> cases = {
      {"overflow with the check",
       Kernel::Float64ToFloat32,
       check_on,
       {1e39, 2, 3},
       stored({inf, 2, 3}),
       float32_range(1e39)},
      {"overflow under clamp",
       Kernel::Float64ToFloat32,
       check_off,
       {1e39, 2, 3},
       stored({inf, 2, 3}),
       std::nullopt},
      {"an infinite source is no error",
       Kernel::Float64ToFloat32,
       check_on,
       {inf, 1e39, 5},
       stored({inf, inf, 5}),
       float32_range(1e39)},
      {"NaN is no error",
       Kernel::Float64ToFloat32,
       check_on,
       {nan, 1, -1e40},
       stored({nan, 1, -inf}),
       float32_range(-1e40)},
      {"the first overflow is reported, later ones stored",
       Kernel::Float64ToFloat32,
       check_on,
       {0.1, 2, 3, 4, 5, -1e300, 7, 1e39, 9},
       stored({0.1f, 2, 3, 4, 5, -inf, 7, inf, 9}),
       float32_range(-1e300)},
      {"the largest float32 and the midpoint above it",
       Kernel::Float64ToFloat32,
       check_on,
       {f32_max, 0x1.fffffefffffffp127, -0x1.ffffffp127, 0},
       stored({f32_max, f32_max, -inf, 0}),
       float32_range(-0x1.ffffffp127)},
  };
  for (const Case& c : cases) run_case(c);
}

TEST(KernelCases, DestinationLengthBoundsTheRun) {
  const std::vector<Case> cases = {
      {"longer destination keeps its tail",
       Kernel::Float32ToUint8Clamp,
       nearest_even,
       {1, 2, 3},
       stored_up_to({1, 2, 3, 0, 0}, 3),
       std::nullopt},
      {"longer destination, int32",
       Kernel::Float64ToInt32Checked,
       nearest_even,
       {1, 2, 3},
       stored_up_to({1, 2, 3, 0}, 3),
       std::nullopt},
      {"shorter destination, only its elements converted",
       Kernel::Float64ToUint8Clamp,
       nearest_even,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       stored({1, 2, 3, 4, 5, 6, 7, 8, 9}),
       std::nullopt},
      {"a NaN beyond the destination is never read",
       Kernel::Float64ToInt32Clamp,
       nearest_even,
       {1, 2, 3, nan},
       stored({1, 2, 3}),
       std::nullopt},
      {"an overflow beyond the destination is not reported",
       Kernel::Float64ToFloat32,
       check_on,
       {1, 2, 1e39},
       stored({1, 2}),
       std::nullopt},
      {"blocks are counted on the destination",
       Kernel::Float32ToUint8Clamp,
       nearest_even,
       {1, 2, 3, 4, 5, 6, nan, 8, 9, 10},
       stored_up_to({1, 2, 3, 4, 5, 6, 0}, 6),
       non_finite(nan)},
      {"empty destination", Kernel::Float64ToInt32Checked, nearest_even, {nan}, {}, std::nullopt},
      {"empty source",
       Kernel::Float64ToFloat32,
       check_on,
       {},
       stored_up_to({0, 0}, 0),
       std::nullopt},
  };
  for (const Case& c : cases) run_case(c);
}

// NearestAway is never passed by the loops; a direct call rounds halves away from zero, and
// any larger byte does the same.
TEST(KernelCases, NearestAwayAndUnknownBytesRoundHalvesAway) {
  for (const std::uint8_t mode : {std::uint8_t{4}, std::uint8_t{200}}) {
    const std::vector<Case> cases = {
        {"uint8",
         Kernel::Float32ToUint8Clamp,
         mode,
         {0.5, 1.5, 2.5, -0.5, 254.5, 0.49999997f, 3.4, 3.6},
         stored({1, 2, 3, 0, 255, 0, 3, 4}),
         std::nullopt},
        {"int32 checked",
         Kernel::Float64ToInt32Checked,
         mode,
         {-2.5, 0.49999999999999994, -2147483648.4, -2147483648.5},
         stored_up_to({-3, 0, 0, 0}, 2),
         int32_range(-2147483648.5)},
        {"int32 clamp",
         Kernel::Float64ToInt32Clamp,
         mode,
         {-2.5, 2.5, 2147483647.5},
         stored({-3, 3, i32_max}),
         std::nullopt},
    };
    for (const Case& c : cases) run_case(c);
  }
}

}  // namespace
}  // namespace morlit
