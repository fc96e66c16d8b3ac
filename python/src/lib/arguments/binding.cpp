#include "arguments/binding.h"

#include <string>
#include <vector>

#include "errors/exception_text.h"

namespace morlit::py {
namespace {

std::string display_name(const FunctionDescription& function) {
  return std::string(function.name) + "()";
}

// 'a'; 'a' and 'b'; 'a', 'b', and 'c'.
std::string name_list(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) {
      if (names.size() > 2) text += ",";
      if (i + 1 == names.size()) text += " and";
      text += " ";
    }
    text += "'";
    text += names[i];
    text += "'";
  }
  return text;
}

PyErr too_many_positional(const FunctionDescription& function, Py_ssize_t given) {
  const std::size_t np = function.positional.size();
  std::string text = display_name(function) + " takes ";
  if (function.required_positional_count == np) {
    text += std::to_string(np);
  } else {
    text +=
        "from " + std::to_string(function.required_positional_count) + " to " + std::to_string(np);
  }
  text += " positional arguments but " + std::to_string(given) + (given == 1 ? " was" : " were") +
          " given";
  return raise_error(PyExc_TypeError, text);
}

PyErr missing(const FunctionDescription& function, const std::vector<std::string_view>& names,
              const char* kind) {
  std::string text = display_name(function) + " missing " + std::to_string(names.size()) +
                     " required " + kind + (names.size() == 1 ? " argument: " : " arguments: ") +
                     name_list(names);
  return raise_error(PyExc_TypeError, text);
}

PyErr unexpected_keyword(const FunctionDescription& function, PyObject* name) {
  return raise_error(
      PyExc_TypeError,
      display_name(function) + " got an unexpected keyword argument '" + object_text(name) + "'");
}

PyErr multiple_values(const FunctionDescription& function, std::string_view name) {
  return raise_error(
      PyExc_TypeError,
      display_name(function) + " got multiple values for argument '" + std::string(name) + "'");
}

}  // namespace

PyStatus extract_arguments(const FunctionDescription& function, PyObject* const* args,
                           Py_ssize_t nargs, PyObject* kwnames, std::span<PyObject*> slots) {
  const std::size_t np = function.positional.size();
  if (args != nullptr) {
    const std::size_t copied = std::min(static_cast<std::size_t>(nargs), np);
    for (std::size_t i = 0; i < copied; ++i) slots[i] = args[i];
    if (static_cast<std::size_t>(nargs) > np) return too_many_positional(function, nargs);
  }

  std::vector<std::string_view> positional_only_given;
  const Py_ssize_t keyword_count = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  for (Py_ssize_t k = 0; k < keyword_count; ++k) {
    PyObject* name_object = PyTuple_GET_ITEM(kwnames, k);
    PyObject* value = args[nargs + k];
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(name_object, &size);
    if (data == nullptr) {
      if (pending_error_passes_through()) return PyErr{};
      PyErr_Clear();
      return unexpected_keyword(function, name_object);
    }
    const std::string_view name(data, static_cast<std::size_t>(size));

    bool matched = false;
    for (std::size_t j = 0; j < function.keyword_only.size() && !matched; ++j) {
      if (function.keyword_only[j].name != name) continue;
      PyObject*& slot = slots[np + j];
      if (slot != nullptr) return multiple_values(function, name);
      slot = value;
      matched = true;
    }
    for (std::size_t j = 0; j < np && !matched; ++j) {
      if (function.positional[j] != name) continue;
      if (j < function.positional_only_count) {
        positional_only_given.push_back(function.positional[j]);
      } else {
        if (slots[j] != nullptr) return multiple_values(function, name);
        slots[j] = value;
      }
      matched = true;
    }
    if (!matched) return unexpected_keyword(function, name_object);
  }

  if (!positional_only_given.empty()) {
    return raise_error(PyExc_TypeError,
                       display_name(function) +
                           " got some positional-only arguments passed as keyword arguments: " +
                           name_list(positional_only_given));
  }

  if (static_cast<std::size_t>(nargs) < function.required_positional_count) {
    std::vector<std::string_view> absent;
    for (std::size_t j = 0; j < function.required_positional_count; ++j) {
      if (slots[j] == nullptr) absent.push_back(function.positional[j]);
    }
    if (!absent.empty()) return missing(function, absent, "positional");
  }

  std::vector<std::string_view> absent;
  for (std::size_t j = 0; j < function.keyword_only.size(); ++j) {
    if (function.keyword_only[j].required && slots[np + j] == nullptr) {
      absent.push_back(function.keyword_only[j].name);
    }
  }
  if (!absent.empty()) return missing(function, absent, "keyword");
  return Ok{};
}

}  // namespace morlit::py
