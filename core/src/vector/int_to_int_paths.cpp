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
  static constexpr PairTable table = make_pair_table([]<class S, class T>() -> FastPath {
    if constexpr (IntegerElement<S> && IntegerElement<T>) {
      return &int_to_int_pair<S, T>;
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

HWY_EXPORT(IntToIntTable);

FastPath int_to_int_fast_path(std::size_t source_index, std::size_t target_index) {
  return (*HWY_DYNAMIC_DISPATCH(IntToIntTable)())[source_index * kElementTypeCount + target_index];
}

}  // namespace morlit::vector
#endif
