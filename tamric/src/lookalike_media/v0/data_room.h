// The lookalike media room of format v0: one flat record of nineteen
// members, which is both the stored room and its creation request. Formats
// v1 and v2 have the same members under their own record names; the
// versions differ in their compilers only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/enclave_specification.h"
#include "json/json.h"
#include "validation_config/format_type.h"

namespace tamric::lookalike_media::v0 {

// The four download and overlap switches are read, kept and written back,
// but no compiler of these formats consults them.
struct DataRoomMembers {
  std::string id;
  std::string name;
  std::string main_publisher_email;
  std::string main_advertiser_email;
  std::vector<std::string> publisher_emails;
  std::vector<std::string> advertiser_emails;
  std::vector<std::string> observer_emails;
  std::vector<std::string> agency_emails;
  bool enable_download_by_publisher = false;
  bool enable_download_by_advertiser = false;
  bool enable_download_by_agency = false;
  bool enable_overlap_insights = false;
  bool enable_audit_log_retrieval = false;
  bool enable_dev_computations = false;
  std::string authentication_root_certificate_pem;
  tamric::compiler::EnclaveSpecificationV0 driver_enclave_specification;
  tamric::compiler::EnclaveSpecificationV0 python_enclave_specification;
  validation_config::FormatType matching_id_format = validation_config::FormatType::String;
  std::optional<validation_config::HashingAlgorithm> hash_matching_id_with;
  bool operator==(const DataRoomMembers&) const = default;
};

// Every member but "hashMatchingIdWith" is required (the switches too);
// that one is none when absent or null and written as null.
constexpr auto data_room_record_schema(std::string_view type_name) {
  using M = DataRoomMembers;
  return json::record(type_name,
      json::member("id", &M::id),
      json::member("name", &M::name),
      json::member("mainPublisherEmail", &M::main_publisher_email),
      json::member("mainAdvertiserEmail", &M::main_advertiser_email),
      json::member("publisherEmails", &M::publisher_emails),
      json::member("advertiserEmails", &M::advertiser_emails),
      json::member("observerEmails", &M::observer_emails),
      json::member("agencyEmails", &M::agency_emails),
      json::member("enableDownloadByPublisher", &M::enable_download_by_publisher),
      json::member("enableDownloadByAdvertiser", &M::enable_download_by_advertiser),
      json::member("enableDownloadByAgency", &M::enable_download_by_agency),
      json::member("enableOverlapInsights", &M::enable_overlap_insights),
      json::member("enableAuditLogRetrieval", &M::enable_audit_log_retrieval),
      json::member("enableDevComputations", &M::enable_dev_computations),
      json::member("authenticationRootCertificatePem", &M::authentication_root_certificate_pem),
      json::member("driverEnclaveSpecification", &M::driver_enclave_specification),
      json::member("pythonEnclaveSpecification", &M::python_enclave_specification),
      json::member("matchingIdFormat", &M::matching_id_format),
      json::optional_member("hashMatchingIdWith", &M::hash_matching_id_with));
}

struct LookalikeMediaDataRoomV0 : DataRoomMembers {
  bool operator==(const LookalikeMediaDataRoomV0&) const = default;
};
constexpr auto json_schema(json::Tag<LookalikeMediaDataRoomV0>) {
  return data_room_record_schema("LookalikeMediaDataRoomV0");
}

}  // namespace tamric::lookalike_media::v0
