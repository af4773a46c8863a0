/*
 * Passes a created Python object through, or replaces the pending interpreter error with an abort
 * that carries its text.
 */
#include "adapter.h"

namespace tamric::python::detail {

PyObject* result_or_abort(const char* function, PyObject* result) {
  if (result != nullptr) return result;
  std::string message = "failed to create the result";
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyRef owned_type = PyRef::steal(type);
  PyRef owned_value = PyRef::steal(value);
  PyRef owned_traceback = PyRef::steal(traceback);
  if (value != nullptr) {
    PyRef text = PyRef::steal(PyObject_Str(value));
    const char* utf8 = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
    if (utf8 != nullptr) {
      message += ": ";
      message += utf8;
    }
  }
  // PyObject_Str or PyUnicode_AsUTF8 may have failed and set a new error, which must go before the
  // abort is raised.
  PyErr_Clear();
  raise_abort(std::string(function) + "()", message);
  return nullptr;
}

}  // namespace tamric::python::detail
