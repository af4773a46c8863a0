// The value formats of table columns and the hashing of their values.
#pragma once

#include "json/schema.h"

namespace tamric::validation_config {

enum class FormatType { String, Integer, Float, Email, DateIso8601, PhoneNumberE164, HashSha256Hex };

constexpr auto json_schema(json::Tag<FormatType>) {
  return json::enumeration("STRING", "INTEGER", "FLOAT", "EMAIL", "DATE_ISO8601", "PHONE_NUMBER_E164",
                           "HASH_SHA256_HEX");
}

enum class HashingAlgorithm { Sha256Hex };

constexpr auto json_schema(json::Tag<HashingAlgorithm>) { return json::enumeration("SHA256_HEX"); }

}  // namespace tamric::validation_config
