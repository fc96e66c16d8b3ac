// Texts of Python objects and exceptions for use inside the module's own messages.
#pragma once

#include <Python.h>

#include <string>
#include <string_view>

#include "errors/py_result.h"

namespace morlit::py {

// The UTF-8 text of a str; lone surrogates, which UTF-8 cannot hold, come out as U+FFFD (one
// per invalid byte sequence of their surrogate-pass encoding, so three per surrogate).
std::string lossy_utf8(PyObject* str);

// str(object) as text. When str() raises, that exception goes to the unraisable hook and the
// text says the object is unprintable.
std::string object_text(PyObject* object);

// For a str() of the object that has just raised: reports that exception through the unraisable
// hook and gives the text saying the object is unprintable.
std::string unprintable_object_text(PyObject* object);

// The qualified name of a type, or "<failed to extract type name>".
std::string type_qualname_text(PyTypeObject* type);

// "PyErr { type: <repr of the type>, value: <repr>, traceback: None | Some("...") }": the detail
// of an internal fault about an error that should not have happened.
std::string describe_exception(PyObject* exception);

// Raises the TypeError "'{}' object cannot be converted to '{}'" for an object that failed a
// type check, naming its type and the expected type.
PyErr downcast_error(PyObject* object, std::string_view expected);

}  // namespace morlit::py

namespace morlit::py {

// Takes the pending exception (resuming an internal fault that it carries) and describes it as
// describe_exception does; with none pending, describes the SystemError that stands for it.
std::string describe_pending_error();

}  // namespace morlit::py
