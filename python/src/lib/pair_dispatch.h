// The per-pair entry points of both Python functions, one instance for each of the 121
// (source, target) pairs, in tables indexed by the dtype-table order of dtype_names.h.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <utility>

#include "allocating_output.h"
#include "caller_output.h"
#include "cast_pipeline.h"
#include "dtype_names.h"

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

template <template <class, class> class Entry, class Function>
constexpr auto make_pair_table() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Function, sizeof...(I)>{
        Entry<ElementTypeAt<I / kElementTypeCount>,
              ElementTypeAt<I % kElementTypeCount>>::value...};
  }
  (std::make_index_sequence<kElementTypeCount * kElementTypeCount>{});
}

template <class S, class T>
struct CastArrayEntry {
  static constexpr CastArrayPair value = &cast_array_pair<S, T>;
};
template <class S, class T>
struct CastArrayIntoEntry {
  static constexpr CastArrayIntoPair value = &cast_array_into_pair<S, T>;
};

inline constexpr auto kCastArrayPairs = make_pair_table<CastArrayEntry, CastArrayPair>();
inline constexpr auto kCastArrayIntoPairs =
    make_pair_table<CastArrayIntoEntry, CastArrayIntoPair>();

}  // namespace morlit::py
