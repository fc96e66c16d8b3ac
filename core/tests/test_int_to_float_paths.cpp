// The 64-bit integer to float64 fast paths under every rounding mode. The loops hand these pairs
// nearest-even only, so the oracle suites never reach their other modes: here the fast path is
// called directly and each stored value compared with the exact oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "morlit/loops/fast_path.h"
#include "oracle_exact.h"
#include "oracle_pairs.h"
#include "vector_targets.h"

namespace {

MORLIT_VECTOR_TARGET_SUITE(IntToFloat64Paths);

using namespace exact_oracle;

// Integers around every power of two, exact midpoints between neighbouring float64 values and
// their neighbours, and random patterns.
template <class S>
std::vector<S> sample(std::mt19937_64& rng) {
  std::vector<i128> values;
  for (int b = 0; b <= 64; ++b) {
    for (int k = -3; k <= 3; ++k) {
      values.push_back((i128{1} << b) + k);
      values.push_back(-(i128{1} << b) + k);
    }
  }
  for (int i = 0; i < 4000; ++i) {
    const int shift = 1 + static_cast<int>(rng() % 11);  // a 54-bit odd m at 2^(shift - 1)
    const i128 midpoint = static_cast<i128>((rng() >> 10) | (std::uint64_t{1} << 53) | 1)
                          << (shift - 1);
    for (int k = -1; k <= 1; ++k) values.push_back((rng() % 2 ? -midpoint : midpoint) + k);
    values.push_back(static_cast<i128>(rng() >> (rng() % 64)) * (rng() % 2 ? -1 : 1));
  }
  std::vector<S> out;
  for (i128 v : values) {
    if (v >= static_cast<i128>(std::numeric_limits<S>::min()) &&
        v <= static_cast<i128>(std::numeric_limits<S>::max())) {
      out.push_back(static_cast<S>(v));
    }
  }
  std::shuffle(out.begin(), out.end(), rng);
  return out;
}

template <class S>
void check_every_mode() {
  const morlit::FastPath fast = morlit::fast_path_of<S, double>();
  ASSERT_NE(fast, nullptr);
  std::mt19937_64 rng(sizeof(S) + std::is_signed_v<S>);
  const std::vector<S> src = sample<S>(rng);
  for (RoundingMode mode : all_rounding_modes) {
    SCOPED_TRACE(name_of(mode));
    std::vector<double> dst(src.size());
    morlit::FastPathOptions options;
    options.rounding = mode;
    const morlit::FastRun run = fast(src.data(), src.size(), dst.data(), options);
    // Nothing here is left to the element loop but a tail shorter than a group.
    EXPECT_GT(run.converted + run.group, src.size());
    int failures = 0;
    for (std::size_t i = 0; i < run.converted && failures < 6; ++i) {
      const std::uint64_t expected = encode_integer(src[i], binary64, mode);
      const auto actual = std::bit_cast<std::uint64_t>(dst[i]);
      if (actual != expected) {
        ++failures;
        ADD_FAILURE() << std::hex << "element 0x" << static_cast<std::uint64_t>(src[i])
                      << ": expected pattern 0x" << expected << ", got 0x" << actual;
      }
    }
  }
}

TEST_P(IntToFloat64Paths, EveryRoundingModeAgainstTheExactInteger) {
  if (GetParam() == 0) GTEST_SKIP() << "the element loop has no rounding mode for these pairs";
  check_every_mode<std::int64_t>();
  check_every_mode<std::uint64_t>();
}

}  // namespace
