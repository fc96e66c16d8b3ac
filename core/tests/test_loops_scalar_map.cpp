// The scalar-map search of every loop: which entry wins, zero and NaN keys, and a mapped
// element skipping every check.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "loop_samples.h"
#include "oracle_engine_calls.h"
#include "vector_targets.h"

namespace {

MORLIT_VECTOR_TARGET_SUITE(LoopScalarMap);

using namespace exact_oracle;
using morlit::Float16;

constexpr RoundingMode NE = RoundingMode::NearestEven;
constexpr OutOfRangeMode CL = OutOfRangeMode::Clamp;

// Converts patterns with a map under every mode the pair reads and compares with want.
template <class S, class T>
void expect_mapped(const MapEntries& map, const std::vector<std::uint64_t>& elements,
                   const std::vector<std::uint64_t>& want, const std::string& what) {
  for_each_mode_choice<S, T>([&](RoundingMode rounding, OutOfRangeMode range) {
    SCOPED_TRACE(
        (pair_name<S, T>() + ", " + name_of(rounding) + ", " + name_of(range) + ": " + what));
    const std::vector<unsigned char> src = source_bytes<S>(elements);
    std::vector<unsigned char> dst = filled<T>(elements.size(), 0);
    const auto options = make_options<S, T>(map, rounding, range);
    const morlit::CastResult result =
        morlit::cast_slice<S, T>(src.data(), elements.size(), dst.data(), elements.size(), options);
    ASSERT_FALSE(result) << describe(result);
    for (std::size_t i = 0; i < elements.size(); ++i) {
      EXPECT_EQ(hex(element_at<T>(dst.data(), i)), hex(want[i] & pattern_mask<T>()))
          << "element " << i << " " << hex(elements[i]);
    }
  });
}

// Target patterns that no conversion would give the elements below (including a signalling
// NaN for float targets, which must arrive unchanged).
template <class T>
std::uint64_t first_target() {
  if constexpr (morlit::FloatElement<T>) {
    return format_of<T>().all_ones_exponent() | 5;
  } else {
    return 0x6B;
  }
}
template <class T>
std::uint64_t second_target() {
  return pattern_of<T>(42.0);
}

TEST_P(LoopScalarMap, FirstOfEqualKeysWins) {
  for_each_pair([&]<class S, class T>() {
    const std::uint64_t three = pattern_of<S>(3.0), five = pattern_of<S>(5.0);
    const MapEntries map{
        {{five, second_target<T>()}, {three, first_target<T>()}, {three, second_target<T>()}}};
    const Outcome four = expected_outcome<S, T>(pattern_of<S>(4.0), NE, CL);
    expect_mapped<S, T>(map, {three, pattern_of<S>(4.0), three, five},
                        {first_target<T>(), four.stored, first_target<T>(), second_target<T>()},
                        "equal keys");
  });
}

TEST_P(LoopScalarMap, ZeroKeysMeetZerosOfEitherSign) {
  for_each_pair([&]<class S, class T>() {
    if constexpr (morlit::FloatElement<S>) {
      constexpr Format f = format_of<S>();
      const std::uint64_t plus = 0, minus = f.sign_bit();
      expect_mapped<S, T>(MapEntries{{{minus, first_target<T>()}, {plus, second_target<T>()}}},
                          {plus, minus}, {first_target<T>(), first_target<T>()}, "key -0");
      expect_mapped<S, T>(MapEntries{{{plus, second_target<T>()}, {minus, first_target<T>()}}},
                          {minus, plus}, {second_target<T>(), second_target<T>()}, "key +0");
    }
  });
}

TEST_P(LoopScalarMap, NanKeyMeetsEveryNan) {
  for_each_pair([&]<class S, class T>() {
    if constexpr (morlit::FloatElement<S>) {
      constexpr Format f = format_of<S>();
      const std::uint64_t quiet =
          f.all_ones_exponent() | (f.fraction_mask() ^ (f.fraction_mask() >> 1));
      const std::uint64_t signalling = f.all_ones_exponent() | 1;
      const std::uint64_t negative_payload = f.sign_bit() | quiet | 0x2A;
      const std::uint64_t seven = pattern_of<S>(7.0);
      // The first NaN key is a negative signalling NaN; the second is never reached; a number
      // meets only its own key.
      const MapEntries map{{{seven, second_target<T>()},
                            {f.sign_bit() | signalling, first_target<T>()},
                            {quiet, second_target<T>()}}};
      expect_mapped<S, T>(
          map, {quiet, signalling, negative_payload, seven},
          {first_target<T>(), first_target<T>(), first_target<T>(), second_target<T>()}, "NaN key");
    }
  });
}

// A mapped element is stored as it is, whatever the conversion would have said.
TEST_P(LoopScalarMap, MappedElementsSkipEveryCheck) {
  // int8 -> uint8 with no mode: every -1 becomes 255, -2 still fails.
  {
    morlit::CastOptions<std::int8_t, std::uint8_t> options;
    options.scalar_map.push_back(-1, 255);
    const std::int8_t src[] = {-1, 5, -1, -2, 7};
    std::uint8_t dst[] = {0, 0, 0, 0, 0};
    const morlit::CastResult result = morlit::cast_slice(src, 5, dst, 5, options);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, morlit::CastError::Kind::OutOfRange);
    EXPECT_EQ(result->value, -2.0);
    EXPECT_EQ(result->min, 0.0);
    EXPECT_EQ(result->max, 127.0);
    const std::uint8_t want[] = {255, 5, 255, 0, 0};
    EXPECT_EQ(0, std::memcmp(dst, want, 5));
  }
  // Float to integer: a NaN, infinities and out-of-range values under every mode.
  for_each_pair([&]<class S, class T>() {
    if constexpr (morlit::pair_kind<S, T>() == morlit::PairKind::FloatToInt) {
      constexpr Format f = format_of<S>();
      const std::uint64_t nan = f.all_ones_exponent() | 3, inf = f.all_ones_exponent();
      const std::uint64_t big = pattern_of<S>(-60000.0);
      const MapEntries map{{{nan, first_target<T>()},
                            {inf | f.sign_bit(), second_target<T>()},
                            {inf, second_target<T>()},
                            {big, first_target<T>()}}};
      expect_mapped<S, T>(
          map, {nan, inf, inf | f.sign_bit(), big},
          {first_target<T>(), second_target<T>(), second_target<T>(), first_target<T>()},
          "unconvertible elements mapped");
    }
  });
  // int32 -> float16: 70000 becomes 1.5 under every mode, where it would round to an infinity.
  expect_mapped<std::int32_t, Float16>(MapEntries{{{70000, 0x3E00}}}, {70000, 3, 70000},
                                       {0x3E00, 0x4200, 0x3E00}, "70000 mapped");
  // float64 -> float16: 1000000 becomes 0 and raises no error.
  {
    morlit::CastOptions<double, Float16> options;
    options.scalar_map.push_back(1000000.0, Float16{0});
    const double src[] = {1.0, 1000000.0, 2.0, -1000000.0, 3.0};
    Float16 dst[5] = {{0x1111}, {0x1111}, {0x1111}, {0x1111}, {0x1111}};
    const morlit::CastResult result = morlit::cast_slice(src, 5, dst, 5, options);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value, -1000000.0);
    EXPECT_EQ(dst[0].bits, 0x3C00);
    EXPECT_EQ(dst[1].bits, 0x0000);
    EXPECT_EQ(dst[2].bits, 0x4000);
    EXPECT_EQ(dst[3].bits, 0x1111);
    EXPECT_EQ(dst[4].bits, 0x1111);
  }
}

}  // namespace
