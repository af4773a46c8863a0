// The error of every protobuf decoder: a description and the (message,
// field) pairs that the failure passed through, innermost first.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "error.h"

namespace tamric::proto {

struct DecodeError {
  std::string description;
  // Names are those of the message tables, which live for the program.
  std::vector<std::pair<const char*, const char*>> path;

  // "failed to decode Protobuf message: " + "Message.field: " per pair,
  // innermost first, + the description.
  std::string text() const;

  operator CompileError() const { return CompileError(text()); }  // NOLINT
};

template <typename T>
using DecodeResult = Result<T, DecodeError>;

}  // namespace tamric::proto
