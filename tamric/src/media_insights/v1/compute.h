// The v1 compute payload: the sixteen members of v0 under its own name.
#pragma once

#include "media_insights/v0/compute.h"

namespace tamric::media_insights::v1 {

struct MediaInsightsComputeV1 : v0::ComputeMembers {
  bool operator==(const MediaInsightsComputeV1&) const = default;
};
constexpr auto json_schema(json::Tag<MediaInsightsComputeV1>) {
  return v0::compute_record_schema("MediaInsightsComputeV1");
}
TAMRIC_JSON_COMPILED_ONCE(MediaInsightsComputeV1);  // in data_room/compute_json.cpp

}  // namespace tamric::media_insights::v1
