// The table of one kind's fast paths for every (source, target) pair, compiled once per vector
// target; pairs of other kinds hold nullptr.
#if defined(MORLIT_VECTOR_PAIR_TABLE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MORLIT_VECTOR_PAIR_TABLE_INL_H_
#undef MORLIT_VECTOR_PAIR_TABLE_INL_H_
#else
#define MORLIT_VECTOR_PAIR_TABLE_INL_H_
#endif

#include <cstddef>
#include <utility>

#include "hwy/highway.h"
#include "morlit/element_types.h"
#include "vector/pair_table.h"

HWY_BEFORE_NAMESPACE();
namespace morlit::vector::HWY_NAMESPACE {

// entry.template operator()<S, T>() gives the pair's fast path or nullptr.
template <class Entry>
constexpr PairTable make_pair_table(Entry entry) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return PairTable{entry.template operator()<ElementTypeAt<I / kElementTypeCount>,
                                               ElementTypeAt<I % kElementTypeCount>>()...};
  }
  (std::make_index_sequence<kElementTypeCount * kElementTypeCount>{});
}

// The table of one kind: Kind::covers<S, T>() says which pairs it serves, Kind::path<S, T> is
// a pair's fast path.
template <class Kind>
const PairTable* kind_table() {
  static constexpr PairTable table = make_pair_table([]<class S, class T>() -> FastPath {
    if constexpr (Kind::template covers<S, T>()) {
      return &Kind::template path<S, T>;
    } else {
      return nullptr;
    }
  });
  return &table;
}

}  // namespace morlit::vector::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // MORLIT_VECTOR_PAIR_TABLE_INL_H_
