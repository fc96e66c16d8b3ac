// Builds the ScalarMap of a (source, target) pair from the caller's `scalar_map_entries`.
//
// Two forms are read: a mapping (its items() list of (key, value) tuples) and any other
// iterable of two-element entries. Entries are kept in input order, duplicates included;
// nothing is compared, merged or normalised. The first entry that fails ends the parse: its
// shape first, then the key, then the value.
//
// Caller-supplied Python code (__len__, items(), __next__, __getitem__, __index__, __float__,
// __repr__) runs during the parse and may mutate the containers being read, so every object
// taken from them is held by a strong reference for as long as it is used. Where the parser
// gives its own message in place of that code's exception, an interruption (KeyboardInterrupt,
// SystemExit, any exception that is not an Exception) or a MemoryError passes through instead.
#pragma once

#include <Python.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "errors/exception_text.h"
#include "errors/internal_fault.h"
#include "errors/py_result.h"
#include "interface_texts.h"
#include "morlit/element_types.h"
#include "morlit/scalar_map.h"
#include "py_ref.h"
#include "scalar_map/extract_element.h"
#include "scalar_map/is_mapping.h"
#include "scalar_map/value_error.h"

namespace morlit::py {

namespace scalar_map_detail {

// Grows by doubling from 4, so an iterable of unknown length appends in amortised constant
// time.
template <Element S, Element T>
void append_entry(ScalarMap<S, T>& map, S source, T target) {
  if (map.count() == map.capacity()) map.reserve(std::max<std::size_t>(2 * map.capacity(), 4));
  map.push_back(source, target);
}

// Converts one (key, value) and appends it; the key is converted first and a failed key means
// the value is never looked at.
template <Element S, Element T>
PyStatus append_converted(ScalarMap<S, T>& map, PyObject* key, PyObject* value,
                          std::string_view source_name, std::string_view target_name) {
  PyResult<S> source = extract_element<S>(key);
  if (!source.ok()) return source_value_error(key, source_name);
  PyResult<T> target = extract_element<T>(value);
  if (!target.ok()) return target_value_error(value, target_name);
  append_entry(map, source.value(), target.value());
  return Ok{};
}

// For a failed interpreter call whose exception is handed on unchanged (SystemError when it
// set none).
inline PyErr pass_pending_error() {
  resume_pending_internal_fault();
  return pending_error();
}

// For a failed interpreter call whose exception is replaced by the parser's own message: the
// exception is taken out and released first, so it is neither cause nor context. An
// interruption or a MemoryError is not replaced: it stays pending.
inline PyErr replace_pending_error(PyObject* type, std::string_view message) {
  if (pending_error_passes_through()) return PyErr{};
  fetch_python_error();
  return raise_error(type, message);
}

inline PyErr item_length_error(Py_ssize_t length) {
  return raise_error(PyExc_ValueError, kScalarMapItemLength + std::to_string(length));
}

// entry[index] through the generic item protocol, with an int index.
inline PyRef entry_member(PyObject* entry, long index) {
  PyRef number = PyRef::steal(PyLong_FromLong(index));
  if (!number) MORLIT_PYTHON_API_CALL_FAILED();
  return PyRef::steal(PyObject_GetItem(entry, number.get()));
}

template <Element S, Element T>
PyResult<ScalarMap<S, T>> parse_mapping_form(PyObject* entries, std::string_view source_name,
                                             std::string_view target_name) {
  const Py_ssize_t reported = PyMapping_Size(entries);
  if (reported < 0) {
    return replace_pending_error(PyExc_TypeError, kScalarMapLengthFailed);
  }
  PyRef items = PyRef::steal(PyMapping_Items(entries));
  if (!items) return pass_pending_error();
  if (!PyList_Check(items.get())) MORLIT_INTERNAL_FAULT("mapping items are not a list");

  // The walk never goes past the list's length at its start, nor past its current end: the
  // list may be the mapping's own and change under the caller's code.
  const Py_ssize_t start_length = PyList_GET_SIZE(items.get());
  ScalarMap<S, T> map;
  // Bounded by the items actually present: a __len__ that overstates must cost nothing.
  const Py_ssize_t reserved = std::min(reported, start_length);
  if (reserved > 0) map.reserve(static_cast<std::size_t>(reserved));

  for (Py_ssize_t i = 0; i < std::min(start_length, PyList_GET_SIZE(items.get())); ++i) {
    PyRef item = PyRef::borrow(PyList_GET_ITEM(items.get(), i));
    if (!item) MORLIT_PYTHON_API_CALL_FAILED();
    if (!PyTuple_Check(item.get())) return downcast_error(item.get(), "PyTuple");
    const Py_ssize_t length = PyTuple_GET_SIZE(item.get());
    if (length != 2) return item_length_error(length);
    PyRef key = PyRef::borrow(PyTuple_GET_ITEM(item.get(), 0));
    PyRef value = PyRef::borrow(PyTuple_GET_ITEM(item.get(), 1));
    MORLIT_RETURN_IF_ERROR(append_converted(map, key.get(), value.get(), source_name, target_name));
  }
  return map;
}

template <Element S, Element T>
PyResult<ScalarMap<S, T>> parse_iterable_form(PyObject* entries, std::string_view source_name,
                                              std::string_view target_name) {
  PyRef iterator = PyRef::steal(PyObject_GetIter(entries));
  if (!iterator) {
    return replace_pending_error(PyExc_TypeError, kScalarMapEntriesNotIterable);
  }
  ScalarMap<S, T> map;
  while (true) {
    PyRef entry = PyRef::steal(PyIter_Next(iterator.get()));
    if (!entry) {
      if (PyErr_Occurred() != nullptr) return pass_pending_error();
      return map;
    }
    const Py_ssize_t length = PyObject_Size(entry.get());
    if (length < 0) return replace_pending_error(PyExc_ValueError, kScalarMapEntryNotAPair);
    if (length != 2) return raise_error(PyExc_ValueError, kScalarMapEntryNotAPair);

    // The value is fetched only once the key has converted.
    PyRef key = entry_member(entry.get(), 0);
    if (!key) return pass_pending_error();
    PyResult<S> source = extract_element<S>(key.get());
    if (!source.ok()) return source_value_error(key.get(), source_name);
    key = PyRef{};

    PyRef value = entry_member(entry.get(), 1);
    if (!value) return pass_pending_error();
    PyResult<T> target = extract_element<T>(value.get());
    if (!target.ok()) return target_value_error(value.get(), target_name);
    value = PyRef{};

    append_entry(map, source.value(), target.value());
  }
}

}  // namespace scalar_map_detail

// entries: the borrowed `scalar_map_entries` object, or nullptr when missing or None (which
// gives the empty map without touching the interpreter). The two names appear only in messages.
// Heap exhaustion throws std::bad_alloc, which the entry guard raises as MemoryError.
template <Element S, Element T>
PyResult<ScalarMap<S, T>> parse_scalar_map(PyObject* entries, std::string_view source_name,
                                           std::string_view target_name) {
  if (entries == nullptr) return ScalarMap<S, T>{};
  PyResult<bool> mapping = is_mapping(entries);
  MORLIT_RETURN_IF_ERROR(mapping);
  if (mapping.value()) {
    return scalar_map_detail::parse_mapping_form<S, T>(entries, source_name, target_name);
  }
  return scalar_map_detail::parse_iterable_form<S, T>(entries, source_name, target_name);
}

}  // namespace morlit::py
