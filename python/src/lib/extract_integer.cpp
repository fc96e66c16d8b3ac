#include "extract_integer.h"

#include <limits>

namespace morlit::py {
namespace {

constexpr const char* kOutOfRange = "out of range integral type conversion attempted";

// Through the C long conversion, then a range check of our own: C long is 64 bits on some
// platforms, so even int32 cannot rely on the call's width.
template <class T>
PyResult<T> extract_through_long(PyObject* object) {
  const long value = PyLong_AsLong(object);
  if (value == -1 && PyErr_Occurred() != nullptr) return PyErr{};
  if (value < static_cast<long>(std::numeric_limits<T>::min()) ||
      value > static_cast<long>(std::numeric_limits<T>::max())) {
    return raise_error(PyExc_OverflowError, kOutOfRange);
  }
  return static_cast<T>(value);
}

}  // namespace

PyResult<std::int8_t> extract_int8(PyObject* object) {
  return extract_through_long<std::int8_t>(object);
}

PyResult<std::uint8_t> extract_uint8(PyObject* object) {
  return extract_through_long<std::uint8_t>(object);
}

PyResult<std::int16_t> extract_int16(PyObject* object) {
  return extract_through_long<std::int16_t>(object);
}

PyResult<std::uint16_t> extract_uint16(PyObject* object) {
  return extract_through_long<std::uint16_t>(object);
}

PyResult<std::int32_t> extract_int32(PyObject* object) {
  return extract_through_long<std::int32_t>(object);
}

PyResult<std::int64_t> extract_int64(PyObject* object) {
  const long long value = PyLong_AsLongLong(object);
  if (value == -1 && PyErr_Occurred() != nullptr) return PyErr{};
  return static_cast<std::int64_t>(value);
}

PyResult<std::uint64_t> extract_uint64(PyObject* object) {
  unsigned long long value = 0;
  if (PyLong_Check(object)) {
    value = PyLong_AsUnsignedLongLong(object);
  } else {
    PyObject* index = PyNumber_Index(object);
    if (index == nullptr) {
      if (PyErr_Occurred() != nullptr) return PyErr{};
      return raise_error(PyExc_SystemError, "attempted to fetch exception but none was set");
    }
    value = PyLong_AsUnsignedLongLong(index);
    Py_DECREF(index);
  }
  // All ones is also a true value; only a pending exception makes it a failure.
  if (value == std::numeric_limits<unsigned long long>::max() && PyErr_Occurred() != nullptr) {
    return PyErr{};
  }
  return static_cast<std::uint64_t>(value);
}

PyResult<std::uint32_t> extract_uint32(PyObject* object) {
  PyResult<std::uint64_t> wide = extract_uint64(object);
  if (!wide.ok()) return PyErr{};
  if (wide.value() > std::numeric_limits<std::uint32_t>::max()) {
    return raise_error(PyExc_OverflowError, kOutOfRange);
  }
  return static_cast<std::uint32_t>(wide.value());
}

}  // namespace morlit::py
