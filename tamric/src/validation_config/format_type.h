// The column formats and the hashing algorithm that every family shares,
// with the text forms that requirement values and messages use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json/json.h"

namespace tamric::validation_config {

// The declaration order is the index and the order of the names in the
// message for an unknown name.
enum class FormatType { String, Integer, Float, Email, DateIso8601, PhoneNumberE164, HashSha256Hex };

constexpr auto json_schema(json::Tag<FormatType>) {
  return json::enumeration("STRING", "INTEGER", "FLOAT", "EMAIL", "DATE_ISO8601", "PHONE_NUMBER_E164",
                           "HASH_SHA256_HEX");
}

enum class HashingAlgorithm { Sha256Hex };

constexpr auto json_schema(json::Tag<HashingAlgorithm>) { return json::enumeration("SHA256_HEX"); }

// The name, as it stands in JSON without quotes ("EMAIL").
std::string_view name_of(FormatType format);
std::string_view name_of(HashingAlgorithm algorithm);

// The JSON value of a format: always a string holding its name.
json::Value to_json_value(FormatType format);

// The JSON text of a format, its name in double quotes: the form in which a
// format appears inside messages.
std::string to_json_string(FormatType format);

// A format or algorithm from its name; an unknown name gets the reader's
// unknown-variant message (without position).
json::Result<FormatType> match_json_variant_format_type(std::string_view name);
json::Result<HashingAlgorithm> match_json_variant_hashing_algorithm(std::string_view name);

// Appends one object member holding an optional algorithm ("SHA256_HEX" or
// null); a comma first unless `first`.
void to_json_optional_field(std::string& out, bool first, std::string_view member,
                            const std::optional<HashingAlgorithm>& algorithm);

}  // namespace tamric::validation_config
