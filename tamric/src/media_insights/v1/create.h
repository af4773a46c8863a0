// Creating media insights rooms of format v1 from their creation request.
// The v2 request is the v1 request with three more members, so one member
// struct serves both: the v1 schema names 22 of its 25 members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/enclave_specification.h"
#include "error.h"
#include "json/json.h"
#include "media_common/model_evaluation.h"
#include "media_insights/data_room/dcr.h"
#include "media_insights/v0/create.h"
#include "validation_config/format_type.h"

namespace tamric::media_insights::v1 {

// Absent and null optional members are "not given": creation decides what
// that stands for (rate limiting on, audience download off, the default
// rate limits). Nothing is checked here; participants and data partners are
// checked when the room is compiled.
struct CreateMediaInsightsMembers {
  std::string id;
  std::string name;
  std::string main_publisher_email;
  std::string main_advertiser_email;
  std::vector<std::string> publisher_emails;
  std::vector<std::string> advertiser_emails;
  std::vector<std::string> observer_emails;
  std::vector<std::string> agency_emails;
  std::optional<std::vector<std::string>> data_partner_emails;  // v2 only
  bool enable_debug_mode = false;
  bool enable_insights = false;
  bool enable_lookalike = false;
  bool enable_retargeting = false;
  bool enable_data_partner = false;  // v2 only
  bool hide_absolute_values_from_insights = false;
  std::optional<media_common::ModelEvaluationConfig> model_evaluation;
  std::optional<bool> enable_rate_limiting_on_publish_dataset;
  std::optional<std::uint32_t> rate_limit_publish_data_window_seconds;
  std::optional<std::uint32_t> rate_limit_publish_data_num_per_window;
  std::optional<bool> enable_advertiser_audience_download;  // v2 only
  std::string authentication_root_certificate_pem;
  compiler::EnclaveSpecificationV0 driver_enclave_specification;
  compiler::EnclaveSpecificationV0 python_enclave_specification;
  validation_config::FormatType matching_id_format = validation_config::FormatType::String;
  std::optional<validation_config::HashingAlgorithm> hash_matching_id_with;
  bool operator==(const CreateMediaInsightsMembers&) const = default;
};

struct CreateMediaInsightsV1 : CreateMediaInsightsMembers {
  bool operator==(const CreateMediaInsightsV1&) const = default;
};

constexpr auto json_schema(json::Tag<CreateMediaInsightsV1>) {
  using C = CreateMediaInsightsMembers;
  return json::record("CreateMediaInsightsV1",
      json::member("id", &C::id),
      json::member("name", &C::name),
      json::member("mainPublisherEmail", &C::main_publisher_email),
      json::member("mainAdvertiserEmail", &C::main_advertiser_email),
      json::member("publisherEmails", &C::publisher_emails),
      json::member("advertiserEmails", &C::advertiser_emails),
      json::member("observerEmails", &C::observer_emails),
      json::member("agencyEmails", &C::agency_emails),
      json::member("enableDebugMode", &C::enable_debug_mode),
      json::member("enableInsights", &C::enable_insights),
      json::member("enableLookalike", &C::enable_lookalike),
      json::member("enableRetargeting", &C::enable_retargeting),
      json::member("hideAbsoluteValuesFromInsights", &C::hide_absolute_values_from_insights),
      // An array ending before this member reads it as absent and is then
      // short at the next one.
      json::optional_member_at_array_end("modelEvaluation", &C::model_evaluation),
      json::optional_member("enableRateLimitingOnPublishDataset", &C::enable_rate_limiting_on_publish_dataset),
      json::optional_member("rateLimitPublishDataWindowSeconds", &C::rate_limit_publish_data_window_seconds),
      json::optional_member("rateLimitPublishDataNumPerWindow", &C::rate_limit_publish_data_num_per_window),
      json::member("authenticationRootCertificatePem", &C::authentication_root_certificate_pem),
      json::member("driverEnclaveSpecification", &C::driver_enclave_specification),
      json::member("pythonEnclaveSpecification", &C::python_enclave_specification),
      json::member("matchingIdFormat", &C::matching_id_format),
      json::optional_member("hashMatchingIdWith", &C::hash_matching_id_with));
}
TAMRIC_JSON_COMPILED_ONCE(CreateMediaInsightsV1);  // in data_room/create_request.cpp

// The request's switches, "not given" decided.
v0::CreationSwitches creation_switches(const CreateMediaInsightsMembers& request);

// The room's feature flags, consumed requirements and an empty compute:
// what rooms of v1 and later take from the request in the same way.
// `version` (1 to 5) chooses the flags among `switches`.
Result<MediaInsightsDcr> create_room(const CreateMediaInsightsMembers& request, const v0::CreationSwitches& switches,
                                     std::size_t version);

// The switches become feature flags, what the room needs from a data lab its
// consumed requirements, the rest the v1 compute payload. Fails only where
// the matching-id format flag does.
Result<MediaInsightsDcr> create_dcr(CreateMediaInsightsV1 request);

}  // namespace tamric::media_insights::v1
