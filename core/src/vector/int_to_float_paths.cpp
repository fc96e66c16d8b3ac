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
  static constexpr PairTable table = make_pair_table([]<class S, class T>() -> FastPath {
    // float32 from the 32- and 64-bit integers, float64 from the 64-bit ones.
    if constexpr (IntegerElement<S> && sizeof(S) >= 4 &&
                  (std::is_same_v<T, float> || (std::is_same_v<T, double> && sizeof(S) == 8))) {
      return &int_to_float_pair<S, T>;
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

HWY_EXPORT(IntToFloatTable);

FastPath int_to_float_fast_path(std::size_t source_index, std::size_t target_index) {
  return (
      *HWY_DYNAMIC_DISPATCH(IntToFloatTable)())[source_index * kElementTypeCount + target_index];
}

}  // namespace morlit::vector
#endif
