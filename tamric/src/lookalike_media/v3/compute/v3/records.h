// The compute payload and the creation payload of lookalike rooms of
// format v3, compute version v3: the members of compute v1 under their own
// record names.
#pragma once

#include "json/json.h"
#include "lookalike_media/v3/compute/v1/records.h"

namespace tamric::lookalike_media::v3::compute::v3 {

struct LookalikeMediaDcrComputeV3 : v1::ComputeMembers {
  bool operator==(const LookalikeMediaDcrComputeV3&) const = default;
};
constexpr auto json_schema(json::Tag<LookalikeMediaDcrComputeV3>) {
  return v1::compute_record_schema("LookalikeMediaDcrComputeV3");
}

struct CreateLookalikeMediaDcrComputeV3 : v1::CreateMembers {
  bool operator==(const CreateLookalikeMediaDcrComputeV3&) const = default;
};
constexpr auto json_schema(json::Tag<CreateLookalikeMediaDcrComputeV3>) {
  return v1::create_record_schema("CreateLookalikeMediaDcrComputeV3");
}

}  // namespace tamric::lookalike_media::v3::compute::v3
