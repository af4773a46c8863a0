/*
 * Parses JSON text into a tree of values, and compares, searches, describes and prints such trees.
 * Parsing and printing both recurse once per nesting level: `parse_value_at` fills each child in
 * place inside its parent, and `append_value` appends to one shared string. The two document-level
 * functions wrap the parser with a reader of their own and also demand that nothing is left after
 * the value.
 */
#include "json/value.h"

#include <limits>

#include "json/reader.h"
#include "json/write.h"

namespace tamric::json {

const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  for (const auto& m : as_object()) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

std::string Value::describe() const {
  switch (type()) {
    case Type::Null: return "null";
    case Type::Bool: return as_bool() ? "boolean `true`" : "boolean `false`";
    case Type::Number: return describe_number(as_number());
    case Type::String: return "string " + debug_quote(as_string());
    case Type::Array: return "sequence";
    case Type::Object: break;
  }
  return "map";
}

// Objects are vectors, so member order counts: {"a":1,"b":2} differs from {"b":2,"a":1}.
bool Value::operator==(const Value& other) const { return data_ == other.data_; }

// The next byte, peeked and not consumed, decides the type. On failure `out` keeps the part built
// so far, so callers must not use it as a complete value.
bool parse_value_at(Reader& r, Value& out) {
  int c = r.peek();
  switch (c) {
    case -1:
      return r.fail_peek("EOF while parsing a value");
    case 'n':
      out.data_.emplace<std::monostate>();
      return r.parse_null();
    case 't':
    case 'f':
      return r.parse_bool(out.data_.emplace<bool>());
    case '"':
      return r.parse_string(out.data_.emplace<std::string>());
    case '[': {
      if (!r.begin_array()) return false;
      // Built in place: the elements are never moved into the value.
      Array& items = out.data_.emplace<Array>();
      bool first = true;
      for (;;) {
        // Negative means an error is already recorded, zero the end of the array, and a positive
        // result that an element follows.
        int k = r.next_element(first);
        if (k < 0) return false;
        if (k == 0) break;
        items.emplace_back();
        // The reference to the last element stays valid during the recursion, because the nested
        // call grows the child's own containers and not `items`.
        if (!parse_value_at(r, items.back())) return false;
      }
      return r.end_array();
    }
    case '{': {
      if (!r.begin_object()) return false;
      Object& members = out.data_.emplace<Object>();
      bool first = true;
      for (;;) {
        std::string_view key;
        int k = r.next_key(first, key);
        if (k < 0) return false;
        if (k == 0) break;
        // The key is copied before the reader moves on, and a repeated key gets a member of its
        // own.
        members.emplace_back().key.assign(key.data(), key.size());
        if (!r.parse_colon()) return false;
        if (!parse_value_at(r, members.back().value)) return false;
      }
      return r.end_object();
    }
    default:
      if (c == '-' || (c >= '0' && c <= '9')) {
        return r.parse_number(out.data_.emplace<Number>());
      }
      return r.fail_peek("expected value");
  }
}

Result<Value> parse_value(std::string_view text) {
  Reader r(text);
  Value v;
  // Either step leaves its error in the reader, so one exit serves both.
  if (!parse_value_at(r, v) || !r.finish()) return r.take_error();
  return v;
}

Result<Value> parse_own_value(std::string_view text) {
  // The largest int takes the place of the default nesting limit.
  Reader r(text, std::numeric_limits<int>::max());
  Value v;
  if (!parse_value_at(r, v) || !r.finish()) return r.take_error();
  return v;
}

void append_value(std::string& out, const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: out += "null"; return;
    // The lengths 4 and 5 must match the two literals.
    case Value::Type::Bool: out.append(v.as_bool() ? "true" : "false", v.as_bool() ? 4 : 5); return;
    case Value::Type::Number: {
      const Number& n = v.as_number();
      switch (n.kind) {
        case Number::Kind::U64: append_integer(out, n.u); return;
        case Number::Kind::I64: append_integer(out, n.i); return;
        case Number::Kind::F64: append_f64(out, n.f); return;
      }
      return;
    }
    case Value::Type::String: append_string(out, v.as_string()); return;
    case Value::Type::Array: {
      out += '[';
      bool first = true;
      for (const auto& item : v.as_array()) {
        if (!first) out += ',';
        first = false;
        append_value(out, item);
      }
      out += ']';
      return;
    }
    case Value::Type::Object: {
      // `lead` doubles as the sign that no member was written: if it is still '{' after the loop,
      // the object was empty and its opening brace is missing.
      char lead = '{';
      for (const auto& m : v.as_object()) {
        append_key(out, m.key, lead);
        lead = ',';
        append_value(out, m.value);
      }
      if (lead == '{') out += '{';
      out += '}';
      return;
    }
  }
}

}  // namespace tamric::json
