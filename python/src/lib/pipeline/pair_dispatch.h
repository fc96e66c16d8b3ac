// The per-pair entry points of both Python functions, one instance for each of the 121
// (source, target) pairs, in tables indexed in the order of ElementTypes.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <utility>

#include "arguments/dtype_names.h"
#include "pipeline/allocating_output.h"
#include "pipeline/caller_output.h"
#include "pipeline/cast_pipeline.h"

namespace morlit::py {

using CastArrayPair = PyResult<PyRef> (*)(PyObject* arr, PairModes modes, PyObject* entries);
using CastArrayIntoPair = PyResult<PyRef> (*)(PyObject* arr, PyObject* out, PairModes modes,
                                              PyObject* entries);

template <Element S, Element T>
PyResult<PyRef> cast_array_pair(PyObject* arr, PairModes modes, PyObject* entries) {
  return run_cast_pipeline<S, T, AllocatingOutput<T>>(arr, modes, entries);
}

template <Element S, Element T>
PyResult<PyRef> cast_array_into_pair(PyObject* arr, PyObject* out, PairModes modes,
                                     PyObject* entries) {
  return run_cast_pipeline<S, T, CallerOutput<T>>(arr, modes, entries, out);
}

template <class S, class T>
struct CastArrayEntry {
  static constexpr CastArrayPair value = &cast_array_pair<S, T>;
};
template <class S, class T>
struct CastArrayIntoEntry {
  static constexpr CastArrayIntoPair value = &cast_array_into_pair<S, T>;
};

// The entries of one source, for every target in dtype-table order.
template <template <class, class> class Entry, class S>
constexpr auto make_pair_row() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array{Entry<S, ElementTypeAt<I>>::value...};
  }
  (std::make_index_sequence<kElementTypeCount>{});
}

using CastArrayRow = std::array<CastArrayPair, kElementTypeCount>;
using CastArrayIntoRow = std::array<CastArrayIntoPair, kElementTypeCount>;

// The pipelines of one source dtype. Each source's rows are defined and instantiated in a
// translation unit of their own (generated from pair_row.cpp.in), so the pipeline instances
// compile in parallel.
template <Element S>
struct PairRows {
  static const CastArrayRow cast_array;
  static const CastArrayIntoRow cast_array_into;
};

// The 121 entries of one function, indexed by source index * 11 + target index.
template <class Row>
struct PairTable {
  std::array<const Row*, kElementTypeCount> rows;

  typename Row::value_type operator[](std::size_t index) const {
    return (*rows[index / kElementTypeCount])[index % kElementTypeCount];
  }
};

inline constexpr PairTable<CastArrayRow> kCastArrayPairs{[]<std::size_t... I>(
    std::index_sequence<I...>){return std::array{&PairRows<ElementTypeAt<I>>::cast_array...};
}  // namespace morlit::py
(std::make_index_sequence<kElementTypeCount>{})
}
;

inline constexpr PairTable<CastArrayIntoRow> kCastArrayIntoPairs{[]<std::size_t... I>(
    std::index_sequence<I...>){return std::array{&PairRows<ElementTypeAt<I>>::cast_array_into...};
}
(std::make_index_sequence<kElementTypeCount>{})
}
;

}  // namespace morlit::py
