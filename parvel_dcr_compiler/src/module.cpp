// The entry point of _tamric_py and its function table.
#include "adapter.h"
#include "module_frame.h"

namespace tamric::python {
namespace {

// Registered in this order after the four classes; __all__ follows it. Each
// family adds its functions here, one entry each, when its core exists:
//   function<"name", Shape, &core, "Prefix: ", "param", ...>(),
PyMethodDef g_functions[] = {
    end_of_functions(),
};

PyModuleDef g_definition = {
    PyModuleDef_HEAD_INIT, "_tamric_py", "", 0, nullptr, nullptr, nullptr, nullptr, nullptr,
};

ModuleRecord g_record;

}  // namespace
}  // namespace tamric::python

PyMODINIT_FUNC PyInit__tamric_py() {
  return tamric::python::create_module(&tamric::python::g_definition, tamric::python::g_record,
                                       tamric::python::g_functions);
}
