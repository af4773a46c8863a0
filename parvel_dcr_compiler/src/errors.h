// How failures leave the module: OSError messages, their text forms, and the
// abort exception.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "error.h"

namespace tamric::python {

// A complete OSError message, prefix included. Bodies with several steps
// (decode, core, encode) return it, because each step has its own prefix.
struct OsError {
  std::string message;
};

// Text forms of the errors that follow a function's prefix.
inline const std::string& error_text(const CompileError& error) { return error.message; }

// A JSON reader error as the module reports JSON that a body reads itself:
// Error("<message>", line: L, column: C), the message escaped.
std::string json_debug_form(std::string_view message, std::uint64_t line, std::uint64_t column);

// A JSON writer error: the message, then " at line L column C" when the writer
// knows a line (line 0 means it does not).
std::string json_display_form(std::string_view message, std::uint64_t line, std::uint64_t column);

// The text of a failed recompilation inside a verification.
std::string verification_compile_text(const CompileError& error);

// Turns a step's error into the complete message for one prefix, for bodies
// returning Result<T, OsError>:
//   auto room = TRY(python::prefixed("Failed to compile: ", compile(...)));
template <typename T, typename E>
Result<T, OsError> prefixed(std::string_view prefix, Result<T, E>&& result) {
  if (result.has_value()) return std::move(result).value();
  std::string message(prefix);
  message += error_text(result.error());
  return OsError{std::move(message)};
}

// Raises OSError with the message as its single argument.
void raise_os_error(std::string_view message);

// The exception of an aborted call, derived directly from BaseException.
// Created with the module; not an attribute of it.
PyObject* abort_exception_type();
bool create_abort_exception_type();

// Writes the abort's diagnostic (its place, such as "compile_x()", and its
// message) to the standard error stream and raises the abort exception with
// the message. Replaces any Python error already set.
void raise_abort(std::string_view place, std::string_view message);

// Replaces a pending TypeError from converting a parameter by one that names
// the parameter; other errors stay as they are.
void name_parameter_in_type_error(const char* parameter);

// A str from UTF-8 that never fails on bad bytes (they become U+FFFD).
PyObject* lenient_str(std::string_view text);

}  // namespace tamric::python
