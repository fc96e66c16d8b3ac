// The integer-to-float16 fast paths, compiled for every vector target of the architecture.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "vector/integer_to_float16_paths.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "vector/integer_to_float16-inl.h"
#include "vector/pair_table-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
const PairTable* IntegerToFloat16Table() {
  return kind_table<IntegerToFloat16>();
}
}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morlit::vector {
HWY_EXPORT(IntegerToFloat16Table);
const PairTable& integer_to_float16_table() {
  return *HWY_DYNAMIC_DISPATCH(IntegerToFloat16Table)();
}
}  // namespace morlit::vector
#endif
