/*
 * Looks up the shared compute member names and appends single members to a JSON object written by
 * hand. The writers keep no state: the caller supplies the braces and says which member comes
 * first.
 */
#include "media_common/compute_members.h"

#include "json/json.h"

namespace tamric::media_common {

namespace {

// With first set, "id" appends "id": and otherwise ,"id": so a value must follow directly.
void begin_member(std::string& out, bool first, std::string_view name) {
  if (!first) out += ',';
  json::append_string(out, name);
  out += ':';
}

}  // namespace

std::size_t match_compute_member(std::string_view name) {
  for (std::size_t i = 0; i < kComputeMemberNames.size(); ++i) {
    if (kComputeMemberNames[i] == name) return i;
  }
  // This is one past the last index, so check the result before indexing with it.
  return kComputeMemberNames.size();
}

void write_data_partner_emails_field(std::string& out, bool first,
                                     const std::optional<std::vector<std::string>>& emails) {
  begin_member(out, first, "dataPartnerEmails");
  json::write(out, emails);
}

void write_matching_id_format_field(std::string& out, bool first, validation_config::FormatType format) {
  begin_member(out, first, "matchingIdFormat");
  json::write(out, format);
}

void write_authentication_root_certificate_pem_field(std::string& out, bool first, std::string_view pem) {
  begin_member(out, first, "authenticationRootCertificatePem");
  json::append_string(out, pem);
}

}  // namespace tamric::media_common
