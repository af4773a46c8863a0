/*
 * Reads lists of column positions as unsigned 64-bit numbers and writes the versioned validation
 * configuration as JSON text. Reading from text and reading from a parsed value share one number
 * check, so both word a bad number alike. The writers of the configuration all end in one append
 * function, which keeps their bytes identical.
 */
#include "validation_config/validation_config.h"

namespace tamric::validation_config {

namespace {

constexpr std::string_view kUsize = "usize";

// An F64 number leaves the switch for the "invalid type" message, whatever its value; an I64
// number gets "invalid value" instead. out is set only on success.
bool to_position(const json::Number& n, std::uint64_t& out, std::string& message) {
  switch (n.kind) {
    case json::Number::Kind::U64:
      out = n.u;
      return true;
    case json::Number::Kind::I64:
      message = "invalid value: " + json::describe_number(n) + ", expected " + std::string(kUsize);
      return false;
    case json::Number::Kind::F64:
      break;
  }
  message = "invalid type: " + json::describe_number(n) + ", expected " + std::string(kUsize);
  return false;
}

bool read_position(json::Reader& r, std::uint64_t& out) {
  int c = r.peek();
  if (c != '-' && (c < '0' || c > '9')) return r.invalid_type(kUsize);
  json::Number n;
  if (!r.parse_number(n)) return false;
  std::string message;
  return to_position(n, out, message) || r.fail_here(std::move(message));
}

bool read_position_value(json::ValueIn& in, const json::Value& v, std::uint64_t& out) {
  if (!v.is_number()) return in.fail("invalid type: " + v.describe() + ", expected " + std::string(kUsize));
  std::string message;
  return to_position(v.as_number(), out, message) || in.fail(std::move(message));
}

}  // namespace

bool read_column_positions(json::Reader& r, std::vector<std::uint64_t>& out) {
  out.clear();
  // The slot is added before its number is read, so after a bad element the list still holds a 0
  // in its place.
  return json::read_sequence(r, [&] { return read_position(r, out.emplace_back()); });
}

bool read_column_positions_value(json::ValueIn& in, const json::Value& v, std::vector<std::uint64_t>& out) {
  if (!v.is_array()) return in.fail("invalid type: " + v.describe() + ", expected a sequence");
  out.clear();
  for (const auto& item : v.as_array()) {
    if (!read_position_value(in, item, out.emplace_back())) return false;
  }
  return true;
}

void write_column_positions(std::string& out, const std::vector<std::uint64_t>& positions) {
  json::write(out, positions);
}

std::string ValidationConfig::to_json() const { return to_json(std::get<ValidationConfigV0>(value)); }

std::string ValidationConfig::to_json(const ValidationConfigV0& config) {
  std::string out;
  append_json(out, config);
  return out;
}

// Three columns reserve 96 + 3 * 96 = 384 bytes beyond the text already in out.
void ValidationConfig::append_json(std::string& out, const ValidationConfigV0& config) {
  // About the size of a column with a name and a table rule: one allocation
  // for most files.
  out.reserve(out.size() + 96 + 96 * config.columns.size());
  out += R"({"version":"v0","config":)";
  json::write(out, config);
  out += '}';
}

}  // namespace tamric::validation_config
