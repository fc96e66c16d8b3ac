// The vector forms of the loops with a float target (float narrowings and widenings, integer to
// float16) against their element loops, bit for bit, on the values where a rounding can go
// wrong: every float16 pattern, the float16 and float32 midpoints and their neighbours, values
// whose float32 rounding lands on a float16 midpoint, the overflow boundaries, NaN payloads
// and the integers around float16's largest value. Values are shuffled so that failing
// elements fall anywhere in a vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "morlit/cast_slice.h"
#include "morlit/float16.h"
#include "vector_targets.h"

namespace {

MORLIT_VECTOR_TARGET_SUITE(VectorFloatTargets);

using morlit::CastOptions;
using morlit::CastResult;
using morlit::Float16;
using morlit::OutOfRangeMode;
using morlit::RoundingMode;

constexpr RoundingMode all_roundings[] = {RoundingMode::NearestEven, RoundingMode::TowardsZero,
                                          RoundingMode::TowardsPositive,
                                          RoundingMode::TowardsNegative, RoundingMode::NearestAway};
constexpr OutOfRangeMode all_ranges[] = {OutOfRangeMode::Absent, OutOfRangeMode::Clamp,
                                         OutOfRangeMode::Wrap};

template <class E>
std::string name_of() {
  return std::string(morlit::ElementTraits<E>::name);
}

bool same_result(const CastResult& a, const CastResult& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->kind == b->kind &&
         std::bit_cast<std::uint64_t>(a->value) == std::bit_cast<std::uint64_t>(b->value) &&
         a->min == b->min && a->max == b->max;
}

template <class S>
std::uint64_t pattern_of(S x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof(S));
  return bits;
}

template <class S, class T>
CastResult run(const std::vector<S>& src, std::size_t pos, std::size_t n,
               std::vector<unsigned char>& dst, const CastOptions<S, T>& options) {
  return morlit::cast_slice<S, T>(src.data() + pos, n, dst.data() + pos * sizeof(T), n, options);
}

// The values in a fixed random order, converted under options with the fast paths (the
// suite's vector target) and with the element loop alone: every call returns the same result
// and leaves the same destination bytes. After a failure the next call starts past it.
template <class S, class T>
void expect_element_loop_results(std::vector<S> values, const CastOptions<S, T>& options) {
  std::shuffle(values.begin(), values.end(), std::mt19937_64(values.size()));
  const std::size_t n = values.size();
  std::vector<std::size_t> failing;
  for (std::size_t i = 0; i < n; ++i) {
    T one;
    if (morlit::cast_slice<S, T>(&values[i], 1, &one, 1, options)) failing.push_back(i);
  }
  failing.push_back(n);
  std::vector<unsigned char> vector_dst(n * sizeof(T), 0xA5), element_dst(n * sizeof(T), 0xA5);
  std::size_t pos = 0;
  for (const std::size_t fail : failing) {
    // Long enough past the failure for it to sit inside a group of the widest vectors.
    const std::size_t length = std::min(n, fail + 65) - pos;
    const CastResult vector_result = run<S, T>(values, pos, length, vector_dst, options);
    morlit::vector::enable_fast_paths(false);
    const CastResult element_result = run<S, T>(values, pos, length, element_dst, options);
    morlit::vector::enable_fast_paths(true);
    ASSERT_TRUE(same_result(vector_result, element_result))
        << name_of<S>() << " -> " << name_of<T>() << ": results differ for the run from " << pos;
    for (std::size_t i = pos; i < pos + length; ++i) {
      ASSERT_EQ(0, std::memcmp(vector_dst.data() + i * sizeof(T),
                               element_dst.data() + i * sizeof(T), sizeof(T)))
          << name_of<S>() << " -> " << name_of<T>() << ", rounding "
          << static_cast<int>(options.rounding) << ", out of range "
          << static_cast<int>(options.out_of_range) << ": element " << i << " of source pattern "
          << std::hex << pattern_of(values[i]);
    }
    if (fail >= n) break;
    pos = fail + 1;
  }
}

