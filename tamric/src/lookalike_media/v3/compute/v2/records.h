// The compute payload and the creation payload of lookalike rooms of
// format v3, compute version v2: the members of compute v1 under their own
// record names.
#pragma once

#include "json/json.h"
#include "lookalike_media/v3/compute/v1/records.h"

namespace tamric::lookalike_media::v3::compute::v2 {

struct LookalikeMediaDcrComputeV2 : v1::ComputeMembers {
  bool operator==(const LookalikeMediaDcrComputeV2&) const = default;
};
constexpr auto json_schema(json::Tag<LookalikeMediaDcrComputeV2>) {
  return v1::compute_record_schema("LookalikeMediaDcrComputeV2");
}

struct CreateLookalikeMediaDcrComputeV2 : v1::CreateMembers {
  bool operator==(const CreateLookalikeMediaDcrComputeV2&) const = default;
};
constexpr auto json_schema(json::Tag<CreateLookalikeMediaDcrComputeV2>) {
  return v1::create_record_schema("CreateLookalikeMediaDcrComputeV2");
}

}  // namespace tamric::lookalike_media::v3::compute::v2
