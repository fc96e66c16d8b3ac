// The buffers NumPy hands over: misaligned, or the source itself.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "loop_samples.h"
#include "oracle_engine_calls.h"
#include "vector_targets.h"

namespace {

MORLIT_VECTOR_TARGET_SUITE(LoopBuffers);

using namespace exact_oracle;
using morlit::Float16;

constexpr OutOfRangeMode CL = OutOfRangeMode::Clamp;
constexpr OutOfRangeMode WR = OutOfRangeMode::Wrap;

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
        ASSERT_FALSE((morlit::cast_slice<S, T>(src.data() + 1, n, dst.data() + 1, n, options)));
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
          ASSERT_FALSE((morlit::cast_slice<S, T>(buffer.data(), values.size(), buffer.data(),
                                                 values.size(), options)));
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
  morlit::cast_slice<float, float>(same, 4, same, 4, morlit::CastOptions<float, float>{});
  EXPECT_EQ(0, std::memcmp(same, want_same, sizeof want_same));
}

}  // namespace
