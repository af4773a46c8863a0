// Creating the module object: the import rules and the module body.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

namespace tamric::python {

// What one extension module remembers between imports. Each module keeps its
// own, as a static in the file of its entry point.
struct ModuleRecord {
  std::int64_t interpreter = -1;  // the interpreter that created the module
  PyObject* module = nullptr;     // kept for the life of that interpreter
};

// The entry point's work. `definition` holds the name, an empty docstring and
// no state; `functions` ends with a zeroed entry and is registered in order
// after the four classes. Refuses any interpreter but the first with
// ImportError, and hands back the same module on a repeated import.
PyObject* create_module(PyModuleDef* definition, ModuleRecord& record, PyMethodDef* functions);

// Appends the object's __name__ to the module's __all__ (created on first
// use) and sets the module attribute of that name.
bool add_object(PyObject* module, PyObject* object);

}  // namespace tamric::python
