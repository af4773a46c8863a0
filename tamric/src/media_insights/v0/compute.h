// The compute payload of media insights rooms of format v0 and v1: sixteen
// members, the shared compute record without "dataPartnerEmails". The room's
// on/off settings are not here; they are the document's feature flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/enclave_specification.h"
#include "json/json.h"
#include "media_common/compute_record.h"
#include "media_common/model_evaluation.h"
#include "validation_config/format_type.h"

namespace tamric::media_insights::v0 {

// Holds the compute payload as plain values and describes its JSON form. The members live in one
// base struct, and compute_record_schema lists them once for whatever type name a version passes
// in. A version then needs only an empty derived type and a json_schema overload that supplies its
// name. Code that works on the base, such as compile_graph, therefore takes the payload of each
// such version unchanged. A new member has to be added both to the struct and to the schema, or it
// is lost when the payload is written and read back.
struct ComputeMembers {
  std::string id;
  std::string name;
  std::string main_publisher_email;
  std::string main_advertiser_email;
  std::vector<std::string> publisher_emails;
  std::vector<std::string> advertiser_emails;
  std::vector<std::string> observer_emails;
  std::vector<std::string> agency_emails;
  validation_config::FormatType matching_id_format = validation_config::FormatType::String;
  std::optional<validation_config::HashingAlgorithm> hash_matching_id_with;
  std::optional<media_common::ModelEvaluationConfig> model_evaluation;
  std::string authentication_root_certificate_pem;
  compiler::EnclaveSpecificationV0 driver_enclave_specification;
  compiler::EnclaveSpecificationV0 python_enclave_specification;
  // The initializers of both rate limits are the constants that the schema uses for absent
  // members, so a payload built in code and one read without these members hold equal values.
  std::uint32_t rate_limit_publish_data_window_seconds = media_common::kDefaultRateLimitPublishDataWindowSeconds;
  std::uint32_t rate_limit_publish_data_num_per_window = media_common::kDefaultRateLimitPublishDataNumPerWindow;
  bool operator==(const ComputeMembers&) const = default;
};

// The sixteen members under a version's type name; the same rules as the
// shared record (none written as null, rate limits defaulted when absent).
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
      json::member("matchingIdFormat", &M::matching_id_format),
      json::optional_member("hashMatchingIdWith", &M::hash_matching_id_with),
      json::optional_member("modelEvaluation", &M::model_evaluation),
      json::member("authenticationRootCertificatePem", &M::authentication_root_certificate_pem),
      json::member("driverEnclaveSpecification", &M::driver_enclave_specification),
      json::member("pythonEnclaveSpecification", &M::python_enclave_specification),
      json::defaulted_member("rateLimitPublishDataWindowSeconds", &M::rate_limit_publish_data_window_seconds,
                             media_common::kDefaultRateLimitPublishDataWindowSeconds),
      json::defaulted_member("rateLimitPublishDataNumPerWindow", &M::rate_limit_publish_data_num_per_window,
                             media_common::kDefaultRateLimitPublishDataNumPerWindow));
}

// Adds no data of its own, so binding it to a ComputeMembers reference loses nothing. It exists as
// a separate type so that the JSON tag, and with it the type name, can differ per version.
struct MediaInsightsComputeV0 : ComputeMembers {
  bool operator==(const MediaInsightsComputeV0&) const = default;
};
// Chosen by overload on the tag type; a version deriving from ComputeMembers needs its own
// overload to be written under its own name.
constexpr auto json_schema(json::Tag<MediaInsightsComputeV0>) {
  return compute_record_schema("MediaInsightsComputeV0");
}
TAMRIC_JSON_COMPILED_ONCE(MediaInsightsComputeV0);  // in data_room/compute_json.cpp

}  // namespace tamric::media_insights::v0
