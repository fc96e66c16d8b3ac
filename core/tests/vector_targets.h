// Runs a test suite once for every vector target this build compiled and the processor runs,
// restricted the way Highway restricts targets for a test, and once with the fast paths off, so
// that every vector form is checked against the same oracles as the element loops.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "hwy/targets.h"
#include "vector/pair_table.h"

namespace morlit::testing_support {

// Every target the build compiled (the same list on every processor, so that test names do not
// depend on where they run), and 0 for "no fast path": the element loops alone.
inline std::vector<std::int64_t> vector_test_targets() {
  std::vector<std::int64_t> targets;
  for (std::int64_t bits = HWY_TARGETS; bits != 0; bits &= bits - 1) {
    targets.push_back(bits & -bits);
  }
  targets.push_back(0);
  return targets;
}

inline std::string vector_target_name(const ::testing::TestParamInfo<std::int64_t>& info) {
  if (info.param == 0) return "ElementLoop";
  std::string name = hwy::TargetName(info.param);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class VectorTargetTest : public ::testing::TestWithParam<std::int64_t> {
 protected:
  void SetUp() override {
    if (GetParam() != 0 && (hwy::SupportedTargets() & GetParam()) == 0) {
      GTEST_SKIP() << "this processor does not run the " << hwy::TargetName(GetParam())
                   << " target";
    }
    if (GetParam() == 0) {
      vector::enable_fast_paths(false);
    } else {
      hwy::SetSupportedTargetsForTest(GetParam());
    }
  }
  void TearDown() override {
    vector::enable_fast_paths(true);
    hwy::SetSupportedTargetsForTest(0);
  }
};

}  // namespace morlit::testing_support

// Declares Suite as a per-target suite: write its tests with TEST_P.
#define MORLIT_VECTOR_TARGET_SUITE(Suite)                                                         \
  class Suite : public ::morlit::testing_support::VectorTargetTest {};                            \
  INSTANTIATE_TEST_SUITE_P(Targets, Suite,                                                        \
                           ::testing::ValuesIn(::morlit::testing_support::vector_test_targets()), \
                           ::morlit::testing_support::vector_target_name)
