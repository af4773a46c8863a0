// The member vocabulary shared by the AB media compute records and the
// media insights compute records from v2 on: seventeen names in one order,
// which is the order the records declare, write and read in array form.
// Their schemas list exactly these names; the schema's member lookup is
// then the member matcher (exact bytes, anything else is skipped).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "validation_config/format_type.h"

namespace tamric::media_common {

inline constexpr std::array<std::string_view, 17> kComputeMemberNames = {
    "id",
    "name",
    "mainPublisherEmail",
    "mainAdvertiserEmail",
    "publisherEmails",
    "advertiserEmails",
    "observerEmails",
    "agencyEmails",
    "dataPartnerEmails",
    "matchingIdFormat",
    "hashMatchingIdWith",
    "modelEvaluation",
    "authenticationRootCertificatePem",
    "driverEnclaveSpecification",
    "pythonEnclaveSpecification",
    "rateLimitPublishDataWindowSeconds",
    "rateLimitPublishDataNumPerWindow",
};

// The position of a member name (0 to 16), or 17 for any other name.
std::size_t match_compute_member(std::string_view name);

// True when a record schema declares exactly the shared members in the
// shared order; record headers static_assert it next to their schema.
template <typename Schema>
constexpr bool declares_compute_members(const Schema& schema) {
  if (schema.names.size() != kComputeMemberNames.size()) return false;
  for (std::size_t i = 0; i < kComputeMemberNames.size(); ++i) {
    if (schema.names[i] != kComputeMemberNames[i]) return false;
  }
  return true;
}

// Member writers for hand-written object writers: each appends a comma
// unless `first`, the name, a colon and the value.
void write_data_partner_emails_field(std::string& out, bool first,
                                     const std::optional<std::vector<std::string>>& emails);
void write_matching_id_format_field(std::string& out, bool first, validation_config::FormatType format);
void write_authentication_root_certificate_pem_field(std::string& out, bool first, std::string_view pem);

}  // namespace tamric::media_common
