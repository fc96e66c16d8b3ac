// The count a loop converts: empty runs, and a destination or a source longer than the other.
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

MORLIT_VECTOR_TARGET_SUITE(LoopRunLengths);

using namespace exact_oracle;

TEST_P(LoopRunLengths, EmptyRunsReadAndWriteNothing) {
  int pairs = 0;
  for_each_pair([&]<class S, class T>() {
    ++pairs;
    const std::uint64_t x = pattern_of<S>(1.0);
    for_each_mode_choice<S, T>([&](RoundingMode rounding, OutOfRangeMode range) {
      for (bool with_map : {false, true}) {
        const auto options =
            make_options<S, T>(with_map ? map_missing<S, T>(x) : MapEntries{}, rounding, range);
        SCOPED_TRACE((pair_name<S, T>() + ", " + name_of(rounding) + ", " + name_of(range)));
        EXPECT_FALSE((morlit::cast_slice<S, T>(nullptr, 0, nullptr, 0, options)));
        const std::vector<unsigned char> src = source_bytes<S>({x, x, x});
        std::vector<unsigned char> dst = filled<T>(3, 0xA5);
        EXPECT_FALSE((morlit::cast_slice<S, T>(src.data(), 0, dst.data(), 3, options)));
        EXPECT_FALSE((morlit::cast_slice<S, T>(src.data(), 3, dst.data(), 0, options)));
        EXPECT_FALSE((morlit::cast_slice<S, T>(nullptr, 0, dst.data(), 3, options)));
        EXPECT_FALSE((morlit::cast_slice<S, T>(src.data(), 3, nullptr, 0, options)));
        EXPECT_EQ(dst, filled<T>(3, 0xA5));
      }
    });
  });
  EXPECT_EQ(pairs, 121);
}

// n is the smaller count: a longer destination keeps its tail, a longer source is cut short.
TEST_P(LoopRunLengths, UnequalRunLengths) {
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
        ASSERT_FALSE((morlit::cast_slice<S, T>(src.data(), n, dst.data(), n + 5, options)));
        for (std::size_t i = 0; i < n; ++i) {
          ASSERT_EQ(hex(element_at<T>(dst.data(), i)), hex(results[i])) << "element " << i;
        }
        EXPECT_TRUE(std::all_of(dst.begin() + static_cast<std::ptrdiff_t>(n * sizeof(T)), dst.end(),
                                [](unsigned char b) { return b == 0xC3; }));
        // Source longer: only the destination's count is converted, nothing past it written.
        const std::size_t short_count = n - 2;
        std::vector<unsigned char> short_dst = filled<T>(n, 0x3C);
        ASSERT_FALSE(
            (morlit::cast_slice<S, T>(src.data(), n, short_dst.data(), short_count, options)));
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

}  // namespace
