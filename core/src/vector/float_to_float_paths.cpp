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
  static constexpr PairTable table = make_pair_table([]<class S, class T>() -> FastPath {
    if constexpr (FloatElement<S> && FloatElement<T>) {
      return &float_to_float_pair<S, T>;
    } else {
      return nullptr;
    }
  });
  return &table;
}

}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace morlit::vector {

HWY_EXPORT(FloatToFloatTable);

FastPath float_to_float_fast_path(std::size_t source_index, std::size_t target_index) {
  return (
      *HWY_DYNAMIC_DISPATCH(FloatToFloatTable)())[source_index * kElementTypeCount + target_index];
}

}  // namespace morlit::vector
#endif
