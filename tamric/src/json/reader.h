// A strict pull reader over JSON bytes: whitespace, scalars, nesting limit,
// array and object stepping, skipping of unwanted values, and every syntax
// message with its line and column.
//
// Calls return false on failure after recording the error; the first error
// ends the read. Positions: a syntax error found while looking at a byte
// that was not consumed counts that byte; an error inside a string, number
// or literal stands after the last byte read; an error about a value stands
// after the last byte consumed; at the end of input every byte counts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "json/error.h"
#include "json/name_index.h"
#include "json/number.h"

namespace tamric::json {

// The reader's steps on compact text are a few instructions each; record
// readers are large functions the compiler would otherwise call them from.
// Forcing them inline costs compile time too (a tenth of a JSON-heavy unit,
// a sixth under the sanitizers), so the instrumented builds, whose speed is
// not what is measured, leave the choice to the compiler.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMRIC_JSON_INSTRUMENTED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TAMRIC_JSON_INSTRUMENTED 1
#endif
#if defined(__GNUC__) && !defined(TAMRIC_JSON_INSTRUMENTED)
#define TAMRIC_JSON_STEP [[gnu::always_inline]] inline
#else
#define TAMRIC_JSON_STEP inline
#endif

// Each object and array uses one level; opening the 128th fails.
inline constexpr int kMaxDepth = 128;

class Reader {
 public:
  explicit Reader(std::string_view text, int max_depth = kMaxDepth)
      : data_(text.data()), size_(text.size()), max_depth_(max_depth) {}

  // Skips whitespace; the next byte, or -1 at the end of input.
  TAMRIC_JSON_STEP int peek() {
    while (pos_ < size_) {
      if (is_space(data_[pos_])) {
        ++pos_;
      } else {
        return static_cast<unsigned char>(data_[pos_]);
      }
    }
    return -1;
  }
  void eat() { ++pos_; }
  std::size_t position() const { return pos_; }

  // Record an error after the last consumed byte / counting the next byte.
  bool fail_here(std::string message) { return fail_at(pos_, std::move(message)); }
  bool fail_peek(std::string message) { return fail_at(pos_ < size_ ? pos_ + 1 : size_, std::move(message)); }
  bool fail_at(std::size_t offset, std::string message);
  // An error that names no place in the text.
  bool fail_without_position(std::string message);
  const Error& error() const { return error_; }
  Error take_error() { return std::move(error_); }

  // Scalars, called with their first byte peeked. A string view stays valid
  // until the next string is read; a string read into a std::string is
  // built there directly.
  bool parse_string(std::string_view& out);
  bool parse_string(std::string& out);
  bool parse_number(Number& out);
  bool parse_null();             // at 'n'
  bool parse_bool(bool& out);    // at 't' or 'f'
  // Reads any well-formed value and drops it, without recursion and without
  // the nesting limit.
  bool skip_value();

