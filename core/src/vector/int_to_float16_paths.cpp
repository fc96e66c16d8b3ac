// The integer-to-float16 fast paths, compiled for every vector target of the architecture.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "vector/int_to_float16_paths.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "vector/int_to_float16-inl.h"
#include "vector/pair_table-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
const PairTable* IntToFloat16Table() {
  return kind_table<IntToFloat16>();
}
}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morlit::vector {
HWY_EXPORT(IntToFloat16Table);
const PairTable& int_to_float16_table() {
  return *HWY_DYNAMIC_DISPATCH(IntToFloat16Table)();
}
}  // namespace morlit::vector
#endif
