// The one pipeline behind both Python functions, generic over the (source, target) pair and
// over what happens to the output (the Output policy: allocate a new array, or check and fill
// the caller's).
//
// Steps, the first failure ending the call: check and hold the input read-only; parse the
// scalar map; prepare the output (the policy); check the input again and read its run (the
// parser runs Python code, which may have reshaped, resized or retyped it); convert; hand back
// the policy's result. Everything taken is released on every path, in reverse order.
#pragma once

#include <Python.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "borrow/readonly_array.h"
#include "errors/py_result.h"
#include "morlit/cast_error.h"
#include "morlit/cast_options.h"
#include "morlit/cast_slice.h"
#include "morlit/element_types.h"
#include "ndarray/numpy_layout.h"
#include "py_ref.h"
#include "scalar_map/parser.h"

namespace morlit::py {

// The modes as argument binding produced them; each pair takes only those its kind receives.
struct PairModes {
  RoundingMode rounding;
  OutOfRangeMode out_of_range;
};

template <Element S, Element T>
CastOptions<S, T> make_cast_options(ScalarMap<S, T> map, PairModes modes) {
  CastOptions<S, T> options{std::move(map)};
  if constexpr (receives_out_of_range_mode<S, T>()) options.out_of_range = modes.out_of_range;
  if constexpr (receives_rounding_mode<S, T>()) options.rounding = modes.rounding;
  return options;
}

inline PyErr cast_error_to_pyerr(const CastError& error) {
  return raise_error(PyExc_ValueError, cast_error_message(error));
}

// The run the conversion reads: the input's own, unless the policy substitutes another.
template <Element S, class Output>
InputRun source_run(Output& output, const InputRun& input) {
  if constexpr (requires { output.source_run(input, sizeof(S)); }) {
    return output.source_run(input, sizeof(S));
  } else {
    return input;
  }
}

// Output policy, constructed by the pipeline from its extra arguments:
//   PyResult<std::optional<OutputRun>> prepare(const ReadonlyArray& input, ...):
//       the run to convert into, or nullopt when there is nothing to convert;
//   void converted(std::size_t count): the first `count` elements of the run were written;
//   PyResult<PyRef> finish(): the call's result;
//   optionally InputRun source_run(const InputRun& input, std::size_t input_width): the run to
//       read instead of the input (the caller's output may share the input's memory); the
//       policy keeps it alive until it is destroyed.
template <Element S, Element T, class Output, class... OutputArgs>
PyResult<PyRef> run_cast_pipeline(PyObject* arr, PairModes modes, PyObject* entries,
                                  OutputArgs&&... output_args) {
  PyResult<ReadonlyArray> input = input_readonly<S>(arr);
  MORLIT_RETURN_IF_ERROR(input);

  PyResult<ScalarMap<S, T>> map =
      parse_scalar_map<S, T>(entries, ElementTraits<S>::name, ElementTraits<T>::name);
  MORLIT_RETURN_IF_ERROR(map);
  const CastOptions<S, T> options = make_cast_options<S, T>(map.take(), modes);

  Output output(std::forward<OutputArgs>(output_args)...);
  PyResult<std::optional<OutputRun>> target = output.prepare(input.value());
  MORLIT_RETURN_IF_ERROR(target);
  if (!target.value()) return output.finish();

  MORLIT_RETURN_IF_ERROR(check_input(input.value().get(), numpy::type_number<S>()));
  const InputRun source = source_run<S>(output, input_run(input.value()));
  const OutputRun destination = *target.value();
  if (CastResult error = cast_slice<S, T>(source.data, source.count, destination.data,
                                          destination.count, options)) {
    return cast_error_to_pyerr(*error);
  }
  output.converted(std::min(source.count, destination.count));
  return output.finish();
}

}  // namespace morlit::py
