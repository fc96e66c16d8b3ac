// What every loop shares: run lengths, the scalar-map search, the destination after an
// error; and the buffers NumPy hands over (misaligned, or the source itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "loop_samples.h"
#include "oracle_engine_calls.h"
#include "vector_targets.h"

namespace {

MORLIT_VECTOR_TARGET_SUITE(LoopSkeleton);

MORLIT_VECTOR_TARGET_SUITE(LoopBuffers);

using namespace exact_oracle;
using morlit::Float16;

constexpr RoundingMode NE = RoundingMode::NearestEven;
constexpr OutOfRangeMode CL = OutOfRangeMode::Clamp;
constexpr OutOfRangeMode WR = OutOfRangeMode::Wrap;
constexpr OutOfRangeMode AB = OutOfRangeMode::Absent;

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

TEST_P(LoopSkeleton, EmptyRunsReadAndWriteNothing) {
  int pairs = 0;
  for_each_pair([&]<class S, class T>() {
    ++pairs;
    const std::uint64_t x = pattern_of<S>(1.0);
    for_each_mode_choice<S, T>([&](RoundingMode rounding, OutOfRangeMode range) {
      for (bool with_map : {false, true}) {
        const auto options =
            make_options<S, T>(with_map ? map_missing<S, T>(x) : MapEntries{}, rounding, range);
        SCOPED_TRACE((pair_name<S, T>() + ", " + name_of(rounding) + ", " + name_of(range)));
        EXPECT_FALSE((convert<S, T>(nullptr, 0, nullptr, 0, options)));
        const std::vector<unsigned char> src = source_bytes<S>({x, x, x});
        std::vector<unsigned char> dst = filled<T>(3, 0xA5);
        EXPECT_FALSE((convert<S, T>(src.data(), 0, dst.data(), 3, options)));
        EXPECT_FALSE((convert<S, T>(src.data(), 3, dst.data(), 0, options)));
        EXPECT_FALSE((convert<S, T>(nullptr, 0, dst.data(), 3, options)));
        EXPECT_FALSE((convert<S, T>(src.data(), 3, nullptr, 0, options)));
        EXPECT_EQ(dst, filled<T>(3, 0xA5));
      }
    });
  });
  EXPECT_EQ(pairs, 121);
}

// n is the smaller count: a longer destination keeps its tail, a longer source is cut short.
TEST_P(LoopSkeleton, UnequalRunLengths) {
  for_each_pair([&]<class S, class T>() {
    for_each_mode_choice<S, T>([&](RoundingMode rounding, OutOfRangeMode range) {
      std::vector<std::uint64_t> sources, results;
      converting<S, T>(varied_values<S>(), rounding, range, sources, results);
      const std::size_t n = sources.size();
      ASSERT_GE(n, 3u) << pair_name<S, T>();
      const std::vector<unsigned char> src = source_bytes<S>(sources);
      for (bool with_map : {false, true}) {
        SCOPED_TRACE((pair_name<S, T>() + ", " + name_of(rounding) + ", " + name_of(range) +
                      (with_map ? ", map" : "")));
        // A key no element meets: the pattern after the largest one, masked.
        const auto options = make_options<S, T>(
            with_map ? MapEntries{{{pattern_mask<S>() & 0x77, 0}}} : MapEntries{}, rounding, range);
        const bool key_met = with_map && [&] {
          for (std::uint64_t x : sources) {
            if (key_matches<S>(pattern_mask<S>() & 0x77, x)) return true;
          }
          return false;
        }();
        if (key_met) continue;
        // Destination longer by 5.
        std::vector<unsigned char> dst = filled<T>(n + 5, 0xC3);
        ASSERT_FALSE((convert<S, T>(src.data(), n, dst.data(), n + 5, options)));
        for (std::size_t i = 0; i < n; ++i) {
          ASSERT_EQ(hex(element_at<T>(dst.data(), i)), hex(results[i])) << "element " << i;
        }
        EXPECT_TRUE(std::all_of(dst.begin() + static_cast<std::ptrdiff_t>(n * sizeof(T)), dst.end(),
                                [](unsigned char b) { return b == 0xC3; }));
        // Source longer: only the destination's count is converted, nothing past it written.
        const std::size_t short_count = n - 2;
        std::vector<unsigned char> short_dst = filled<T>(n, 0x3C);
        ASSERT_FALSE((convert<S, T>(src.data(), n, short_dst.data(), short_count, options)));
        for (std::size_t i = 0; i < short_count; ++i) {
          ASSERT_EQ(hex(element_at<T>(short_dst.data(), i)), hex(results[i])) << "element " << i;
        }
        EXPECT_TRUE(
            std::all_of(short_dst.begin() + static_cast<std::ptrdiff_t>(short_count * sizeof(T)),
                        short_dst.end(), [](unsigned char b) { return b == 0x3C; }));
      }
    });
  });
}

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
        convert<S, T>(src.data(), elements.size(), dst.data(), elements.size(), options);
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

TEST_P(LoopSkeleton, FirstOfEqualKeysWins) {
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

TEST_P(LoopSkeleton, ZeroKeysMeetZerosOfEitherSign) {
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

TEST_P(LoopSkeleton, NanKeyMeetsEveryNan) {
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
TEST_P(LoopSkeleton, MappedElementsSkipEveryCheck) {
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

// A source value that fails under (rounding, range) for the pair, if there is one.
template <class S, class T>
bool failing_value(RoundingMode rounding, OutOfRangeMode range, std::uint64_t& x) {
  for (std::uint64_t v : varied_values<S>()) {
    if (expected_outcome<S, T>(v, rounding, range).failed) {
      x = v;
      return true;
    }
  }
  return false;
}

// The third of five elements fails: the first two are written, the last three untouched.
TEST_P(LoopSkeleton, DestinationAfterAnError) {
  int pairs_with_errors = 0;
  for_each_pair([&]<class S, class T>() {
    bool any = false;
    for_each_mode_choice<S, T>([&](RoundingMode rounding, OutOfRangeMode range) {
      std::uint64_t bad;
      if (!failing_value<S, T>(rounding, range, bad)) return;
      any = true;
      std::vector<std::uint64_t> sources, results;
      converting<S, T>(varied_values<S>(), rounding, range, sources, results);
      ASSERT_GE(sources.size(), 4u);
      const std::vector<std::uint64_t> run = {sources[1], sources[2], bad, sources[3], sources[1]};
      const std::vector<unsigned char> src = source_bytes<S>(run);
      for (bool with_map : {true, false}) {
        if (!with_map && takes_block_kernel<S, T>(true, rounding, range)) continue;
        SCOPED_TRACE((pair_name<S, T>() + ", " + name_of(rounding) + ", " + name_of(range) +
                      ", failing " + hex(bad) + (with_map ? ", map" : "")));
        // The key (a pattern none of the run holds, checked) never matches.
        const std::uint64_t key = pattern_of<S>(123.0);
        ASSERT_FALSE(key_matches<S>(key, run[0]) || key_matches<S>(key, run[1]) ||
                     key_matches<S>(key, bad));
        const auto options =
            make_options<S, T>(with_map ? MapEntries{{{key, 0}}} : MapEntries{}, rounding, range);
        std::vector<unsigned char> dst = filled<T>(5, 0xEE);
        const morlit::CastResult result = convert<S, T>(src.data(), 5, dst.data(), 5, options);
        ASSERT_TRUE(result);
        EXPECT_TRUE(same_error(expected_outcome<S, T>(bad, rounding, range), *result))
            << describe(result);
        EXPECT_EQ(hex(element_at<T>(dst.data(), 0)), hex(results[1]));
        EXPECT_EQ(hex(element_at<T>(dst.data(), 1)), hex(results[2]));
        EXPECT_TRUE(std::all_of(dst.begin() + 2 * sizeof(T), dst.end(),
                                [](unsigned char b) { return b == 0xEE; }));
      }
    });
    pairs_with_errors += any ? 1 : 0;
  });
  // Every loop pair can fail except the four exact float -> float ones and the nine integer ->
  // float ones that cannot overflow: the six with a float32 or float64 target, and int8, uint8
  // and int16 to float16.
  EXPECT_EQ(pairs_with_errors, 83 - 9 - 4);
}

// The first failing element is reported, even when a later one is further out of range.
TEST_P(LoopSkeleton, FirstFailureIsReported) {
  morlit::CastOptions<std::int64_t, std::int8_t> options;
  const std::int64_t src[] = {1, 200, 1000000, -1000000};
  std::int8_t dst[4] = {9, 9, 9, 9};
  const morlit::CastResult result = morlit::cast_slice(src, 4, dst, 4, options);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->value, 200.0);
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[1], 9);
}

// Element loads and stores do not assume alignment.
TEST_P(LoopBuffers, MisalignedRuns) {
  int pairs = 0;
  const auto check = [&]<class S, class T>() {
    ++pairs;
    for_each_mode_choice<S, T>([&](RoundingMode rounding, OutOfRangeMode range) {
      std::vector<std::uint64_t> values, results;
      // Several copies, so that block and vector paths see full blocks and a tail.
      for (int copy = 0; copy < 3; ++copy) {
        converting<S, T>(varied_values<S>(), rounding, range, values, results);
      }
      const std::size_t n = values.size();
      const std::vector<unsigned char> aligned_src = source_bytes<S>(values);
      for (bool with_map : {false, true}) {
        SCOPED_TRACE((pair_name<S, T>() + ", " + name_of(rounding) + ", " + name_of(range) +
                      (with_map ? ", map" : "")));
        std::vector<unsigned char> src(n * sizeof(S) + 1), dst(n * sizeof(T) + 1, 0);
        std::memcpy(src.data() + 1, aligned_src.data(), n * sizeof(S));
        const MapEntries map =
            with_map ? MapEntries{{{values[0], pattern_of<T>(9.0)}}} : MapEntries{};
        const auto options = make_options<S, T>(map, rounding, range);
        ASSERT_FALSE((convert<S, T>(src.data() + 1, n, dst.data() + 1, n, options)));
        for (std::size_t i = 0; i < n; ++i) {
          const Outcome want = expected_with_map<S, T>(map, values[i], rounding, range);
          ASSERT_EQ(hex(element_at<T>(dst.data() + 1, i)), hex(want.stored)) << "element " << i;
        }
      }
    });
  };
  check.operator()<std::int16_t, std::uint8_t>();
  check.operator()<std::int64_t, std::int32_t>();
  check.operator()<std::uint64_t, std::int64_t>();
  check.operator()<std::int32_t, float>();
  check.operator()<std::uint64_t, Float16>();
  check.operator()<double, std::int32_t>();
  check.operator()<float, std::uint8_t>();
  check.operator()<double, std::uint8_t>();
  check.operator()<Float16, std::int16_t>();
  check.operator()<double, float>();
  check.operator()<float, Float16>();
  check.operator()<Float16, double>();
  check.operator()<std::int8_t, std::int64_t>();
  check.operator()<double, double>();
  EXPECT_EQ(pairs, 14);
}

// Same-width pairs may convert in place: each element is read before it is written.
TEST_P(LoopBuffers, SourceIsDestination) {
  int pairs = 0;
  for_each_pair([&]<class S, class T>() {
    if constexpr (sizeof(S) == sizeof(T)) {
      ++pairs;
      for_each_mode_choice<S, T>([&](RoundingMode rounding, OutOfRangeMode range) {
        std::vector<std::uint64_t> values, results;
        for (int copy = 0; copy < 3; ++copy) {
          converting<S, T>(varied_values<S>(), rounding, range, values, results);
        }
        for (bool with_map : {false, true}) {
          SCOPED_TRACE((pair_name<S, T>() + ", " + name_of(rounding) + ", " + name_of(range) +
                        (with_map ? ", map" : "")));
          std::vector<unsigned char> buffer = source_bytes<S>(values);
          const MapEntries map =
              with_map ? MapEntries{{{values[1], pattern_of<T>(9.0)}}} : MapEntries{};
          const auto options = make_options<S, T>(map, rounding, range);
          ASSERT_FALSE(
              (convert<S, T>(buffer.data(), values.size(), buffer.data(), values.size(), options)));
          for (std::size_t i = 0; i < values.size(); ++i) {
            const Outcome want = expected_with_map<S, T>(map, values[i], rounding, range);
            ASSERT_EQ(hex(element_at<T>(buffer.data(), i)), hex(want.stored)) << "element " << i;
          }
        }
      });
    }
  });
  EXPECT_EQ(pairs, 31);
}

// In place with an error: the elements from the failing one on keep their source patterns.
TEST_P(LoopBuffers, SourceIsDestinationAfterAnError) {
  std::int16_t buffer[] = {1, 2, -1, 3, -4};
  morlit::CastOptions<std::int16_t, std::uint16_t> options;
  const morlit::CastResult result =
      morlit::cast_slice<std::int16_t, std::uint16_t>(buffer, 5, buffer, 5, options);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->value, -1.0);
  const std::int16_t want[] = {1, 2, -1, 3, -4};
  EXPECT_EQ(0, std::memcmp(buffer, want, sizeof want));

  std::int16_t wrapped[] = {1, -1, -32768, 32767};
  options.out_of_range = WR;
  ASSERT_FALSE((morlit::cast_slice<std::int16_t, std::uint16_t>(wrapped, 4, wrapped, 4, options)));
  const std::uint16_t want_wrapped[] = {1, 65535, 32768, 32767};
  EXPECT_EQ(0, std::memcmp(wrapped, want_wrapped, sizeof want_wrapped));

  std::int32_t clamped[] = {-5, 7, std::numeric_limits<std::int32_t>::min()};
  morlit::CastOptions<std::int32_t, std::uint32_t> clamp_options;
  clamp_options.out_of_range = CL;
  ASSERT_FALSE(
      (morlit::cast_slice<std::int32_t, std::uint32_t>(clamped, 3, clamped, 3, clamp_options)));
  const std::uint32_t want_clamped[] = {0, 7, 0};
  EXPECT_EQ(0, std::memcmp(clamped, want_clamped, sizeof want_clamped));

  float same[] = {1.5f, -0.0f, std::numeric_limits<float>::infinity(), 3e38f};
  const float want_same[] = {1.5f, -0.0f, std::numeric_limits<float>::infinity(), 3e38f};
  morlit::cast_slice_direct<float, float>(same, 4, same, 4, morlit::ScalarMap<float, float>{});
  EXPECT_EQ(0, std::memcmp(same, want_same, sizeof want_same));
}

}  // namespace
