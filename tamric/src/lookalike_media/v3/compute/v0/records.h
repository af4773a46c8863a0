// The compute payload and the creation payload of lookalike rooms of
// format v3, compute version v0. A creation payload is read only; creation
// turns it into the room's features, its consumed data and the stored
// compute payload.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/enclave_specification.h"
#include "json/json.h"
#include "media_common/compute_record.h"
#include "validation_config/format_type.h"

namespace tamric::lookalike_media::v3::compute::v0 {

// Fifteen members. Absent optional members are none, written as null; the
// rate limits take their defaults when absent (also at the end of the array
// form) and refuse null.
struct ComputeMembers {
  std::string id;
  std::string name;
  // graph_members leaves the emails out. They reach the room when compile_payload passes the whole
  // payload to close_media_data_room, after the graph is built.
  std::string main_publisher_email;
  std::string main_advertiser_email;
  std::vector<std::string> publisher_emails;
  std::vector<std::string> advertiser_emails;
  std::vector<std::string> observer_emails;
  std::vector<std::string> agency_emails;
  // String is the value of a record built in code; the schema gives this member no default.
  validation_config::FormatType matching_id_format = validation_config::FormatType::String;
  std::optional<validation_config::HashingAlgorithm> hash_matching_id_with;
  std::string authentication_root_certificate_pem;
  // The id yields the driver's attestation element id and the worker protocol goes with it into
  // the build context, where the static content nodes take both.
  tamric::compiler::EnclaveSpecificationV0 driver_enclave_specification;
  // Handled like the driver's specification, but for the Python and copy nodes.
  tamric::compiler::EnclaveSpecificationV0 python_enclave_specification;
  // The default stands twice, here for records built in code and in the schema for JSON that lacks
  // the member. Change both together, or the two ways of making a record will disagree.
  std::uint32_t rate_limit_publish_data_window_seconds = media_common::kDefaultRateLimitPublishDataWindowSeconds;
  std::uint32_t rate_limit_publish_data_num_per_window = media_common::kDefaultRateLimitPublishDataNumPerWindow;
  bool operator==(const ComputeMembers&) const = default;
};

// The type name is a parameter so that another record with the same members can reuse this list
// under its own name. The two defaulted members stand last, which is what lets the array form
// leave them off its end.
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
      json::member("authenticationRootCertificatePem", &M::authentication_root_certificate_pem),
      json::member("driverEnclaveSpecification", &M::driver_enclave_specification),
      json::member("pythonEnclaveSpecification", &M::python_enclave_specification),
      json::defaulted_member("rateLimitPublishDataWindowSeconds", &M::rate_limit_publish_data_window_seconds,
                             media_common::kDefaultRateLimitPublishDataWindowSeconds),
      json::defaulted_member("rateLimitPublishDataNumPerWindow", &M::rate_limit_publish_data_num_per_window,
                             media_common::kDefaultRateLimitPublishDataNumPerWindow));
}

// Adds no members, but has to be a type of its own: the visit in v3/compile.cpp chooses the
// compiler by payload type.
struct LookalikeMediaDcrComputeV0 : ComputeMembers {
  bool operator==(const LookalikeMediaDcrComputeV0&) const = default;
};
// Found by argument-dependent lookup through the tag's template argument, so it must stay in the
// namespace of the record.
constexpr auto json_schema(json::Tag<LookalikeMediaDcrComputeV0>) {
  return compute_record_schema("LookalikeMediaDcrComputeV0");
}

// Eighteen members. The optional ones keep absence apart from every value
// (creation gives absence its own meaning); in the array form every element
// must be there, null for none.
struct CreateMembers {
  std::string id;
  std::string name;
  std::string main_publisher_email;
  std::string main_advertiser_email;
  std::vector<std::string> publisher_emails;
  std::vector<std::string> advertiser_emails;
  std::vector<std::string> observer_emails;
  std::vector<std::string> agency_emails;
  // ComputeMembers has no counterpart to this switch or the next. After creation they live in the
  // room's feature list, where graph_members looks them up.
  bool enable_audit_log_retrieval = false;
  bool enable_dev_computations = false;
  // Three states: none, false and true. An optional that holds false still converts to true in a
  // condition, so test its value and not the optional itself.
  std::optional<bool> enable_rate_limiting_on_publish_dataset;
  // Unlike in ComputeMembers, no default is filled in on reading, so none (no number was given)
  // stays distinct from a stored 0.
  std::optional<std::uint32_t> rate_limit_publish_data_window_seconds;
  std::optional<std::uint32_t> rate_limit_publish_data_num_per_window;
  std::string authentication_root_certificate_pem;
  tamric::compiler::EnclaveSpecificationV0 driver_enclave_specification;
  tamric::compiler::EnclaveSpecificationV0 python_enclave_specification;
  validation_config::FormatType matching_id_format = validation_config::FormatType::String;
  std::optional<validation_config::HashingAlgorithm> hash_matching_id_with;
  bool operator==(const CreateMembers&) const = default;
};

// The members up to "enableDevComputations", then `extra` (the members that
// later versions insert there), then the rest.
template <typename... Extra>
constexpr auto create_record_schema(std::string_view type_name, Extra... extra) {
  using M = CreateMembers;
  // The member order differs from compute_record_schema: the matching id format comes near the end
  // here, but before the certificate there, so the array forms of the two records do not line up.
  // With no extras the list has eighteen members and enableRateLimitingOnPublishDataset is the
  // eleventh; two extras would make it the thirteenth.
  return json::record(type_name,
      json::member("id", &M::id),
      json::member("name", &M::name),
      json::member("mainPublisherEmail", &M::main_publisher_email),
      json::member("mainAdvertiserEmail", &M::main_advertiser_email),
      json::member("publisherEmails", &M::publisher_emails),
      json::member("advertiserEmails", &M::advertiser_emails),
      json::member("observerEmails", &M::observer_emails),
      json::member("agencyEmails", &M::agency_emails),
      json::member("enableAuditLogRetrieval", &M::enable_audit_log_retrieval),
      json::member("enableDevComputations", &M::enable_dev_computations),
      extra...,
      json::optional_member("enableRateLimitingOnPublishDataset", &M::enable_rate_limiting_on_publish_dataset),
      json::optional_member("rateLimitPublishDataWindowSeconds", &M::rate_limit_publish_data_window_seconds),
      json::optional_member("rateLimitPublishDataNumPerWindow", &M::rate_limit_publish_data_num_per_window),
      json::member("authenticationRootCertificatePem", &M::authentication_root_certificate_pem),
      json::member("driverEnclaveSpecification", &M::driver_enclave_specification),
      json::member("pythonEnclaveSpecification", &M::python_enclave_specification),
      json::member("matchingIdFormat", &M::matching_id_format),
      json::optional_member("hashMatchingIdWith", &M::hash_matching_id_with));
}

// Passes no extra members to the schema, so its JSON has just the members of CreateMembers.
struct CreateLookalikeMediaDcrComputeV0 : CreateMembers {
  bool operator==(const CreateLookalikeMediaDcrComputeV0&) const = default;
};
constexpr auto json_schema(json::Tag<CreateLookalikeMediaDcrComputeV0>) {
  return create_record_schema("CreateLookalikeMediaDcrComputeV0");
}

}  // namespace tamric::lookalike_media::v3::compute::v0
