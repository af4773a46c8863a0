#include "validation_config/validation_config.h"

namespace tamric::validation_config {

namespace {

constexpr std::string_view kUsize = "usize";

bool to_index(const json::Number& n, ColumnIndex& out, std::string& message) {
  switch (n.kind) {
    case json::Number::Kind::U64:
      out.value = n.u;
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

}  // namespace

bool read_column_index(json::Reader& r, ColumnIndex& out) {
  int c = r.peek();
  if (c != '-' && (c < '0' || c > '9')) return r.invalid_type(kUsize);
  json::Number n;
  if (!r.parse_number(n)) return false;
  std::string message;
  return to_index(n, out, message) || r.fail_here(std::move(message));
}

bool read_column_index_value(json::ValueIn& in, const json::Value& v, ColumnIndex& out) {
  if (!v.is_number()) return in.fail("invalid type: " + v.describe() + ", expected " + std::string(kUsize));
  std::string message;
  return to_index(v.as_number(), out, message) || in.fail(std::move(message));
}

void write_column_index(std::string& out, const ColumnIndex& index) { out += std::to_string(index.value); }

std::string ValidationConfig::to_json() const {
  std::string out = R"({"version":"v0","config":)";
  json::write(out, std::get<ValidationConfigV0>(value));
  out += '}';
  return out;
}

}  // namespace tamric::validation_config
