// The versioned creation request of media insights rooms: {"v0": ...} to
// {"v5": ...}, each read as its version's record.
#pragma once

#include <cstddef>
#include <string_view>
#include <variant>

#include "json/json.h"
#include "media_insights/v0/create.h"
#include "media_insights/v1/create.h"
#include "media_insights/v2/create.h"
#include "media_insights/v3/create.h"

namespace tamric::media_insights {

using v0::CreateMediaInsightsV0;
using v1::CreateMediaInsightsV1;
using v2::CreateMediaInsightsV2;
using v3::CreateMediaInsightsV3;
using v3::CreateMediaInsightsV4;
using v3::CreateMediaInsightsV5;

// Alternative I holds the request of version I.
struct CreateMediaInsights {
  std::variant<CreateMediaInsightsV0, CreateMediaInsightsV1, CreateMediaInsightsV2, CreateMediaInsightsV3,
               CreateMediaInsightsV4, CreateMediaInsightsV5>
      value;

  std::size_t version_index() const { return value.index(); }
  bool operator==(const CreateMediaInsights&) const = default;

  // The whole text: the request, then only whitespace.
  static json::Result<CreateMediaInsights> from_json(std::string_view text);
  // For tests and tools; the system itself never writes a request.
  std::string to_json() const;
};
constexpr auto json_schema(json::Tag<CreateMediaInsights>) {
  return json::tagged_union("CreateMediaInsights", &CreateMediaInsights::value, json::payload("v0"),
                            json::payload("v1"), json::payload("v2"), json::payload("v3"), json::payload("v4"),
                            json::payload("v5"));
}

}  // namespace tamric::media_insights
