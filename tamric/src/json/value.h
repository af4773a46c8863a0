// An already parsed JSON value. Objects keep their members in document
// order, duplicates included, so a record read from a value can still see a
// member given twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "json/error.h"
#include "json/number.h"

namespace tamric::json {

class Reader;
class Value;

struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;

class Value {
 public:
  enum class Type : std::uint8_t { Null, Bool, Number, String, Array, Object };

  // Defined below, once Member is complete.
  Value();
  Value(std::nullptr_t);  // NOLINT
  Value(bool b);  // NOLINT
  Value(Number n);  // NOLINT
  template <typename I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  Value(I i);  // NOLINT
  Value(double f);  // NOLINT
  Value(std::string s);  // NOLINT
  Value(const char* s);  // NOLINT
  Value(Array a);  // NOLINT
  Value(Object o);  // NOLINT

  Type type() const { return static_cast<Type>(data_.index()); }
  bool is_null() const { return type() == Type::Null; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_number() const { return type() == Type::Number; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  // Accessors for the matching type (checked with the is_ functions first).
  bool as_bool() const { return std::get<bool>(data_); }
  const Number& as_number() const { return std::get<Number>(data_); }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  const Array& as_array() const { return std::get<Array>(data_); }
  Array& as_array() { return std::get<Array>(data_); }
  const Object& as_object() const { return std::get<Object>(data_); }
  Object& as_object() { return std::get<Object>(data_); }

  // The first member of that name, or nullptr (also for non-objects).
  const Value* find(std::string_view key) const;

  // How the value is named in messages: null, boolean `true`, integer `5`,
  // floating point `1.5`, string "x", sequence, map.
  std::string describe() const;

  bool operator==(const Value& other) const;

 private:
  // Builds values in place, without a temporary Value for each.
  friend bool parse_value_at(Reader& r, Value& out);

  std::variant<std::monostate, bool, Number, std::string, Array, Object> data_;
};

struct Member {
  std::string key;
  Value value;
  bool operator==(const Member&) const = default;
};

inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : data_(b) {}
inline Value::Value(Number n) : data_(n) {}
template <typename I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
inline Value::Value(I i)
    : data_(std::is_signed_v<I> ? Number::from_i64(static_cast<std::int64_t>(i))
                                : Number::from_u64(static_cast<std::uint64_t>(i))) {}
inline Value::Value(double f) : data_(Number::from_f64(f)) {}
inline Value::Value(std::string s) : data_(std::move(s)) {}
inline Value::Value(const char* s) : data_(std::string(s)) {}
inline Value::Value(Array a) : data_(std::move(a)) {}
inline Value::Value(Object o) : data_(std::move(o)) {}

// Reads one value at the reader's position (nesting limit applies).
bool parse_value_at(Reader& r, Value& out);
// A whole document: one value and nothing but whitespace after it.
Result<Value> parse_value(std::string_view text);
// The same for text this program wrote itself, whatever its depth.
Result<Value> parse_own_value(std::string_view text);
// Compact text of a value, numbers in the writer's forms.
void append_value(std::string& out, const Value& v);

}  // namespace tamric::json
