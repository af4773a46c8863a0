// Creating a media insights room of format v0 from its creation request.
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
#include "validation_config/format_type.h"

namespace tamric::media_insights::v0 {

// Absent and null optional members are "not given": the three-valued
// "enableRateLimitingOnPublishDataset" is then on, the rate limits take
// their defaults.
struct CreateMediaInsightsV0 {
  std::string id;
  std::string name;
  std::string main_publisher_email;
  std::string main_advertiser_email;
  std::vector<std::string> publisher_emails;
  std::vector<std::string> advertiser_emails;
  std::vector<std::string> observer_emails;
  std::vector<std::string> agency_emails;
  bool enable_debug_mode = false;
  bool enable_insights = false;
  bool enable_lookalike = false;
  bool enable_retargeting = false;
  std::optional<media_common::ModelEvaluationConfig> model_evaluation;
  std::optional<bool> enable_rate_limiting_on_publish_dataset;
  std::optional<std::uint32_t> rate_limit_publish_data_window_seconds;
  std::optional<std::uint32_t> rate_limit_publish_data_num_per_window;
  std::string authentication_root_certificate_pem;
  compiler::EnclaveSpecificationV0 driver_enclave_specification;
  compiler::EnclaveSpecificationV0 python_enclave_specification;
  validation_config::FormatType matching_id_format = validation_config::FormatType::String;
  std::optional<validation_config::HashingAlgorithm> hash_matching_id_with;
  bool operator==(const CreateMediaInsightsV0&) const = default;
};

constexpr auto json_schema(json::Tag<CreateMediaInsightsV0>) {
  using C = CreateMediaInsightsV0;
  return json::record("CreateMediaInsightsV0",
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
      json::optional_member("modelEvaluation", &C::model_evaluation),
      json::optional_member("enableRateLimitingOnPublishDataset", &C::enable_rate_limiting_on_publish_dataset),
      json::optional_member("rateLimitPublishDataWindowSeconds", &C::rate_limit_publish_data_window_seconds),
      json::optional_member("rateLimitPublishDataNumPerWindow", &C::rate_limit_publish_data_num_per_window),
      json::member("authenticationRootCertificatePem", &C::authentication_root_certificate_pem),
      json::member("driverEnclaveSpecification", &C::driver_enclave_specification),
      json::member("pythonEnclaveSpecification", &C::python_enclave_specification),
      json::member("matchingIdFormat", &C::matching_id_format),
      json::optional_member("hashMatchingIdWith", &C::hash_matching_id_with));
}

// The on/off settings of a creation request of any version, with "not
// given" already decided: rate limiting is on unless turned off, the
// audience download off unless turned on.
struct CreationSwitches {
  bool lookalike = false;
  bool insights = false;
  bool retargeting = false;
  bool hide_absolute_values_from_insights = false;
  bool rate_limiting_on_publish_dataset = true;
  bool model_evaluation = false;  // the request has a model evaluation, whatever it lists
  bool debug_mode = false;
  bool data_partner = false;
  bool advertiser_audience_download = false;
  bool exclusion_targeting = false;
};

// The feature flags of a room created by a request of `version` (0 to 5):
// each version sets its own flags, in one order that all versions share.
std::vector<std::string> creation_features(const CreationSwitches& switches, std::size_t version);

// The on/off settings become feature flags, what the room needs from a data
// lab its consumed requirements, the rest the v0 compute payload. Checks
// nothing beyond the reader: participants are checked when the room is
// compiled. Fails only where the matching-id format flag does.
Result<MediaInsightsDcr> create_dcr(CreateMediaInsightsV0 request);

}  // namespace tamric::media_insights::v0
