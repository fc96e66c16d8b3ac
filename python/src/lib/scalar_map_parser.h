// Builds the ScalarMap of a (source, target) pair from the caller's `scalar_map_entries`.
#pragma once

#include <Python.h>

#include <string_view>

#include "morlit/element_types.h"
#include "morlit/scalar_map.h"
#include "py_result.h"

namespace morlit::py {

// entries: the borrowed `scalar_map_entries` object, or nullptr when missing or None (which
// gives the empty map without touching the interpreter). The two names appear only in messages.
template <Element S, Element T>
PyResult<ScalarMap<S, T>> parse_scalar_map(PyObject* entries, std::string_view source_name,
                                           std::string_view target_name) {
  (void)source_name;
  (void)target_name;
  if (entries == nullptr) return ScalarMap<S, T>{};
  return raise_error(PyExc_NotImplementedError, "scalar_map_entries is not supported yet");
}

}  // namespace morlit::py
