// The creation request of AB media rooms of versions v0 and v1: one
// 26-member record under a type name per version (the names show only in
// the reader's texts). The system only reads it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "compiler/enclave_specification.h"
#include "json/json.h"
#include "media_common/model_evaluation.h"
#include "validation_config/format_type.h"

namespace tamric::ab_media::v0 {

inline constexpr std::array<std::string_view, 2> kCreateRecordNames = {"CreateAbMediaV0", "CreateAbMediaV1"};

// Absent and null optional members are "not given"; creation decides what
// that stands for (rate limiting on, audience download off, the default
// rate limits). Nothing is checked here: participants are checked when the
// room is compiled. Later request versions add members to these.
struct CreateAbMediaMembers {
  std::string id;
  std::string name;
  std::string main_publisher_email;
  std::string main_advertiser_email;
  std::vector<std::string> publisher_emails;
  std::vector<std::string> advertiser_emails;
  std::vector<std::string> observer_emails;
  std::vector<std::string> agency_emails;
  std::optional<std::vector<std::string>> data_partner_emails;
  bool enable_debug_mode = false;
  bool enable_insights = false;
  bool enable_lookalike_audiences = false;
  bool enable_remarketing = false;
  bool enable_data_partner = false;
  bool enable_hide_absolute_values_from_insights = false;
  bool enable_rule_based_audiences = false;
  std::optional<media_common::ModelEvaluationConfig> model_evaluation;
  std::optional<bool> enable_rate_limiting_on_publish_dataset;
  std::optional<std::uint32_t> rate_limit_publish_data_window_seconds;
  std::optional<std::uint32_t> rate_limit_publish_data_num_per_window;
  std::optional<bool> enable_advertiser_audience_download;
  std::string authentication_root_certificate_pem;
  compiler::EnclaveSpecificationV0 driver_enclave_specification;
  compiler::EnclaveSpecificationV0 python_enclave_specification;
  validation_config::FormatType matching_id_format = validation_config::FormatType::String;
  std::optional<validation_config::HashingAlgorithm> hash_matching_id_with;

  bool operator==(const CreateAbMediaMembers&) const = default;
};

template <std::size_t Version>
struct CreateAbMediaOf : CreateAbMediaMembers {
  static_assert(Version < kCreateRecordNames.size());
  static constexpr std::size_t version = Version;
  bool operator==(const CreateAbMediaOf&) const = default;
};

// The 26 members in declaration order, in two runs: later versions insert
// their member between them.
constexpr auto create_members_before_model_evaluation() {
  using C = CreateAbMediaMembers;
  return std::tuple{
      json::member("id", &C::id),
      json::member("name", &C::name),
      json::member("mainPublisherEmail", &C::main_publisher_email),
      json::member("mainAdvertiserEmail", &C::main_advertiser_email),
      json::member("publisherEmails", &C::publisher_emails),
      json::member("advertiserEmails", &C::advertiser_emails),
      json::member("observerEmails", &C::observer_emails),
      json::member("agencyEmails", &C::agency_emails),
      json::optional_member("dataPartnerEmails", &C::data_partner_emails),
      json::member("enableDebugMode", &C::enable_debug_mode),
      json::member("enableInsights", &C::enable_insights),
      json::member("enableLookalikeAudiences", &C::enable_lookalike_audiences),
      json::member("enableRemarketing", &C::enable_remarketing),
      json::member("enableDataPartner", &C::enable_data_partner),
      json::member("enableHideAbsoluteValuesFromInsights", &C::enable_hide_absolute_values_from_insights),
      json::member("enableRuleBasedAudiences", &C::enable_rule_based_audiences)};
}

constexpr auto create_members_from_model_evaluation() {
  using C = CreateAbMediaMembers;
  return std::tuple{
      // An array ending before this member reads it as absent and is then
      // short at the next one.
      json::optional_member_at_array_end("modelEvaluation", &C::model_evaluation),
      json::optional_member("enableRateLimitingOnPublishDataset", &C::enable_rate_limiting_on_publish_dataset),
      json::optional_member("rateLimitPublishDataWindowSeconds", &C::rate_limit_publish_data_window_seconds),
      json::optional_member("rateLimitPublishDataNumPerWindow", &C::rate_limit_publish_data_num_per_window),
      json::optional_member("enableAdvertiserAudienceDownload", &C::enable_advertiser_audience_download),
      json::member("authenticationRootCertificatePem", &C::authentication_root_certificate_pem),
      json::member("driverEnclaveSpecification", &C::driver_enclave_specification),
      json::member("pythonEnclaveSpecification", &C::python_enclave_specification),
      json::member("matchingIdFormat", &C::matching_id_format),
      json::optional_member("hashMatchingIdWith", &C::hash_matching_id_with)};
}

template <std::size_t V>
constexpr auto json_schema(json::Tag<CreateAbMediaOf<V>>) {
  return std::apply([](auto... members) { return json::record(kCreateRecordNames[V], members...); },
                    std::tuple_cat(create_members_before_model_evaluation(), create_members_from_model_evaluation()));
}

using CreateAbMediaV0 = CreateAbMediaOf<0>;

}  // namespace tamric::ab_media::v0
