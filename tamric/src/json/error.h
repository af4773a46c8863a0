// The error of the JSON layer: a message and, for text readers, the line and
// column where reading stopped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "../error.h"  // the core error type, not this file

namespace tamric::json {

struct Error {
  std::string message;
  // Errors of the reader over text carry a position; errors of the reader
  // over an already parsed value do not.
  bool has_position = false;
  std::size_t line = 0;    // from 1
  std::size_t column = 0;  // bytes of the line up to the position

  // "message at line L column C", or the bare message without a position.
  std::string display() const;
  // Error("message", line: L, column: C); the message quoted with backslash
  // escapes, line and column always present (0 without a position).
  std::string debug() const;

  // Errors flow into compile errors with their display text, so TRY works
  // across both error types.
  operator CompileError() const { return CompileError(display()); }  // NOLINT

  bool operator==(const Error&) const = default;
};

// A versioned document given as its bare tag ("v0") where a payload is
// needed is reported without a position by the top-level readers of some
// families; every other error passes unchanged.
Error without_position_for_bare_tag(Error error);

template <typename T>
using Result = ::tamric::Result<T, Error>;

// A text between double quotes with backslash escapes for the double quote,
// the backslash and control characters (\n, \r, \t, \0, else \u{hex}): the
// form in which found strings appear in messages.
std::string debug_quote(std::string_view text);

}  // namespace tamric::json
