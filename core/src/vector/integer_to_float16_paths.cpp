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
  static constexpr PairTable table = make_pair_table([]<class S, class T>() -> FastPath {
    if constexpr (IntegerElement<S> && std::is_same_v<T, Float16>) {
      return &integer_to_float16_pair<S>;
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

HWY_EXPORT(IntegerToFloat16Table);

FastPath integer_to_float16_fast_path(std::size_t source_index, std::size_t target_index) {
  return (*HWY_DYNAMIC_DISPATCH(
      IntegerToFloat16Table)())[source_index * kElementTypeCount + target_index];
}

}  // namespace morlit::vector
#endif
