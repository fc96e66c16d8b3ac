// NumPy's object layouts and type numbers, from its headers. Only the headers' types, constants
// and field accessors are used; the C-API table is loaded at run time (numpy_api.h).
#pragma once

#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/ndarraytypes.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "morlit/element_types.h"

namespace morlit::py::numpy {

// NumPy's number for each element type, in the order of ElementTypes, by width and signedness.
// NumPy's headers give each sized number the C type of that width, so the numbers depend on the
// size of C long: int32 is C int and int64 C long where long has 64 bits (LP64: Linux, macOS),
// int32 is C long and int64 C long long where it has 32 (LLP64: Windows).
inline constexpr std::array<int, kElementTypeCount> kTypeNumbers{
    NPY_INT8,   NPY_INT16,  NPY_INT32,   NPY_INT64,   NPY_UINT8,  NPY_UINT16,
    NPY_UINT32, NPY_UINT64, NPY_FLOAT16, NPY_FLOAT32, NPY_FLOAT64};

template <Element T>
constexpr int type_number() {
  return kTypeNumbers[element_index<T>()];
}

// The C type behind one of NumPy's numeric type numbers as this compiler lays it out: its width
// in bits and its kind ('i' signed, 'u' unsigned, 'f' floating).
struct NumberCType {
  int bits;
  char kind;
};

constexpr NumberCType c_type_of(int number) {
  constexpr int kByte = 8;
  switch (number) {
    case NPY_BYTE:
      return {kByte * static_cast<int>(sizeof(signed char)), 'i'};
    case NPY_UBYTE:
      return {kByte * static_cast<int>(sizeof(unsigned char)), 'u'};
    case NPY_SHORT:
      return {kByte * static_cast<int>(sizeof(short)), 'i'};
    case NPY_USHORT:
      return {kByte * static_cast<int>(sizeof(unsigned short)), 'u'};
    case NPY_INT:
      return {kByte * static_cast<int>(sizeof(int)), 'i'};
    case NPY_UINT:
      return {kByte * static_cast<int>(sizeof(unsigned int)), 'u'};
    case NPY_LONG:
      return {kByte * static_cast<int>(sizeof(long)), 'i'};
    case NPY_ULONG:
      return {kByte * static_cast<int>(sizeof(unsigned long)), 'u'};
    case NPY_LONGLONG:
      return {kByte * static_cast<int>(sizeof(long long)), 'i'};
    case NPY_ULONGLONG:
      return {kByte * static_cast<int>(sizeof(unsigned long long)), 'u'};
    case NPY_HALF:
      return {16, 'f'};
    case NPY_FLOAT:
      return {kByte * static_cast<int>(sizeof(float)), 'f'};
    case NPY_DOUBLE:
      return {kByte * static_cast<int>(sizeof(double)), 'f'};
    default:
      return {0, '?'};
  }
}

template <Element T>
constexpr bool type_number_fits() {
  const NumberCType c_type = c_type_of(type_number<T>());
  const char kind = ElementTraits<T>::is_float ? 'f' : std::is_signed_v<T> ? 'i' : 'u';
  return c_type.bits == ElementTraits<T>::bits && c_type.kind == kind;
}

// NumPy's headers pick the sized numbers by the C type sizes recorded when that NumPy was built;
// headers of a NumPy built for another platform (LP64 headers in an LLP64 build) would name
// C types of the wrong width here.
static_assert(
    [] {
      bool all_fit = true;
      for_each_element_type([&]<class T>() { all_fit = all_fit && type_number_fits<T>(); });
      return all_fit;
    }(),
    "NumPy's headers were configured for C types of other sizes than this compiler's");

// The descriptor's leading fields, which every NumPy version lays out alike.
struct DescriptorPrefix {
  PyObject_HEAD PyTypeObject* typeobj;
  char kind;
  char type;
  char byteorder;
  char flags;
  int type_num;
};

// The item size follows: a C int before NumPy's C feature version 18, a pointer-sized integer
// (after a 64-bit flags word) from then on.
struct DescriptorLayoutV1 {
  DescriptorPrefix prefix;
  int elsize;
};
struct DescriptorLayoutV2 {
  DescriptorPrefix prefix;
  std::uint64_t flags;
  npy_intp elsize;
};

inline PyArrayObject_fields* array_fields(PyObject* array) {
  return reinterpret_cast<PyArrayObject_fields*>(array);
}

// The product of the extents (1 for a 0-dimensional array); NumPy bounds it, so it cannot
// overflow.
inline std::size_t element_count(const PyArrayObject_fields* fields) {
  std::size_t count = 1;
  for (int axis = 0; axis < fields->nd; ++axis) {
    count *= static_cast<std::size_t>(fields->dimensions[axis]);
  }
  return count;
}

constexpr int kCContiguousFlag = NPY_ARRAY_C_CONTIGUOUS;
constexpr int kWriteableFlag = NPY_ARRAY_WRITEABLE;

}  // namespace morlit::py::numpy

namespace morlit::py {

// An output array's elements as one writable run.
struct OutputRun {
  void* data;
  std::size_t count;
};

// The data pointer and the element count of an array whose elements lie in row-major order
// without gaps. Any number of axes: the run is flat.
inline OutputRun output_run(PyObject* array) {
  const PyArrayObject_fields* fields = numpy::array_fields(array);
  return OutputRun{fields->data, numpy::element_count(fields)};
}

}  // namespace morlit::py
