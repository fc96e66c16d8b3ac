#include "borrow/readonly_array.h"

#include "borrow/registry.h"
#include "errors/exception_text.h"
#include "interface_texts.h"
#include "ndarray/numpy_api.h"

namespace morlit::py {

PyStatus check_input(PyObject* array, int type_number) {
  if ((numpy::array_fields(array)->flags & numpy::kCContiguousFlag) == 0) {
    return raise_error(PyExc_ValueError, kInputNotRowMajor);
  }
  if (!numpy::has_descriptor_of(array, type_number)) {
    return downcast_error(array, kTypedArrayName);
  }
  return Ok{};
}

PyResult<ReadonlyArray> hold_readonly(PyObject* array) {
  PyRef held = PyRef::borrow(array);
  PyResult<std::optional<SharedBorrow>> borrow = borrow_shared(array);
  MORLIT_RETURN_IF_ERROR(borrow);
  if (!borrow.value()) {
    held = PyRef{};
    MORLIT_INTERNAL_FAULT(kAlreadyBorrowedFault);
  }
  return ReadonlyArray(std::move(held), std::move(*borrow.value()));
}

InputRun input_run(const ReadonlyArray& input) {
  const PyArrayObject_fields* fields = numpy::array_fields(input.get());
  return InputRun{fields->data, numpy::element_count(fields)};
}

}  // namespace morlit::py
