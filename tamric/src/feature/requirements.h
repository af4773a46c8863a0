// The shared vocabulary of what a data lab provides and a media data room
// needs: named flags with a value, grouped into optional and required
// lists. Names carry no meaning here; they are compared as bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/json.h"

namespace tamric::feature {

struct Supported {
  bool operator==(const Supported&) const = default;
};
struct Dataset {
  bool operator==(const Dataset&) const = default;
};
struct Property {
  std::string value;
  bool operator==(const Property&) const = default;
};

// Adjacently tagged: {"type":"SUPPORTED"}, {"type":"DATASET"},
// {"type":"PROPERTY","value":"..."}; also [tag, payload].
struct RequirementFlagValue {
  std::variant<Supported, Dataset, Property> value;
  bool operator==(const RequirementFlagValue&) const = default;
};

bool read_flag_value(json::Reader& r, RequirementFlagValue& out);
bool read_flag_value_from(json::ValueIn& in, const json::Value& v, RequirementFlagValue& out);
void write_flag_value(std::string& out, const RequirementFlagValue& value);

constexpr auto json_schema(json::Tag<RequirementFlagValue>) {
  return json::custom<RequirementFlagValue>(read_flag_value, read_flag_value_from, write_flag_value);
}

// Empty when the details were null (Unknown): such a flag is kept and
// written back as null, but it matches no flag at all. Every other unusable
// details value fails with one message, whatever was wrong inside.
struct KnownOrUnknownRequirementFlagValue {
  std::optional<RequirementFlagValue> known;
  bool operator==(const KnownOrUnknownRequirementFlagValue&) const = default;
};
constexpr auto json_schema(json::Tag<KnownOrUnknownRequirementFlagValue>) {
  return json::known_or_unknown("KnownOrUnknownRequirementFlagValue", &KnownOrUnknownRequirementFlagValue::known);
}

struct RequirementFlag {
  std::string name;
  KnownOrUnknownRequirementFlagValue details;
  bool operator==(const RequirementFlag&) const = default;

  static RequirementFlag property(std::string_view name, std::string_view value);
  static RequirementFlag dataset(std::string_view name);
  static RequirementFlag supported(std::string_view name);

  // Same name, same known variant and, for properties, the same text. An
  // unknown value matches nothing, not even itself.
  bool matches(const RequirementFlag& other) const;
};
constexpr auto json_schema(json::Tag<RequirementFlag>) {
  return json::record("RequirementFlag",
      json::member("name", &RequirementFlag::name),
      json::member("details", &RequirementFlag::details));
}

struct Requirements {
  std::vector<RequirementFlag> optional;
  std::vector<RequirementFlag> required;
  bool operator==(const Requirements&) const = default;

  bool optional_contains(const RequirementFlag& flag) const;
  bool required_contains(const RequirementFlag& flag) const;
};
constexpr auto json_schema(json::Tag<Requirements>) {
  return json::record("Requirements",
      json::member("optional", &Requirements::optional),
      json::member("required", &Requirements::required));
}

}  // namespace tamric::feature
