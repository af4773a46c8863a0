// The v2 compute payload: the shared seventeen-member record (the v1 members
// with "dataPartnerEmails" after "agencyEmails") under its own name.
#pragma once

#include "media_common/compute_record.h"

namespace tamric::media_insights::v2 {

struct MediaInsightsComputeV2 : media_common::ComputeMembers {
  bool operator==(const MediaInsightsComputeV2&) const = default;
};
constexpr auto json_schema(json::Tag<MediaInsightsComputeV2>) {
  return media_common::compute_record_schema("MediaInsightsComputeV2");
}
TAMRIC_JSON_COMPILED_ONCE(MediaInsightsComputeV2);  // in data_room/compute_json.cpp

}  // namespace tamric::media_insights::v2
