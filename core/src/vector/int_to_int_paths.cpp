// The integer-to-integer fast paths, compiled for every vector target of the architecture.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "vector/int_to_int_paths.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "vector/int_to_int-inl.h"
#include "vector/pair_table-inl.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {
const PairTable* IntToIntTable() {
  return kind_table<IntToInt>();
}
}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morlit::vector {
HWY_EXPORT(IntToIntTable);
const PairTable& int_to_int_table() {
  return *HWY_DYNAMIC_DISPATCH(IntToIntTable)();
}
}  // namespace morlit::vector
#endif
