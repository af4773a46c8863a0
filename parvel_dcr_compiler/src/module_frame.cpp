/*
 * Builds the module object on the first import and hands the same one back later. create_module
 * checks the interpreter, creates the abort type and the empty module, then runs the body, which
 * adds classes and functions through add_object so that attributes and __all__ grow together. The
 * caller's ModuleRecord is filled in last, once nothing can fail any more.
 */
#include "module_frame.h"

#include "classes.h"
#include "errors.h"
#include "py_ref.h"

namespace tamric::python {
namespace {

bool add_functions(PyObject* module, PyMethodDef* functions) {
  PyRef module_name = PyRef::steal(PyModule_GetNameObject(module));
  if (!module_name) return false;
  for (PyMethodDef* def = functions; def->ml_name != nullptr; ++def) {
    // Bound to the module, so that __self__ is the module and __module__ its name.
    PyRef function = PyRef::steal(PyCFunction_NewEx(def, module, module_name.get()));
    if (!function || !add_object(module, function.get())) return false;
  }
  return true;
}

// Classes come first, which puts them ahead of the functions in __all__; a failure in either step
// leaves its Python error set.
bool run_body(PyObject* module, PyMethodDef* functions) {
  return add_classes(module) && add_functions(module, functions);
}

}  // namespace

bool add_object(PyObject* module, PyObject* object) {
  PyRef name = PyRef::steal(PyObject_GetAttrString(object, "__name__"));
  if (!name) return false;
  PyRef all = PyRef::steal(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    // Only a missing attribute leads to a new list; any other failure is passed on.
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
    PyErr_Clear();
    all = PyRef::steal(PyList_New(0));
    // The module and "all" now share one list, so the append below is visible through the module
    // without setting it again.
    if (!all || PyObject_SetAttrString(module, "__all__", all.get()) < 0) return false;
  }
  if (PyList_Append(all.get(), name.get()) < 0) {
    raise_abort("the import", "failed to append a name to __all__");
    return false;
  }
  // The module takes its own reference, so the caller still owns the object and has to release it.
  return PyObject_SetAttr(module, name.get(), object) == 0;
}

PyObject* create_module(PyModuleDef* definition, ModuleRecord& record, PyMethodDef* functions) {
  PyInterpreterState* interpreter = PyInterpreterState_Get();
  std::int64_t id = PyInterpreterState_GetID(interpreter);
  if (id < 0) return nullptr;
  if (record.interpreter >= 0 && record.interpreter != id) {
    PyErr_Format(PyExc_ImportError,
                 "%s does not support sub-interpreters: it is already loaded in another "
                 "interpreter of this process",
                 definition->m_name);
    return nullptr;
  }
  if (record.module != nullptr) {
    Py_INCREF(record.module);
    return record.module;
  }
  // Created before the body runs, because add_object may already need to raise an abort.
  if (!create_abort_exception_type()) return nullptr;
  PyRef module = PyRef::steal(PyModule_Create(definition));
  if (!module || !run_body(module.get(), functions)) return nullptr;
  record.interpreter = id;
  // The record gets a reference of its own, separate from the one returned, so the module survives
  // even when the importer drops it.
  record.module = PyRef::borrow(module.get()).release();
  return module.release();
}

}  // namespace tamric::python
