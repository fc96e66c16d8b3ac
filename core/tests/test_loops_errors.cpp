// The destination after an error, and which failure a loop reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "loop_samples.h"
#include "oracle_engine_calls.h"
#include "vector_targets.h"

namespace {

MORLIT_VECTOR_TARGET_SUITE(LoopErrors);

using namespace exact_oracle;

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
TEST_P(LoopErrors, DestinationAfterAnError) {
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
        const morlit::CastResult result =
            morlit::cast_slice<S, T>(src.data(), 5, dst.data(), 5, options);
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
TEST_P(LoopErrors, FirstFailureIsReported) {
  morlit::CastOptions<std::int64_t, std::int8_t> options;
  const std::int64_t src[] = {1, 200, 1000000, -1000000};
  std::int8_t dst[4] = {9, 9, 9, 9};
  const morlit::CastResult result = morlit::cast_slice(src, 4, dst, 4, options);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->value, 200.0);
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[1], 9);
}

}  // namespace
