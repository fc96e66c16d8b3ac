// NumPy's object layouts and type numbers, from its headers. Only the headers' types, constants
// and field accessors are used; the C-API table is loaded at run time (numpy_api.h).
#pragma once

#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/ndarraytypes.h>

#include <array>
#include <cstddef>
#include <cstdint>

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

// NumPy's headers pick each sized number by the C type sizes recorded in them: headers made for
// another platform (LP64 headers in an LLP64 build) would name C types of the wrong width.
static_assert(NPY_SIZEOF_SHORT == sizeof(short) && NPY_SIZEOF_INT == sizeof(int) &&
                  NPY_SIZEOF_LONG == sizeof(long) && NPY_SIZEOF_LONGLONG == sizeof(long long),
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
