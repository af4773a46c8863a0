/*
 * Pins the compute member names to fixed positions, tries the schema check against that order, and
 * compares the field writers' output character by character. The table kComputeMemberNames drives
 * the first two tests, with literal positions 9 and 16 as an independent anchor. The writer calls
 * append to one shared string, so they must stay in the order of the expected text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "media_common/compute_members.h"

namespace tamric::media_common {
namespace media_common_compute_members_test {
namespace {

TEST(ComputeMembers, MatchesExactNames) {
  for (std::size_t i = 0; i < kComputeMemberNames.size(); ++i) {
    EXPECT_EQ(match_compute_member(kComputeMemberNames[i]), i);
  }
  EXPECT_EQ(match_compute_member("matchingIdFormat"), 9u);
  EXPECT_EQ(match_compute_member("rateLimitPublishDataNumPerWindow"), 16u);
  // A name that matches nothing gives 17, one past the last index; case and a trailing space count
  // as differences.
  for (const char* other : {"ID", "Name", "matchingIdFormat ", "", "features", "compute"}) {
    EXPECT_EQ(match_compute_member(other), 17u) << other;
  }
}

TEST(ComputeMembers, SchemaCheck) {
  struct Names {
    std::array<std::string_view, 17> names;
  };
  constexpr Names same{kComputeMemberNames};
  static_assert(declares_compute_members(same));
  Names swapped{kComputeMemberNames};
  // The same 17 names are still present, so the check fails on their order alone.
  std::swap(swapped.names[0], swapped.names[1]);
  EXPECT_FALSE(declares_compute_members(swapped));
}

TEST(ComputeMembers, FieldWriters) {
  std::string out = "{";
  // The flag marks the first field, which gets no leading comma; an absent list is written as
  // null, an empty one as [].
  write_data_partner_emails_field(out, true, std::nullopt);
  write_data_partner_emails_field(out, false, std::vector<std::string>{});
  write_data_partner_emails_field(out, false, std::vector<std::string>{"a@x", "b\"@y"});
  write_matching_id_format_field(out, false, validation_config::FormatType::DateIso8601);
  write_authentication_root_certificate_pem_field(out, false, "-----BEGIN\nX\n");
  out += "}";
  EXPECT_EQ(out,
            R"({"dataPartnerEmails":null,"dataPartnerEmails":[],"dataPartnerEmails":["a@x","b\"@y"],)"
            R"("matchingIdFormat":"DATE_ISO8601","authenticationRootCertificatePem":"-----BEGIN\nX\n"})");
}

}  // namespace
}  // namespace media_common_compute_members_test
}  // namespace tamric::media_common
