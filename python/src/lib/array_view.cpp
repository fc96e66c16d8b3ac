#include "array_view.h"

#include "numpy_layout.h"

namespace morlit::py {

OutputRun output_run(PyObject* array) {
  const PyArrayObject_fields* fields = numpy::array_fields(array);
  return OutputRun{fields->data, numpy::element_count(fields)};
}

}  // namespace morlit::py
