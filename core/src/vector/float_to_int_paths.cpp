// The float-to-integer fast paths, compiled for every vector target of the architecture.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "vector/float_to_int_paths.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "vector/float_to_int-inl.h"
#include "vector/pair_table-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
const PairTable* FloatToIntTable() {
  return kind_table<FloatToInt>();
}
}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morlit::vector {
HWY_EXPORT(FloatToIntTable);
const PairTable& float_to_int_table() {
  return *HWY_DYNAMIC_DISPATCH(FloatToIntTable)();
}
}  // namespace morlit::vector
#endif
