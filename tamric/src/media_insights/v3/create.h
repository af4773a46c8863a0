// Creating media insights rooms of formats v3 to v5. Their requests are one
// record under three names: v2's members with "enableExclusionTargeting";
// the versions differ in the type name of their error texts, in how a
// short array form ends (v3, v4) and in the flags the room gets.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "error.h"
#include "json/json.h"
#include "media_insights/data_room/dcr.h"
#include "media_insights/v1/create.h"

namespace tamric::media_insights::v3 {

inline constexpr std::array<std::string_view, 6> kCreateRecordNames = {
    "", "", "", "CreateMediaInsightsV3", "CreateMediaInsightsV4", "CreateMediaInsightsV5"};

// V: 3, 4 or 5.
template <std::size_t V>
struct CreateMediaInsightsOf : v1::CreateMediaInsightsMembers {
  bool enable_exclusion_targeting = false;
  bool operator==(const CreateMediaInsightsOf&) const = default;
};

template <std::size_t V>
constexpr auto json_schema(json::Tag<CreateMediaInsightsOf<V>>) {
  using C = CreateMediaInsightsOf<V>;
  // v3 and v4 arrays ending before "modelEvaluation" read it as absent and
  // are then short at the next member; a v5 array must hold it.
  auto model_evaluation = [] {
    if constexpr (V == 5) {
      return json::optional_member("modelEvaluation", &C::model_evaluation);
    } else {
      return json::optional_member_at_array_end("modelEvaluation", &C::model_evaluation);
    }
  }();
  return json::record(kCreateRecordNames[V],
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
      json::member("enableLookalike", &C::enable_lookalike),
      json::member("enableRetargeting", &C::enable_retargeting),
      json::member("enableDataPartner", &C::enable_data_partner),
      json::member("hideAbsoluteValuesFromInsights", &C::hide_absolute_values_from_insights),
      json::member("enableExclusionTargeting", &C::enable_exclusion_targeting),
      model_evaluation,
      json::optional_member("enableRateLimitingOnPublishDataset", &C::enable_rate_limiting_on_publish_dataset),
      json::optional_member("rateLimitPublishDataWindowSeconds", &C::rate_limit_publish_data_window_seconds),
      json::optional_member("rateLimitPublishDataNumPerWindow", &C::rate_limit_publish_data_num_per_window),
      json::optional_member("enableAdvertiserAudienceDownload", &C::enable_advertiser_audience_download),
      json::member("authenticationRootCertificatePem", &C::authentication_root_certificate_pem),
      json::member("driverEnclaveSpecification", &C::driver_enclave_specification),
      json::member("pythonEnclaveSpecification", &C::python_enclave_specification),
      json::member("matchingIdFormat", &C::matching_id_format),
      json::optional_member("hashMatchingIdWith", &C::hash_matching_id_with));
}

using CreateMediaInsightsV3 = CreateMediaInsightsOf<3>;
using CreateMediaInsightsV4 = CreateMediaInsightsOf<4>;
using CreateMediaInsightsV5 = CreateMediaInsightsOf<5>;
// In data_room/create_request.cpp.
TAMRIC_JSON_COMPILED_ONCE(CreateMediaInsightsV3);
TAMRIC_JSON_COMPILED_ONCE(CreateMediaInsightsV4);
TAMRIC_JSON_COMPILED_ONCE(CreateMediaInsightsV5);

// As v2's creation, with "ENABLE_EXCLUSION_TARGETING" and the flags every
// room of the version has; the payload is the version's own (v3 to v5),
// the data partners copied whether or not their flag is set.
template <std::size_t V>
Result<MediaInsightsDcr> create_dcr(CreateMediaInsightsOf<V> request);

extern template Result<MediaInsightsDcr> create_dcr<3>(CreateMediaInsightsV3);
extern template Result<MediaInsightsDcr> create_dcr<4>(CreateMediaInsightsV4);
extern template Result<MediaInsightsDcr> create_dcr<5>(CreateMediaInsightsV5);

}  // namespace tamric::media_insights::v3
