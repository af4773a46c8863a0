// Arbitrary bytes through the JSON readers, typed and value modes: every
// input gives a value or an error (never a crash or hang), and whatever is
// read is written as JSON that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../tests/cpp/json/demo_types.h"
#include "driver/target.h"
#include "error.h"
#include "json/json.h"

namespace json_fuzz {

namespace {

using namespace tamric;

template <typename T>
void typed(std::string_view text) {
  auto first = json::from_str<T>(text);
  if (!first.has_value()) {
    if (!first.error().has_position) panic("reader error without a position");
    return;
  }
  std::string written = json::to_string(*first);
  auto second = json::from_str<T>(written);
  if (!second.has_value()) panic("written text does not read back: " + second.error().display());
  if (json::to_string(*second) != written) panic("write is not stable: " + written);
}

template <typename T>
void check_from_value(const json::Value& v) {
  auto r = json::from_value<T>(v);
  if (!r.has_value()) {
    if (r.error().has_position) panic("value reader error with a position");
    return;
  }
  auto again = json::from_str<T>(json::to_string(*r));
  if (!again.has_value()) panic("written value does not read back: " + again.error().display());
}

}  // namespace

TAMRIC_FUZZ_TARGET(json_fuzz) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  namespace demo = tamric::json_demo;

  auto value = json::parse_value(text);
  if (value.has_value()) {
    std::string written = json::to_string(*value);
    auto again = json::parse_value(written);
    if (!again.has_value() || !(*again == *value)) panic("value round trip: " + written);
    check_from_value<demo::Settings>(*value);
    check_from_value<demo::Kind>(*value);
    check_from_value<demo::Expr>(*value);
    check_from_value<std::vector<demo::Color>>(*value);
    check_from_value<demo::RequirementOrUnknown>(*value);
  }
  // The same bytes as a skipped member: never held to the nesting limit.
  std::string wrapped = "{\"skip\":" + std::string(text) + "}";
  (void)json::from_str<demo::Empty>(wrapped);

  typed<demo::Settings>(text);
  typed<demo::Kind>(text);
  typed<demo::Expr>(text);
  typed<std::vector<std::int64_t>>(text);
  typed<std::vector<std::optional<float>>>(text);
  typed<std::vector<std::string>>(text);
  typed<demo::ComputeOrUnknown>(text);
  return 0;
}

}  // namespace json_fuzz
