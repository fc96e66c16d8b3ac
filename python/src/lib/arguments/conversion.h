// Converting bound arguments: arrays, texts and the two mode names. A TypeError while
// converting a named argument is re-raised with the argument's name in front.
#pragma once

#include <Python.h>

#include <string_view>

#include "errors/py_result.h"
#include "morlit/modes.h"

namespace morlit::py {

// An ndarray or a subclass; otherwise the TypeError naming 'PyUntypedArray'.
PyStatus extract_array(PyObject* object);

// The UTF-8 text of a str (borrowed from it); TypeError naming 'PyString' for anything else,
// CPython's UnicodeEncodeError for lone surrogates.
PyResult<std::string_view> extract_str(PyObject* object);

// ValueError "Unknown rounding mode: {}" / "Unknown out_of_range mode: {}" for an unknown name.
PyResult<RoundingMode> extract_rounding_mode(PyObject* object);
PyResult<OutOfRangeMode> extract_out_of_range_mode(PyObject* object);

// For the pending error of a failed argument conversion: an exact TypeError is replaced by one
// whose text is "argument '{name}': " and the first one's text, keeping its cause; any other
// error stays as it is.
PyErr wrap_argument_error(std::string_view name);

}  // namespace morlit::py
