// The compute payload and the creation payload of lookalike rooms of
// format v3, compute version v1: those of compute v0 with the debug switch
// and the model evaluation settings. Compute versions v2 and v3 have the
// same members under their own record names.
#pragma once

#include <optional>
#include <string_view>

#include "json/json.h"
#include "lookalike_media/v3/compute/v0/records.h"
#include "media_common/model_evaluation.h"

namespace tamric::lookalike_media::v3::compute::v1 {

// Seventeen members: "enableDebugMode" after "agencyEmails",
// "modelEvaluation" after "hashMatchingIdWith".
struct ComputeMembers : v0::ComputeMembers {
  bool enable_debug_mode = false;
  std::optional<media_common::ModelEvaluationConfig> model_evaluation;
  bool operator==(const ComputeMembers&) const = default;
};

constexpr auto compute_record_schema(std::string_view type_name) {
  using B = v0::ComputeMembers;
  using M = ComputeMembers;
  return json::record(type_name,
      json::member("id", &B::id),
      json::member("name", &B::name),
      json::member("mainPublisherEmail", &B::main_publisher_email),
      json::member("mainAdvertiserEmail", &B::main_advertiser_email),
      json::member("publisherEmails", &B::publisher_emails),
      json::member("advertiserEmails", &B::advertiser_emails),
      json::member("observerEmails", &B::observer_emails),
      json::member("agencyEmails", &B::agency_emails),
      json::member("enableDebugMode", &M::enable_debug_mode),
      json::member("matchingIdFormat", &B::matching_id_format),
      json::optional_member("hashMatchingIdWith", &B::hash_matching_id_with),
      json::optional_member("modelEvaluation", &M::model_evaluation),
      json::member("authenticationRootCertificatePem", &B::authentication_root_certificate_pem),
      json::member("driverEnclaveSpecification", &B::driver_enclave_specification),
      json::member("pythonEnclaveSpecification", &B::python_enclave_specification),
      json::defaulted_member("rateLimitPublishDataWindowSeconds", &B::rate_limit_publish_data_window_seconds,
                             media_common::kDefaultRateLimitPublishDataWindowSeconds),
      json::defaulted_member("rateLimitPublishDataNumPerWindow", &B::rate_limit_publish_data_num_per_window,
                             media_common::kDefaultRateLimitPublishDataNumPerWindow));
}

struct LookalikeMediaDcrComputeV1 : ComputeMembers {
  bool operator==(const LookalikeMediaDcrComputeV1&) const = default;
};
constexpr auto json_schema(json::Tag<LookalikeMediaDcrComputeV1>) {
  return compute_record_schema("LookalikeMediaDcrComputeV1");
}

// Twenty members: "enableDebugMode" and "modelEvaluation" after
// "enableDevComputations".
struct CreateMembers : v0::CreateMembers {
  bool enable_debug_mode = false;
  std::optional<media_common::ModelEvaluationConfig> model_evaluation;
  bool operator==(const CreateMembers&) const = default;
};

// "modelEvaluation" is the one member with a default (none): an array form
// that ends where it is due leaves it none and then fails at the next
// member, so only complete arrays read.
constexpr auto create_record_schema(std::string_view type_name) {
  using M = CreateMembers;
  return v0::create_record_schema(type_name,
      json::member("enableDebugMode", &M::enable_debug_mode),
      json::defaulted_member("modelEvaluation", &M::model_evaluation));
}

struct CreateLookalikeMediaDcrComputeV1 : CreateMembers {
  bool operator==(const CreateLookalikeMediaDcrComputeV1&) const = default;
};
constexpr auto json_schema(json::Tag<CreateLookalikeMediaDcrComputeV1>) {
  return create_record_schema("CreateLookalikeMediaDcrComputeV1");
}

}  // namespace tamric::lookalike_media::v3::compute::v1
