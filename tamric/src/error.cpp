#include "error.h"

#include "proto/debug_writer.h"

namespace tamric {

void panic(const std::string& message) { throw Panic(message); }

void CompileError::write_debug(std::string& out, proto::Layout layout) const {
  proto::DebugWriter writer(out, layout);
  writer.variant_case("CompileError", [&] { writer.text(message); });
}

std::string CompileError::debug_text(proto::Layout layout) const {
  std::string out;
  write_debug(out, layout);
  return out;
}

void panic_on_error(std::string_view context, const CompileError& error) {
  std::string message(context);
  message += ": ";
  error.write_debug(message, proto::Layout::SingleLine);
  panic(message);
}

}  // namespace tamric
