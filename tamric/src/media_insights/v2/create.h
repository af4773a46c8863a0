// Creating media insights rooms of format v2: the v1 request with the data
// partners and the advertiser's audience download.
#pragma once

#include "error.h"
#include "json/json.h"
#include "media_insights/data_room/dcr.h"
#include "media_insights/v1/create.h"

namespace tamric::media_insights::v2 {

struct CreateMediaInsightsV2 : v1::CreateMediaInsightsMembers {
  bool operator==(const CreateMediaInsightsV2&) const = default;
};

constexpr auto json_schema(json::Tag<CreateMediaInsightsV2>) {
  using C = v1::CreateMediaInsightsMembers;
  return json::record("CreateMediaInsightsV2",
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
      json::optional_member("hashMatchingIdWith", &C::hash_matching_id_with));
}
TAMRIC_JSON_COMPILED_ONCE(CreateMediaInsightsV2);  // in data_room/create_request.cpp

// As v1's creation, with "ENABLE_DATA_PARTNER" and
// "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD" among the flags and the data
// partners' addresses copied into the v2 payload, whether or not the flag is
// set (the compiler checks the pair).
Result<MediaInsightsDcr> create_dcr(CreateMediaInsightsV2 request);

}  // namespace tamric::media_insights::v2
