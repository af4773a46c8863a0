/*
 * Composes the texts of failures and sets Python's error indicator from them. The form functions
 * only build C++ strings, while the raise functions turn such a string into a str through
 * lenient_str, so malformed UTF-8 in a message cannot replace the intended error with a
 * UnicodeDecodeError. The abort type lives in one process-wide pointer that
 * create_abort_exception_type fills, and raise_abort falls back to BaseException while it is
 * empty. Everything that touches Python objects here needs the GIL.
 */
#include "errors.h"

#include <cstdio>

#include "proto/text_escape.h"
#include "py_ref.h"

namespace tamric::python {
namespace {

PyObject* g_abort_type = nullptr;


}  // namespace

std::string json_debug_form(std::string_view message, std::uint64_t line, std::uint64_t column) {
  return "Error(" + proto::escaped_text(message) + ", line: " + std::to_string(line) +
         ", column: " + std::to_string(column) + ")";
}

std::string json_display_form(std::string_view message, std::uint64_t line, std::uint64_t column) {
  std::string out(message);
  if (line != 0) {
    out += " at line ";
    out += std::to_string(line);
    out += " column ";
    out += std::to_string(column);
  }
  return out;
}

std::string verification_compile_text(const CompileError& error) {
  return "encoding to encoded type failed: " + error.message;
}

// Returns a new reference for the caller to own, or null with a Python error set. The size is
// passed explicitly, so the view needs no terminating zero.
PyObject* lenient_str(std::string_view text) {
  return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
}

void raise_os_error(std::string_view message) {
  PyRef text = PyRef::steal(lenient_str(message));
  if (!text) return;  // MemoryError is set
  PyErr_SetObject(PyExc_OSError, text.get());
}

bool create_abort_exception_type() {
  // A second call keeps the existing type, so handlers that already hold it go on matching.
  if (g_abort_type != nullptr) return true;
  g_abort_type = PyErr_NewExceptionWithDoc(
      "_tamric_py.Abort",
      "A call of _tamric_py stopped because an internal invariant did not hold.",
      PyExc_BaseException, nullptr);
  // The pointer keeps the strong reference it receives here. With BaseException as the base, a
  // plain "except Exception" does not catch an abort.
  return g_abort_type != nullptr;
}

PyObject* abort_exception_type() { return g_abort_type; }

void raise_abort(std::string_view place, std::string_view message) {
  // An error may already be pending, and the calls below must not run with one set.
  PyErr_Clear();
  std::string diagnostic = "_tamric_py: ";
  diagnostic += place;
  diagnostic += " aborted: ";
  diagnostic += message;
  diagnostic += '\n';
  // sys.stderr when there is one, so that the host application sees it where
  // it collects Python's output; the C stream otherwise.
  PyRef stderr_text = PyRef::steal(lenient_str(diagnostic));
  PyObject* stream = PySys_GetObject("stderr");  // borrowed
  bool written = false;
  if (stderr_text && stream != nullptr && stream != Py_None) {
    // The stream can be any Python object, so the write may run Python code and fail; only then
    // does the C stream get the text.
    written = PyFile_WriteObject(stderr_text.get(), stream, Py_PRINT_RAW) == 0;
    if (written) {
      // A failed flush does not reset "written", so the diagnostic is not printed a second time.
      PyRef flushed = PyRef::steal(PyObject_CallMethod(stream, "flush", nullptr));
    }
  }
  // Drops whatever the decoding, writing or flushing left behind, so that the abort is the error
  // the caller sees.
  PyErr_Clear();
  if (!written) {
    // Written by length rather than as a C string, so a zero byte inside the message does not cut
    // it short.
    std::fwrite(diagnostic.data(), 1, diagnostic.size(), stderr);
    std::fflush(stderr);
  }
  PyRef argument = PyRef::steal(lenient_str(message));
  if (!argument) return;  // MemoryError stands in
  PyErr_SetObject(g_abort_type != nullptr ? g_abort_type : PyExc_BaseException, argument.get());
}

// Must be called with an error pending. For parameter "input", a TypeError "expected str" becomes
// "argument 'input': expected str"; a subclass of TypeError also ends up as a plain TypeError.
void name_parameter_in_type_error(const char* parameter) {
  if (!PyErr_ExceptionMatches(PyExc_TypeError)) return;
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  // Fetching clears the indicator and hands over up to three references, which the PyRefs below
  // release on every return path. They are wrapped only after normalizing, because that step may
  // replace the pointers.
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  PyRef owned_type = PyRef::steal(type);
  PyRef owned_value = PyRef::steal(value);
  PyRef owned_traceback = PyRef::steal(traceback);
  PyRef text = PyRef::steal(value != nullptr ? PyObject_Str(value) : PyUnicode_FromString(""));
  // When str() of the old error fails, the error it raised stays set in place of the TypeError.
  if (!text) return;
  PyErr_Format(PyExc_TypeError, "argument '%s': %U", parameter, text.get());
}

}  // namespace tamric::python
