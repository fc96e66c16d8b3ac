// Matching a fast call's arguments to a function's parameters, with CPython-style TypeErrors
// for missing, surplus, repeated or unexpected arguments.
#pragma once

#include <Python.h>

#include <span>
#include <string_view>

#include "errors/py_result.h"

namespace morlit::py {

struct KeywordOnlyParameter {
  std::string_view name;
  bool required;
};

struct FunctionDescription {
  std::string_view name;
  std::span<const std::string_view> positional;
  std::span<const KeywordOnlyParameter> keyword_only;
  std::size_t positional_only_count;
  std::size_t required_positional_count;
};

// Fills one borrowed pointer per parameter (positional ones first), leaving absent ones null.
// slots.size() must be the number of parameters.
PyStatus extract_arguments(const FunctionDescription& function, PyObject* const* args,
                           Py_ssize_t nargs, PyObject* kwnames, std::span<PyObject*> slots);

}  // namespace morlit::py
