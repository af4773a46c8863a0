/*
 * Converts the format and hashing enumerations to and from their JSON names. Both directions read
 * the name table of json::schema, using an enumerator's value as its index, so the table's order
 * and the enumerators have to agree.
 */
#include "validation_config/format_type.h"

namespace tamric::validation_config {

namespace {

template <typename E>
std::string_view enum_name(E value) {
  constexpr auto schema = json::schema<E>;
  auto index = static_cast<std::size_t>(value);
  // Stops on a value outside the table instead of reading past it; a negative value would wrap to
  // a huge index and be caught too.
  if (index >= schema.names.size()) panic("enumeration value without a name");
  return schema.names[index];
}

template <typename E>
json::Result<E> match_name(std::string_view name) {
  constexpr auto schema = json::schema<E>;
  std::size_t index = schema.find(name);
  // An index equal to the table's size means that no name matched. The error then quotes the input
  // and lists the accepted names.
  if (index == schema.names.size()) {
    return json::Error{"unknown variant `" + std::string(name) + "`, expected " +
                       json::expected_names(schema.names.data(), schema.names.size())};
  }
  return static_cast<E>(index);
}

}  // namespace

std::string_view name_of(FormatType format) { return enum_name(format); }
std::string_view name_of(HashingAlgorithm algorithm) { return enum_name(algorithm); }

json::Value to_json_value(FormatType format) { return json::Value(std::string(name_of(format))); }

std::string to_json_string(FormatType format) { return json::to_string(format); }

json::Result<FormatType> match_json_variant_format_type(std::string_view name) {
  return match_name<FormatType>(name);
}

json::Result<HashingAlgorithm> match_json_variant_hashing_algorithm(std::string_view name) {
  return match_name<HashingAlgorithm>(name);
}

// Writes the comma only when first is false, and the member name even when algorithm is empty. The
// flag is passed by value, so the caller has to keep track of it.
void to_json_optional_field(std::string& out, bool first, std::string_view member,
                            const std::optional<HashingAlgorithm>& algorithm) {
  if (!first) out += ',';
  json::append_string(out, member);
  out += ':';
  json::write(out, algorithm);
}

}  // namespace tamric::validation_config
