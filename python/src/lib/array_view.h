// An output array's elements as one writable run.
#pragma once

#include <Python.h>

#include <cstddef>

namespace morlit::py {

struct OutputRun {
  void* data;
  std::size_t count;
};

// The data pointer and the element count (the product of the extents, 1 for a 0-dimensional
// array) of an array whose elements lie in row-major order without gaps. Any number of axes:
// the run is flat.
OutputRun output_run(PyObject* array);

}  // namespace morlit::py
