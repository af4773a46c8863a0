// The media insights data room document:
//   {"v0": {"features": [...], "consumes": ConsumerRequirements, "compute": C}}
// where C is {"v0": payload} ... {"v5": payload}. Any other well-formed
// "compute" value (null, an unknown version, a payload that does not read)
// is Unknown: the features and requirements of a room written by a newer
// format can still be queried; compiling and upgrading refuse it.
#pragma once

#include <cstddef>
#include <string_view>
#include <variant>

#include "json/json.h"
#include "media_common/data_room_document.h"
#include "media_insights/v0/compute.h"
#include "media_insights/v1/compute.h"
#include "media_insights/v2/compute.h"
#include "media_insights/v3/compute.h"
#include "media_insights/v4/compute.h"
#include "media_insights/v5/compute.h"

namespace tamric::media_insights {

using v0::MediaInsightsComputeV0;
using v1::MediaInsightsComputeV1;
using v2::MediaInsightsComputeV2;
using v3::MediaInsightsComputeV3;
using v4::MediaInsightsComputeV4;
using v5::MediaInsightsComputeV5;

// Alternative I holds the payload of compute version I.
struct MediaInsightsCompute {
  std::variant<MediaInsightsComputeV0, MediaInsightsComputeV1, MediaInsightsComputeV2, MediaInsightsComputeV3,
               MediaInsightsComputeV4, MediaInsightsComputeV5>
      value;

  std::size_t version_index() const { return value.index(); }
  bool operator==(const MediaInsightsCompute&) const = default;
};
constexpr auto json_schema(json::Tag<MediaInsightsCompute>) {
  return json::tagged_union("MediaInsightsCompute", &MediaInsightsCompute::value, json::payload("v0"),
                            json::payload("v1"), json::payload("v2"), json::payload("v3"), json::payload("v4"),
                            json::payload("v5"));
}
TAMRIC_JSON_COMPILED_ONCE(MediaInsightsCompute);  // in compute_json.cpp

// The index of the latest compute version, "v5".
inline constexpr std::size_t kLatestComputeVersion = 5;

struct MediaInsightsFamily {
  using Compute = MediaInsightsCompute;
  static constexpr std::string_view kDcrName = "MediaInsightsDcr";
  static constexpr std::string_view kInnerName = "MediaInsightsDcrInner";
  static constexpr std::string_view kComputeOrUnknownName = "MediaInsightsComputeOrUnknown";
  static constexpr json::Unknown kUnknown = json::Unknown::AnyValue;
};

using MediaInsightsComputeOrUnknown = media_common::ComputeOrUnknown<MediaInsightsFamily>;
using MediaInsightsDcrInner = media_common::DcrInner<MediaInsightsFamily>;
using MediaInsightsDcr = media_common::Dcr<MediaInsightsFamily>;

}  // namespace tamric::media_insights

// Instantiated once, in dcr.cpp.
extern template struct tamric::media_common::Dcr<tamric::media_insights::MediaInsightsFamily>;
