// The v4 compute payload: the shared seventeen-member record under its own name.
#pragma once

#include "media_common/compute_record.h"

namespace tamric::media_insights::v4 {

struct MediaInsightsComputeV4 : media_common::ComputeMembers {
  bool operator==(const MediaInsightsComputeV4&) const = default;
};
constexpr auto json_schema(json::Tag<MediaInsightsComputeV4>) {
  return media_common::compute_record_schema("MediaInsightsComputeV4");
}
TAMRIC_JSON_COMPILED_ONCE(MediaInsightsComputeV4);  // in data_room/compute_json.cpp

}  // namespace tamric::media_insights::v4