  // Arrays: begin at '[' (uses a nesting level); next_element gives 1 for
  // another element, 0 at ']', -1 on failure; end consumes ']' or reports
  // what stands in its place ("trailing characters", "trailing comma").
  // Each first looks for what compact text holds right at the position, or
  // text with one space after each comma (as Python's json.dumps writes by
  // default), and otherwise takes the general way (whitespace, errors).
  TAMRIC_JSON_STEP bool begin_array() {
    if (!enter()) return false;
    ++pos_;
    return true;
  }
  TAMRIC_JSON_STEP int next_element(bool& first) {
    if (pos_ + 1 < size_) {
      const char c = data_[pos_];
      if (first) {
        if (c != ']' && !is_space(c)) {
          first = false;
          return 1;
        }
      } else if (c == ',') {
        std::size_t at = pos_ + 1;
        if (data_[at] == ' ' && at + 1 < size_) ++at;
        const char d = data_[at];
        if (d != ']' && !is_space(d)) {
          pos_ = at;
          return 1;
        }
      }
    }
    return next_element_general(first);
  }
  TAMRIC_JSON_STEP bool end_array() {
    if (pos_ < size_ && data_[pos_] == ']') {
      ++pos_;
      leave();
      return true;
    }
    return end_array_general();
  }
  // Objects: begin at '{'; next_key reads the key (1), finds '}' (0) or
  // fails (-1); then parse_colon before the value; end consumes '}'.
  TAMRIC_JSON_STEP bool begin_object() {
    if (!enter()) return false;
    ++pos_;
    return true;
  }
  TAMRIC_JSON_STEP int next_key(bool& first, std::string_view& key) {
    if (pos_ + 1 < size_) {
      if (data_[pos_] == '}') return 0;
      if (first) {
        if (data_[pos_] == '"') {
          first = false;
          return parse_string(key) ? 1 : -1;
        }
      } else if (data_[pos_] == ',') {
        if (data_[pos_ + 1] == '"') {
          ++pos_;
          return parse_string(key) ? 1 : -1;
        }
        if (data_[pos_ + 1] == ' ' && pos_ + 2 < size_ && data_[pos_ + 2] == '"') {
          pos_ += 2;
          return parse_string(key) ? 1 : -1;
        }
      }
    }
    return next_key_general(first, key);
  }
  // Whether the next key (after a ',' and at most one space unless it is
  // the first) is `name` exactly, in plain bytes, for a name of ASCII that
  // needs no escaping (is_plain_name); if so it is consumed as next_key
  // would, else nothing is.
  TAMRIC_JSON_STEP bool next_key_is(bool& first, std::string_view name) {
    if (pos_ >= size_) return false;
    std::size_t at = pos_;
    if (!first) {
      if (data_[pos_] != ',') return false;
      ++at;
      if (at < size_ && data_[at] == ' ') ++at;
    }
    if (size_ - at < name.size() + 2 || data_[at] != '"' || data_[at + 1 + name.size()] != '"' ||
        !detail::same_name(std::string_view(data_ + at + 1, name.size()), name)) {
      return false;
    }
    pos_ = at + name.size() + 2;
    first = false;
    return true;
  }
  // Consumes one space after the colon too (every value's reader skips
  // whitespace before it anyway).
  TAMRIC_JSON_STEP bool parse_colon() {
    if (pos_ < size_ && data_[pos_] == ':') {
      ++pos_;
      if (pos_ < size_ && data_[pos_] == ' ') ++pos_;
      return true;
    }
    return parse_colon_general();
  }
  TAMRIC_JSON_STEP bool end_object() {
    if (pos_ < size_ && data_[pos_] == '}') {
      ++pos_;
      leave();
      return true;
    }
    return end_object_general();
  }

  // Fails with "invalid type: <found>, expected <expected>", reading a scalar
  // to name it; syntax errors met on the way take precedence.
  bool invalid_type(std::string_view expected);
  // Names the value ahead ("null", "boolean `true`", "sequence", ...),
  // consuming it if it is a scalar.
  bool describe_value(std::string& found);
  // Nothing but whitespace may remain.
  bool finish();

  TAMRIC_JSON_STEP bool enter() { return ++depth_ < max_depth_ || fail_too_deep(); }
  void leave() { --depth_; }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
  bool fail_too_deep();
  int next_element_general(bool& first);
  bool end_array_general();
  int next_key_general(bool& first, std::string_view& key);
  bool parse_colon_general();
  bool end_object_general();
  template <bool Keep>
  bool scan_string(std::string* buf, std::string_view* view);
  template <bool Keep>
  bool scan_string_from(std::size_t pos, std::string* buf, std::string_view* view);
  template <bool Convert>
  bool scan_number(Number* out);
  bool parse_ident(const char* rest);
  bool hex4(unsigned& value);

  const char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  int max_depth_;
  int depth_ = 0;
  std::string scratch_;
  std::string skip_stack_;
  Error error_;
};

}  // namespace tamric::json
