// The v3 compute payload: the shared seventeen-member record under its own name.
#pragma once

#include "media_common/compute_record.h"

namespace tamric::media_insights::v3 {

struct MediaInsightsComputeV3 : media_common::ComputeMembers {
  bool operator==(const MediaInsightsComputeV3&) const = default;
};
constexpr auto json_schema(json::Tag<MediaInsightsComputeV3>) {
  return media_common::compute_record_schema("MediaInsightsComputeV3");
}
TAMRIC_JSON_COMPILED_ONCE(MediaInsightsComputeV3);  // in data_room/compute_json.cpp

}  // namespace tamric::media_insights::v3
