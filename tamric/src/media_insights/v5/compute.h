// The v5 compute payload: the shared seventeen-member record under its own name.
#pragma once

#include "media_common/compute_record.h"

namespace tamric::media_insights::v5 {

struct MediaInsightsComputeV5 : media_common::ComputeMembers {
  bool operator==(const MediaInsightsComputeV5&) const = default;
};
constexpr auto json_schema(json::Tag<MediaInsightsComputeV5>) {
  return media_common::compute_record_schema("MediaInsightsComputeV5");
}
TAMRIC_JSON_COMPILED_ONCE(MediaInsightsComputeV5);  // in data_room/compute_json.cpp

}  // namespace tamric::media_insights::v5
