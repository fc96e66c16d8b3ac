#include "entry_points.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "arguments/binding.h"
#include "arguments/conversion.h"
#include "arguments/dtype_names.h"
#include "errors/entry_guard.h"
#include "interface_texts.h"
#include "pipeline/caller_output_checks.h"
#include "pipeline/cast_pipeline.h"
#include "pipeline/pair_dispatch.h"

namespace morlit::py {
namespace {

constexpr std::string_view kCastArrayPositional[] = {"arr"};
constexpr KeywordOnlyParameter kCastArrayKeywordOnly[] = {
    {"target_dtype", true},
    {"rounding_mode", true},
    {"out_of_range_mode", false},
    {"scalar_map_entries", false},
};
constexpr FunctionDescription kCastArray{"cast_array", kCastArrayPositional, kCastArrayKeywordOnly,
                                         0, 1};

constexpr std::string_view kCastArrayIntoPositional[] = {"arr", "out"};
constexpr KeywordOnlyParameter kCastArrayIntoKeywordOnly[] = {
    {"rounding_mode", true},
    {"out_of_range_mode", false},
    {"scalar_map_entries", false},
};
constexpr FunctionDescription kCastArrayInto{"cast_array_into", kCastArrayIntoPositional,
                                             kCastArrayIntoKeywordOnly, 0, 2};

// The bodies of the two functions once their arguments are bound: dtype names, the shape check,
// and the choice of the pair's pipeline. entries: the `scalar_map_entries` object, or nullptr
// when missing or None.
PyResult<PyRef> cast_array_impl(PyObject* arr, std::string_view target_dtype, PairModes modes,
                                PyObject* entries) {
  PyResult<std::size_t> source = array_dtype_index(arr);
  MORLIT_RETURN_IF_ERROR(source);
  const std::optional<std::size_t> target = dtype_index(target_dtype);
  if (!target) {
    return raise_error(PyExc_TypeError, kUnsupportedTargetDtype + std::string(target_dtype));
  }
  return kCastArrayPairs[source.value() * kElementTypeCount + *target](arr, modes, entries);
}

PyResult<PyRef> cast_array_into_impl(PyObject* arr, PyObject* out, PairModes modes,
                                     PyObject* entries) {
  PyResult<std::size_t> source = array_dtype_index(arr);
  MORLIT_RETURN_IF_ERROR(source);
  PyResult<std::size_t> target = array_dtype_index(out);
  MORLIT_RETURN_IF_ERROR(target);
  MORLIT_RETURN_IF_ERROR(check_same_shape(arr, out));
  return kCastArrayIntoPairs[source.value() * kElementTypeCount + target.value()](arr, out, modes,
                                                                                  entries);
}

bool given(PyObject* slot) {
  return slot != nullptr && slot != Py_None;
}

// The modes, converted in slot order; a missing or None out-of-range mode is absent.
PyResult<PairModes> extract_modes(PyObject* rounding_slot, PyObject* out_of_range_slot) {
  PyResult<RoundingMode> rounding = extract_rounding_mode(rounding_slot);
  if (!rounding.ok()) return wrap_argument_error("rounding_mode");
  OutOfRangeMode out_of_range = OutOfRangeMode::Absent;
  if (given(out_of_range_slot)) {
    PyResult<OutOfRangeMode> parsed = extract_out_of_range_mode(out_of_range_slot);
    if (!parsed.ok()) return wrap_argument_error("out_of_range_mode");
    out_of_range = parsed.value();
  }
  return PairModes{rounding.value(), out_of_range};
}

PyResult<PyRef> extract_cast_array_args(PyObject* const* args, Py_ssize_t nargs,
                                        PyObject* kwnames) {
  std::array<PyObject*, 5> slots{};
  MORLIT_RETURN_IF_ERROR(extract_arguments(kCastArray, args, nargs, kwnames, slots));
  if (!extract_array(slots[0]).ok()) return wrap_argument_error("arr");
  PyResult<std::string_view> target_dtype = extract_str(slots[1]);
  if (!target_dtype.ok()) return wrap_argument_error("target_dtype");
  PyResult<PairModes> modes = extract_modes(slots[2], slots[3]);
  MORLIT_RETURN_IF_ERROR(modes);
  return cast_array_impl(slots[0], target_dtype.value(), modes.value(),
                         given(slots[4]) ? slots[4] : nullptr);
}

PyResult<PyRef> extract_cast_array_into_args(PyObject* const* args, Py_ssize_t nargs,
                                             PyObject* kwnames) {
  std::array<PyObject*, 5> slots{};
  MORLIT_RETURN_IF_ERROR(extract_arguments(kCastArrayInto, args, nargs, kwnames, slots));
  if (!extract_array(slots[0]).ok()) return wrap_argument_error("arr");
  if (!extract_array(slots[1]).ok()) return wrap_argument_error("out");
  PyResult<PairModes> modes = extract_modes(slots[2], slots[3]);
  MORLIT_RETURN_IF_ERROR(modes);
  return cast_array_into_impl(slots[0], slots[1], modes.value(),
                              given(slots[4]) ? slots[4] : nullptr);
}

}  // namespace

PyObject* cast_array_entry(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames) noexcept {
  return guarded_entry([&] { return extract_cast_array_args(args, nargs, kwnames); });
}

PyObject* cast_array_into_entry(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                                PyObject* kwnames) noexcept {
  return guarded_entry([&] { return extract_cast_array_into_args(args, nargs, kwnames); });
}

}  // namespace morlit::py
