/*
 * Turns a sequence of calls into indented or single-line text, using a stack of open composites to
 * place brackets, commas and line breaks. field() and item() set a flag on the innermost frame,
 * the next value clears it through start_value(), and both the next component and the end of the
 * composite panic if it is still set. Opening brackets of records and tuples and the separators
 * are written late, once it is known that a component follows. The text forms of CompileError at
 * the end use the same writer.
 */
#include "proto/debug_writer.h"

#include <charconv>

#include "error.h"
#include "proto/text_escape.h"

namespace tamric::proto {

void DebugWriter::indent() {
  // Indentation goes in front of the first piece of a line only, so a line
  // never ends in blanks.
  if (at_line_start_) {
    out_.append(4 * depth_, ' ');
    at_line_start_ = false;
  }
}

void DebugWriter::write(std::string_view piece) {
  // Returning before indent() keeps an empty piece, such as the name of a pair, from using up the
  // line start.
  if (piece.empty()) return;
  indent();
  out_.append(piece);
}

void DebugWriter::line_break() {
  out_ += '\n';
  at_line_start_ = true;
}

void DebugWriter::start_value() {
  // With no open composite this is a top-level value, which needs no announcement.
  if (frames_.empty()) return;
  Frame& frame = frames_.back();
  if (!frame.awaiting_value) panic("DebugWriter: value without field() or item()");
  frame.awaiting_value = false;
}

void DebugWriter::text(std::string_view utf8) {
  start_value();
  // escape_text appends to out_ directly and so bypasses write(), which would otherwise have
  // indented.
  indent();
  escape_text(utf8, out_);
}

void DebugWriter::number(std::uint64_t value) {
  start_value();
  // The largest value, 18446744073709551615, has 20 digits, so to_chars cannot run out of room.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  write(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void DebugWriter::signed_number(std::int64_t value) {
  start_value();
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  write(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void DebugWriter::boolean(bool value) {
  start_value();
  write(value ? "true" : "false");
}

void DebugWriter::name(std::string_view name) {
  start_value();
  write(name);
}

void DebugWriter::enumeration(std::int32_t value, std::span<const EnumName> names) {
  for (const EnumName& entry : names) {
    if (entry.number == value) {
      name(entry.name);
      return;
    }
  }
  signed_number(value);
}

void DebugWriter::bytes(std::string_view bytes) {
  begin_list();
  for (char c : bytes) {
    // Where char is signed, byte 0xFF would without the cast become 18446744073709551615 instead
    // of 255.
    item();
    number(static_cast<unsigned char>(c));
  }
  end_list();
}

void DebugWriter::none() {
  start_value();
  write("None");
}

void DebugWriter::begin(Kind kind) { frames_.push_back(Frame{kind, 0, false}); }

void DebugWriter::next_component(Kind kind) {
  if (frames_.empty()) panic("DebugWriter: component outside a composite");
  Frame& frame = frames_.back();
  // item() passes Tuple for lists as well, so only records are told apart from the rest.
  const bool matches = kind == Kind::Record ? frame.kind == Kind::Record
                                            : frame.kind != Kind::Record;
  if (!matches) panic("DebugWriter: field() and item() mixed up");
  if (frame.awaiting_value) panic("DebugWriter: component without a value");
  const bool multi = layout_ == Layout::MultiLine;
  if (frame.components == 0) {
    // The opening bracket of records and tuples waits for the first component,
    // since a record or tuple without components is its name alone.
    switch (frame.kind) {
      case Kind::Record: write(multi ? " {" : " { "); break;
      case Kind::Tuple: write("("); break;
      case Kind::List: break;
    }
    if (multi) {
      line_break();
      // Raised only after the first line break, so the line holding the bracket keeps its own
      // depth.
      ++depth_;
    }
  } else if (multi) {
    write(",");
    line_break();
  } else {
    write(", ");
  }
  ++frame.components;
  frame.awaiting_value = true;
}

void DebugWriter::end(Kind kind) {
  if (frames_.empty() || frames_.back().kind != kind) {
    panic("DebugWriter: end of a composite that was not begun");
  }
  if (frames_.back().awaiting_value) panic("DebugWriter: component without a value");
  // A copy, because pop_back() destroys the frame that is still needed below.
  const Frame frame = frames_.back();
  frames_.pop_back();
  // Nothing was opened or indented for an empty record or tuple; a list already has its "[" from
  // begin_list().
  if (frame.components == 0) {
    if (kind == Kind::List) write("]");
    return;
  }
  if (layout_ == Layout::MultiLine) {
    write(",");
    line_break();
    // Lowered before the closing bracket is written, since indent() reads depth_ at that moment.
    --depth_;
  }
  switch (kind) {
    case Kind::Record: write(layout_ == Layout::MultiLine ? "}" : " }"); break;
    case Kind::Tuple: write(")"); break;
    case Kind::List: write("]"); break;
  }
}

void DebugWriter::begin_record(std::string_view name) {
  start_value();
  write(name);
  begin(Kind::Record);
}

void DebugWriter::field(std::string_view field_name) {
  next_component(Kind::Record);
  write(field_name);
  write(": ");
}

void DebugWriter::end_record() { end(Kind::Record); }

void DebugWriter::begin_tuple(std::string_view name) {
  start_value();
  write(name);
  begin(Kind::Tuple);
}

void DebugWriter::item() { next_component(Kind::Tuple); }

void DebugWriter::end_tuple() { end(Kind::Tuple); }

void DebugWriter::begin_list() {
  start_value();
  write("[");
  begin(Kind::List);
}

void DebugWriter::end_list() { end(Kind::List); }

}  // namespace tamric::proto

namespace tamric {

// The debug form of an error is a text form like the messages' own.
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
  // Appends after the context, which the writer leaves untouched.
  error.write_debug(message, proto::Layout::SingleLine);
  panic(message);
}

}  // namespace tamric
