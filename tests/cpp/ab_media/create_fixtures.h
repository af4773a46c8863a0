// AB media creation requests as JSON texts.
#pragma once

#include <string>
#include <vector>

#include "media_insights/fixtures.h"

namespace tamric::ab_media::test {

using media_insights::test::kDriver;
using media_insights::test::kPython;
using media_insights::test::Members;
using media_insights::test::object_with;
using media_insights::test::versioned;

// The nineteen required members in declaration order, switches off.
inline Members required_create_members() {
  // Each value is JSON text, so strings carry their own quotes. Values that also stand in
  // create_array must stay the same there, because the tests compare the two forms for equality.
  return {{"id", R"("room-1")"},
          {"name", R"("Room")"},
          {"mainPublisherEmail", R"("pub@x")"},
          {"mainAdvertiserEmail", R"("adv@x")"},
          {"publisherEmails", R"(["pub@x"])"},
          {"advertiserEmails", R"(["adv@x"])"},
          {"observerEmails", "[]"},
          {"agencyEmails", R"(["agency@x"])"},
          {"enableDebugMode", "false"},
          {"enableInsights", "false"},
          {"enableLookalikeAudiences", "false"},
          {"enableRemarketing", "false"},
          {"enableDataPartner", "false"},
          {"enableHideAbsoluteValuesFromInsights", "false"},
          {"enableRuleBasedAudiences", "false"},
          {"authenticationRootCertificatePem", R"("pem")"},
          {"driverEnclaveSpecification", kDriver},
          {"pythonEnclaveSpecification", kPython},
          {"matchingIdFormat", R"("STRING")"}};
}

inline std::string create_request(const Members& changes = {}) {
  return object_with(required_create_members(), changes);
}

// The 26 members in declaration order (27 with "enableDropInvalidRows",
// false here, from v2 on), as an array of `count` elements.
inline std::string create_array(std::size_t count, bool with_drop_invalid_rows = false) {
  // After the 26 members come two surplus elements, 1 and 2, for arrays that are too long. count
  // may therefore reach 28, or 29 with the extra switch; a larger one would read past the vector.
  std::vector<std::string> elements = {
      R"("room-1")", R"("Room")", R"("pub@x")", R"("adv@x")", R"(["pub@x"])", R"(["adv@x"])", "[]",
      R"(["agency@x"])", "null", "false", "false", "false", "false", "false", "false", "false", "null", "null",
      "null", "null", "null", R"("pem")", kDriver, kPython, R"("STRING")", "null", "1", "2"};
  // Index 16 lies between "enableRuleBasedAudiences" and "modelEvaluation", the place of the
  // switch from v2 on; the later elements move up by one.
  if (with_drop_invalid_rows) elements.insert(elements.begin() + 16, "false");
  std::string out = "[";
  // The comma goes before each element but the first, so a count of 0 gives [].
  for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + elements[i];
  return out + "]";
}

}  // namespace tamric::ab_media::test
