// The integer-to-float fast paths, compiled for every vector target of the architecture.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "vector/int_to_float_paths.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include <type_traits>

#include "hwy/highway.h"
#include "vector/int_to_float-inl.h"
#include "vector/pair_table-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
const PairTable* IntToFloatTable() {
  return kind_table<IntToFloat>();
}
}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morlit::vector {
HWY_EXPORT(IntToFloatTable);
const PairTable& int_to_float_table() {
  return *HWY_DYNAMIC_DISPATCH(IntToFloatTable)();
}
}  // namespace morlit::vector
#endif
