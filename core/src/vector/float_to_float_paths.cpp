// The float-to-float fast paths, compiled for every vector target of the architecture.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "vector/float_to_float_paths.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "vector/float_to_float-inl.h"
#include "vector/pair_table-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
const PairTable* FloatToFloatTable() {
  return kind_table<FloatToFloat>();
}
}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morlit::vector {
HWY_EXPORT(FloatToFloatTable);
const PairTable& float_to_float_table() {
  return *HWY_DYNAMIC_DISPATCH(FloatToFloatTable)();
}
}  // namespace morlit::vector
#endif