// Every rounding and out-of-range mode with no map, then two maps: a few keys compared one by
// one (a NaN key among them for float sources) and enough keys to be tested as a range.
template <class S, class T>
void expect_element_loop_results_in_every_mode(const std::vector<S>& values) {
  for (const RoundingMode rounding : all_roundings) {
    for (const OutOfRangeMode out_of_range : all_ranges) {
      CastOptions<S, T> options;
      options.rounding = rounding;
      options.out_of_range = out_of_range;
      expect_element_loop_results<S, T>(values, options);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  for (const std::size_t keys : {3, 7}) {
    CastOptions<S, T> options;
    options.rounding = RoundingMode::TowardsPositive;
    for (std::size_t k = 0; k < keys; ++k) {
      options.scalar_map.push_back(values[(k * 7919) % values.size()], T{});
    }
    if constexpr (morlit::FloatElement<S> && !std::is_same_v<S, Float16>) {
      options.scalar_map.push_back(std::numeric_limits<S>::quiet_NaN(), T{});
    }
    expect_element_loop_results<S, T>(values, options);
  }
}

// The element loop is the oracle: the suite's element-loop instance has nothing to compare.
#define SKIP_ELEMENT_LOOP_INSTANCE() \
  if (GetParam() == 0) GTEST_SKIP() << "the element loop is the oracle here"

template <class F>
F next_toward(F x, F direction) {
  return std::nextafter(x, direction);
}

// float16 values (every finite pattern of both signs) as F, with the midpoints to their
// neighbours away from zero, the neighbours of those midpoints in F, and each value's own
// neighbours in F.
template <class F>
std::vector<F> around_float16_values() {
  std::vector<F> values;
  for (std::uint32_t bits = 0; bits <= 0x7C00; ++bits) {
    for (const std::uint32_t sign : {0u, 0x8000u}) {
      const auto value = static_cast<F>(morlit::f16_to_f64(Float16{std::uint16_t(bits | sign)}));
      const auto next =
          static_cast<F>(morlit::f16_to_f64(Float16{std::uint16_t((bits + 1) | sign)}));
      const F far =
          value < 0 ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
      values.push_back(value);
      values.push_back(next_toward(value, far));
      values.push_back(next_toward(value, -far));
      if (bits < 0x7C00) {
        const F midpoint = (value + next) / 2;
        values.push_back(midpoint);
        values.push_back(next_toward(midpoint, far));
        values.push_back(next_toward(midpoint, -far));
      }
    }
  }
  return values;
}

// NaNs of both signs, quiet and signalling, with payloads that a narrowing keeps in part.
template <class F>
std::vector<F> nans() {
  using Bits = std::conditional_t<sizeof(F) == 8, std::uint64_t, std::uint32_t>;
  constexpr int fraction_bits = std::numeric_limits<F>::digits - 1;
  const Bits exponent = Bits(~Bits{0} >> 1) & ~((Bits{1} << fraction_bits) - 1);
  std::vector<F> values;
  std::mt19937_64 random(5);
  for (int i = 0; i < 256; ++i) {
    Bits payload = Bits(random()) & ((Bits{1} << fraction_bits) - 1);
    if (payload == 0) payload = 1;
    const Bits sign = (i & 1) ? Bits(~(~Bits{0} >> 1)) : Bits{0};
    values.push_back(std::bit_cast<F>(Bits(sign | exponent | payload)));
  }
  return values;
}

TEST_P(VectorFloatTargets, Float16WidensAndKeepsEveryPattern) {
  SKIP_ELEMENT_LOOP_INSTANCE();
  std::vector<Float16> patterns;
  for (std::uint32_t bits = 0; bits <= 0xFFFF; ++bits)
    patterns.push_back(Float16{std::uint16_t(bits)});
  expect_element_loop_results_in_every_mode<Float16, float>(patterns);
  expect_element_loop_results_in_every_mode<Float16, double>(patterns);
  expect_element_loop_results_in_every_mode<Float16, Float16>(patterns);
}

TEST_P(VectorFloatTargets, Float32Widens) {
  SKIP_ELEMENT_LOOP_INSTANCE();
  std::vector<float> values = nans<float>();
  std::mt19937_64 random(3);
  for (int i = 0; i < 20000; ++i) values.push_back(std::bit_cast<float>(std::uint32_t(random())));
  expect_element_loop_results_in_every_mode<float, double>(values);
}

TEST_P(VectorFloatTargets, Float32ToFloat16AtEveryMidpoint) {
  SKIP_ELEMENT_LOOP_INSTANCE();
  std::vector<float> values = around_float16_values<float>();
  const std::vector<float> more = nans<float>();
  values.insert(values.end(), more.begin(), more.end());
  for (const float v : {65519.99609375f, 65520.0f, 1e6f, 3.4028234663852886e38f, 1e-30f,
                        std::numeric_limits<float>::denorm_min()}) {
    values.push_back(v);
    values.push_back(-v);
  }
  expect_element_loop_results_in_every_mode<float, Float16>(values);
}

// A float64 whose float32 rounding is a float16 midpoint, without being one, is rounded once:
// the float16 nearest to it.
TEST_P(VectorFloatTargets, Float64ToFloat16RoundsOnce) {
  SKIP_ELEMENT_LOOP_INSTANCE();
  std::vector<double> values = around_float16_values<double>();
  const std::vector<double> more = nans<double>();
  values.insert(values.end(), more.begin(), more.end());
  std::mt19937_64 random(11);
  for (std::uint32_t bits = 0; bits < 0x7C00; bits += 1 + random() % 16) {
    const double value = morlit::f16_to_f64(Float16{std::uint16_t(bits)});
    const double next = morlit::f16_to_f64(Float16{std::uint16_t(bits + 1)});
    const double midpoint = (value + next) / 2;
    for (const double offset : {0x1p-30, -0x1p-30, 0x1p-40, -0x1p-40}) {
      values.push_back(midpoint + midpoint * offset);
      values.push_back(-(midpoint + midpoint * offset));
    }
  }
  for (const double v : {65519.998046875, 65519.99999, 65520.0, 1e300, 1e-300, 0x1p-1074}) {
    values.push_back(v);
    values.push_back(-v);
  }
  expect_element_loop_results_in_every_mode<double, Float16>(values);
}

TEST_P(VectorFloatTargets, Float64ToFloat32AtMidpointsAndBounds) {
  SKIP_ELEMENT_LOOP_INSTANCE();
  std::vector<double> values = nans<double>();
  std::mt19937_64 random(13);
  for (int i = 0; i < 30000; ++i) {
    const float value = std::bit_cast<float>(std::uint32_t(random()) & 0xFF7FFFFFu);
    if (value != value) continue;
    const float next = std::nextafter(value, value < 0 ? -INFINITY : INFINITY);
    const double midpoint = (double(value) + double(next)) / 2;
    for (const double v : {double(value), midpoint, std::nextafter(midpoint, 0.0),
                           std::nextafter(midpoint, 2 * midpoint)}) {
      values.push_back(v);
    }
  }
  // Around float32's largest value and the midpoint above it, the overflow boundary.
  const double largest = std::numeric_limits<float>::max();
  const double beyond = 0x1p128 - 0x1p103;
  for (const double v : {largest, beyond, 0x1p128, 1e300, 1e-50, 0x1p-150, 0x1p-149 * 1.5}) {
    for (const double w : {v, std::nextafter(v, 0.0), std::nextafter(v, INFINITY)}) {
      values.push_back(w);
      values.push_back(-w);
    }
  }
  values.push_back(INFINITY);
  values.push_back(-INFINITY);
  expect_element_loop_results_in_every_mode<double, float>(values);
}

// Every value of the 8- and 16-bit types; the wider ones around float16's largest values, at
// their own ends and at random.
template <class S>
std::vector<S> integers_for_float16() {
  std::vector<S> values;
  constexpr auto low = std::numeric_limits<S>::min();
  constexpr auto high = std::numeric_limits<S>::max();
  if constexpr (sizeof(S) <= 2) {
    for (std::int64_t v = low; v <= high; ++v) values.push_back(static_cast<S>(v));
  } else {
    for (std::int64_t v = -70000; v <= 70000; ++v) {
      if (std::is_signed_v<S> || v >= 0) values.push_back(static_cast<S>(v));
    }
    std::mt19937_64 random(17);
    for (int i = 0; i < 4000; ++i) values.push_back(static_cast<S>(random()));
    for (const S v : {low, high, S(low + 1), S(high - 1), S(high / 2 + 1)}) values.push_back(v);
  }
  return values;
}

TEST_P(VectorFloatTargets, IntegersToFloat16) {
  SKIP_ELEMENT_LOOP_INSTANCE();
  const auto check = [&]<class S>() {
    SCOPED_TRACE(name_of<S>());
    const std::vector<S> values = integers_for_float16<S>();
    for (const RoundingMode rounding : all_roundings) {
      CastOptions<S, Float16> options;
      options.rounding = rounding;
      expect_element_loop_results<S, Float16>(values, options);
    }
    CastOptions<S, Float16> options;
    options.rounding = RoundingMode::NearestAway;
    for (std::size_t k = 0; k < 6; ++k) {
      options.scalar_map.push_back(values[(k * 7919) % values.size()], Float16{0x3C00});
    }
    expect_element_loop_results<S, Float16>(values, options);
  };
  check.operator()<std::int8_t>();
  check.operator()<std::uint8_t>();
  check.operator()<std::int16_t>();
  check.operator()<std::uint16_t>();
  check.operator()<std::int32_t>();
  check.operator()<std::uint32_t>();
  check.operator()<std::int64_t>();
  check.operator()<std::uint64_t>();
}

}  // namespace
