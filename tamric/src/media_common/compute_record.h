// The seventeen-member compute record of the media rooms: the media insights
// payloads from v2 on and every AB media payload share it member for member.
// Each version is its own struct deriving from `ComputeMembers`, so the
// version shows in the type and in the reader's texts only:
//
//   struct MediaInsightsComputeV3 : media_common::ComputeMembers {
//     bool operator==(const MediaInsightsComputeV3&) const = default;
//   };
//   constexpr auto json_schema(json::Tag<MediaInsightsComputeV3>) {
//     return media_common::compute_record_schema("MediaInsightsComputeV3");
//   }
//
// Moving a record into the next version's struct is then aggregate
// initialisation from the older record: `MediaInsightsComputeV4{std::move(v3)}`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/enclave_specification.h"
#include "json/json.h"
#include "media_common/compute_members.h"
#include "media_common/model_evaluation.h"
#include "validation_config/format_type.h"

namespace tamric::media_common {

// The publication rate limit when a record or a creation request leaves it
// out: seven days, ten publications.
inline constexpr std::uint32_t kDefaultRateLimitPublishDataWindowSeconds = 604800;
inline constexpr std::uint32_t kDefaultRateLimitPublishDataNumPerWindow = 10;

struct ComputeMembers {
  std::string id;
  std::string name;
  std::string main_publisher_email;
  std::string main_advertiser_email;
  std::vector<std::string> publisher_emails;
  std::vector<std::string> advertiser_emails;
  std::vector<std::string> observer_emails;
  std::vector<std::string> agency_emails;
  std::optional<std::vector<std::string>> data_partner_emails;  // an empty list is not absence
  validation_config::FormatType matching_id_format = validation_config::FormatType::String;
  std::optional<validation_config::HashingAlgorithm> hash_matching_id_with;
  std::optional<ModelEvaluationConfig> model_evaluation;
  std::string authentication_root_certificate_pem;
  compiler::EnclaveSpecificationV0 driver_enclave_specification;
  compiler::EnclaveSpecificationV0 python_enclave_specification;
  std::uint32_t rate_limit_publish_data_window_seconds = kDefaultRateLimitPublishDataWindowSeconds;
  std::uint32_t rate_limit_publish_data_num_per_window = kDefaultRateLimitPublishDataNumPerWindow;
  bool operator==(const ComputeMembers&) const = default;
};

// The record under the version's type name. Absent optional members read as
// none and are written as null; the rate limits take their defaults when
// absent (also at the end of the array form) and refuse null.
constexpr auto compute_record_schema(std::string_view type_name) {
  using M = ComputeMembers;
  return json::record(type_name,
      json::member("id", &M::id),
      json::member("name", &M::name),
      json::member("mainPublisherEmail", &M::main_publisher_email),
      json::member("mainAdvertiserEmail", &M::main_advertiser_email),
      json::member("publisherEmails", &M::publisher_emails),
      json::member("advertiserEmails", &M::advertiser_emails),
      json::member("observerEmails", &M::observer_emails),
      json::member("agencyEmails", &M::agency_emails),
      json::optional_member("dataPartnerEmails", &M::data_partner_emails),
      json::member("matchingIdFormat", &M::matching_id_format),
      json::optional_member("hashMatchingIdWith", &M::hash_matching_id_with),
      json::optional_member("modelEvaluation", &M::model_evaluation),
      json::member("authenticationRootCertificatePem", &M::authentication_root_certificate_pem),
      json::member("driverEnclaveSpecification", &M::driver_enclave_specification),
      json::member("pythonEnclaveSpecification", &M::python_enclave_specification),
      json::defaulted_member("rateLimitPublishDataWindowSeconds", &M::rate_limit_publish_data_window_seconds,
                             kDefaultRateLimitPublishDataWindowSeconds),
      json::defaulted_member("rateLimitPublishDataNumPerWindow", &M::rate_limit_publish_data_num_per_window,
                             kDefaultRateLimitPublishDataNumPerWindow));
}
static_assert(declares_compute_members(compute_record_schema("ComputeMembers")));

}  // namespace tamric::media_common
