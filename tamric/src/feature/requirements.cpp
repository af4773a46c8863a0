/*
 * Reads and writes the value of a requirement flag and answers whether a list holds a given flag.
 * Both readers end in flag_value, which accepts an object or a two-element array; the writer
 * produces only the object form. The variant's index ties the parts together: it selects the name
 * when writing and the alternative when reading.
 */
#include "feature/requirements.h"

#include <array>
#include <optional>

namespace tamric::feature {

namespace {

// The order must be that of the alternatives in RequirementFlagValue, because the writer looks
// names up by variant index: a Dataset has index 1 and is written as "DATASET".
constexpr std::array<std::string_view, 3> kVariantNames = {"SUPPORTED", "DATASET", "PROPERTY"};
// Position of "PROPERTY" above; must move with it.
constexpr std::size_t kProperty = 2;

std::optional<std::size_t> find_variant(std::string_view name) {
  for (std::size_t i = 0; i < kVariantNames.size(); ++i) {
    if (kVariantNames[i] == name) return i;
  }
  return std::nullopt;
}

// The tag: the variant's name, or an object whose single member is the name
// with the value null; in the array form also the variant's index.
std::optional<std::size_t> read_tag(const json::Value& v, bool index_allowed) {
  if (v.is_string()) return find_variant(v.as_string());
  if (v.is_object()) {
    const auto& members = v.as_object();
    // The size is tested first, so an empty object never reaches members[0]. {"DATASET":null}
    // gives 1, {"DATASET":1} gives nothing.
    if (members.size() != 1 || !members[0].value.is_null()) return std::nullopt;
    return find_variant(members[0].key);
  }
  if (index_allowed && v.is_number()) {
    const auto& n = v.as_number();
    // Bounds the index before it is used: 2 is a property, 3 is refused.
    if (n.kind == json::Number::Kind::U64 && n.u < kVariantNames.size()) return n.u;
  }
  return std::nullopt;
}

// The payload: a string for a property; nothing (absent or null) otherwise.
std::optional<RequirementFlagValue> with_payload(std::size_t index, const json::Value* payload) {
  if (index == kProperty) {
    if (payload == nullptr || !payload->is_string()) return std::nullopt;
    return RequirementFlagValue{Property{payload->as_string()}};
  }
  // An explicit null counts as absent, but a real payload on a flag that takes none is refused.
  if (payload != nullptr && !payload->is_null()) return std::nullopt;
  if (index == 0) return RequirementFlagValue{Supported{}};
  return RequirementFlagValue{Dataset{}};
}

// Only ever reached through the known-or-unknown details, whose one message
// replaces every fault found here; so this only tells whether the value is
// a flag value.
std::optional<RequirementFlagValue> flag_value(const json::Value& v) {
  if (v.is_object()) {
    const json::Value* tag = nullptr;
    const json::Value* payload = nullptr;
    // Members may come in either order, so both are collected before the tag is read. A repeated
    // "type" or "value" is refused; other keys are ignored.
    for (const auto& m : v.as_object()) {
      if (m.key == "type") {
        if (tag != nullptr) return std::nullopt;
        tag = &m.value;
      } else if (m.key == "value") {
        if (payload != nullptr) return std::nullopt;
        payload = &m.value;
      }
    }
    if (tag == nullptr) return std::nullopt;
    // A numeric tag is valid only in the array form: {"type":1} is refused, while [1,null] is a
    // Dataset.
    auto index = read_tag(*tag, false);
    if (!index) return std::nullopt;
    return with_payload(*index, payload);
  }
  if (v.is_array()) {
    const auto& items = v.as_array();
    // The payload's place is required even when it is empty: ["SUPPORTED",null] is read,
    // ["SUPPORTED"] is not.
    if (items.size() != 2) return std::nullopt;
    auto index = read_tag(items[0], true);
    if (!index) return std::nullopt;
    return with_payload(*index, &items[1]);
  }
  return std::nullopt;
}

// Uses matches and not ==, since == holds two unknown values equal and would find a flag whose
// details are null.
bool list_contains(const std::vector<RequirementFlag>& list, const RequirementFlag& flag) {
  for (const auto& element : list) {
    if (element.matches(flag)) return true;
  }
  return false;
}

}  // namespace

bool read_flag_value_from(json::ValueIn& in, const json::Value& v, RequirementFlagValue& out) {
  auto value = flag_value(v);
  if (!value) return in.fail("invalid requirement flag value");
  // Assigned only on success; a failed read leaves out as it was.
  out = std::move(*value);
  return true;
}

bool read_flag_value(json::Reader& r, RequirementFlagValue& out) {
  json::Value v;
  // The value is parsed whole first, so text and an already parsed value go through the same
  // checks.
  if (!json::parse_value_at(r, v)) return false;
  json::ValueIn in;
  return read_flag_value_from(in, v, out) || r.fail_here(std::move(in.error.message));
}

void write_flag_value(std::string& out, const RequirementFlagValue& value) {
  out += R"({"type":)";
  // A value read from an array comes out as an object: [2,"x"] becomes
  // {"type":"PROPERTY","value":"x"}.
  json::append_string(out, kVariantNames[value.value.index()]);
  if (const auto* property = std::get_if<Property>(&value.value)) {
    out += R"(,"value":)";
    json::append_string(out, property->value);
  }
  out += '}';
}

RequirementFlag RequirementFlag::property(std::string_view name, std::string_view value) {
  return RequirementFlag{std::string(name), {RequirementFlagValue{Property{std::string(value)}}}};
}

RequirementFlag RequirementFlag::dataset(std::string_view name) {
  return RequirementFlag{std::string(name), {RequirementFlagValue{Dataset{}}}};
}

RequirementFlag RequirementFlag::supported(std::string_view name) {
  return RequirementFlag{std::string(name), {RequirementFlagValue{Supported{}}}};
}

bool RequirementFlag::matches(const RequirementFlag& other) const {
  if (name != other.name) return false;
  // Must precede the comparison below, which dereferences both optionals.
  if (!details.known || !other.details.known) return false;
  return *details.known == *other.details.known;
}

// Searches the optional list alone; a flag listed only as required is not found.
bool Requirements::optional_contains(const RequirementFlag& flag) const { return list_contains(optional, flag); }

bool Requirements::required_contains(const RequirementFlag& flag) const { return list_contains(required, flag); }

}  // namespace tamric::feature
