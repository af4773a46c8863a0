// The layout machinery of the human-readable text forms of messages: records,
// cases, optionals, lists, pairs and scalars, in a single-line or a multi-line
// layout. A printer walks its values recursively and calls the writer; the
// writer alone decides separators, brackets, line breaks and indentation.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamric::proto {

enum class Layout { SingleLine, MultiLine };

// A named value of an enumeration.
struct EnumName {
  std::int32_t number;
  std::string_view name;
};

// Writes one text form into an appendable std::string (which never refuses a
// write, so nothing here can fail).
//
// Every value is written by exactly one call: a scalar call, or a begin_* call,
// its components, and the matching end_* call. Components are announced with
// field(name) in a record and item() in a tuple or list, each followed by
// exactly one value. Mismatched begin/end calls, a component without a value
// and a value without a component are programming errors and panic. At the
// top level any number of values may follow each other (a caller may put its
// own text between them).
//
// Multi-line layout: the components of a composite stand one per line, each
// followed by ",", indented four blanks deeper than the line that opened the
// composite; the closing bracket returns to that line's depth. A composite
// without components stays on one line ("[]", a bare record name).
class DebugWriter {
 public:
  DebugWriter(std::string& out, Layout layout) : out_(out), layout_(layout) {}
  DebugWriter(const DebugWriter&) = delete;
  DebugWriter& operator=(const DebugWriter&) = delete;

  Layout layout() const { return layout_; }

  // --- scalars ---------------------------------------------------------------
  void text(std::string_view utf8);            // "escaped"
  void number(std::uint64_t value);            // unsigned decimal
  void signed_number(std::int64_t value);      // decimal, '-' when negative
  void boolean(bool value);                    // true / false
  void name(std::string_view name);            // written as is (enum names)
  // An enumeration value: its name when listed, else its signed number.
  void enumeration(std::int32_t value, std::span<const EnumName> names);
  void bytes(std::string_view bytes);          // list of numbers 0..255
  void none();                                 // None

  // --- records: Name { field: value, ... } ------------------------------------
  // A record without fields is its name alone.
  void begin_record(std::string_view name);
  void field(std::string_view field_name);
  void end_record();

  // --- tuples: Name(component, ...) -------------------------------------------
  // A case is a tuple named after the case, a present optional one named
  // "Some", a pair one without a name.
  void begin_tuple(std::string_view name);
  void item();
  void end_tuple();
  void begin_some() { begin_tuple("Some"); }
  void end_some() { end_tuple(); }
  void begin_case(std::string_view case_name) { begin_tuple(case_name); }
  void end_case() { end_tuple(); }

  // --- lists: [item, ...] ----------------------------------------------------
  void begin_list();
  // item() announces each element, as for tuples.
  void end_list();

  // --- shorthands for a recursive walk -----------------------------------------
  // `write` is any callable taking no arguments that writes exactly one value.
  template <typename F>
  void some(F&& write) {
    begin_some();
    item();
    write();
    end_some();
  }
  template <typename F>
  void variant_case(std::string_view case_name, F&& write) {
    begin_case(case_name);
    item();
    write();
    end_case();
  }
  template <typename F, typename G>
  void pair(F&& first, G&& second) {
    begin_tuple("");
    item();
    first();
    item();
    second();
    end_tuple();
  }
  // `write_item` is called with each element of `range`.
  template <typename Range, typename F>
  void list(const Range& range, F&& write_item) {
    begin_list();
    for (const auto& element : range) {
      item();
      write_item(element);
    }
    end_list();
  }

  // True when every begun composite has ended.
  bool complete() const { return frames_.empty(); }

 private:
  enum class Kind : std::uint8_t { Record, Tuple, List };
  struct Frame {
    Kind kind;
    std::size_t components = 0;
    bool awaiting_value = false;  // field()/item() called, value not yet begun
  };

  void start_value();
  void begin(Kind kind);
  void next_component(Kind kind);
  void end(Kind kind);
  void indent();
  void write(std::string_view piece);
  void line_break();

  std::string& out_;
  Layout layout_;
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;      // indentation depth of the current line
  bool at_line_start_ = false;  // the next piece begins a line
};

}  // namespace tamric::proto
