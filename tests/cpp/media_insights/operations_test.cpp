// The room operations: creation by version, compile routing, the two
// queries and the upgrade to the latest compute version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media_insights/data_room/operations.h"
#include "media_insights/fixtures.h"
#include "media_insights/v2/upgrade.h"

namespace tamric::media_insights {
namespace media_insights_operations_test {
namespace {

using namespace test;

// "(no error)" takes the place of a missing error, so a call that unexpectedly succeeds shows up
// as a text mismatch and error() is not read on a result that holds a value.
std::string error_of(const auto& result) { return result.has_value() ? "(no error)" : result.error().message; }

TEST(MediaInsightsOperations, CreationByVersion) {
  auto created = data_room::create_media_insights_dcr_serialized(versioned("v0", create_request_v0()));
  ASSERT_TRUE(created.has_value()) << created.error().message;
  auto room = MediaInsightsDcr::from_json(*created);
  ASSERT_TRUE(room.has_value());
  EXPECT_EQ(room->inner().compute.known->version_index(), 0u);
  // Reading the created text and writing it again must give the same bytes, so creation has to
  // emit exactly the form that to_json writes.
  EXPECT_EQ(room->to_json(), *created);

  for (std::size_t version = 1; version <= 5; ++version) {
    const std::string tag = "v" + std::to_string(version);
    // From v3 on the tags share one request text, so v3, v4 and v5 differ here just in their tag.
    // The index check below ties the order of the variant's alternatives to the version numbers.
    const std::string request = version == 1   ? create_request_v1()
                                : version == 2 ? create_request_v2()
                                               : create_request_v3();
    auto created_here = data_room::create_media_insights_dcr_serialized(versioned(tag, request));
    ASSERT_TRUE(created_here.has_value()) << created_here.error().message;
    EXPECT_EQ(MediaInsightsDcr::from_json(*created_here)->inner().compute.known->version_index(), version);
  }
  // Column 5 is the closing quote of the tag: the brace is 1, the opening quote 2, v and 6 are 3
  // and 4. The tag is refused before its payload matters.
  EXPECT_EQ(error_of(data_room::create_media_insights_dcr_serialized(versioned("v6", "{}"))),
            "unknown variant `v6`, expected one of `v0`, `v1`, `v2`, `v3`, `v4`, `v5` at line 1 column 5");
  EXPECT_EQ(error_of(data_room::create_media_insights_dcr_serialized("{\"v0\":")),
            "EOF while parsing a value at line 1 column 6");
}

TEST(MediaInsightsOperations, CompileRefusesUnknownVersionsAndRoutesTheOthers) {
  // A null, an unknown tag and a bare string naming a known tag without a payload all pass the
  // reader. The refusal comes from the compile step, which is why the message carries no line and
  // column.
  for (const std::string compute : {"null", R"({"v6":{}})", R"("v0")"}) {
    EXPECT_EQ(error_of(data_room::compile_media_insights_dcr_serialized(room(compute))),
              "Unknown media insights computation definition")
        << compute;
  }
  // v4 and v5 rooms reach their compilers: they check the payload as v3 does.
  const auto v3 = data_room::compile_media_insights_dcr_serialized(room(versioned("v3", compute_payload())));
  for (int i = 4; i <= 5; ++i) {
    const std::string tag = "v" + std::to_string(i);
    const auto compiled = data_room::compile_media_insights_dcr_serialized(room(versioned(tag, compute_payload())));
    // The results are compared with the v3 result and not with a fixed outcome, so the check holds
    // whether the fixture payload compiles or is refused. In the second case the messages must
    // match too.
    ASSERT_EQ(compiled.has_value(), v3.has_value()) << tag;
    if (!v3.has_value()) {
      EXPECT_EQ(compiled.error().message, v3.error().message) << tag;
    }
  }
  EXPECT_EQ(error_of(data_room::compile_media_insights_dcr_serialized("{}")), "expected value at line 1 column 2");
}

TEST(MediaInsightsOperations, QueriesWorkOnAnyReadableRoom) {
  // Neither query needs a compute it understands: null and the unknown v6 give the same answers as
  // a v3 room.
  for (const std::string& compute :
       std::vector<std::string>{"null", R"({"v6":{"anything":1}})", versioned("v3", compute_payload())}) {
    // The repeated "B" and the unsorted order must survive, so features are handled as a list and
    // not as a set.
    auto features = data_room::get_media_insights_dcr_features_serialized(room(compute, R"(["B","A","B"])"));
    ASSERT_TRUE(features.has_value()) << compute;
    EXPECT_EQ(*features, (std::vector<std::string>{"B", "A", "B"}));
    auto requirements = data_room::get_media_insights_data_room_requirements_serialized(room(compute));
    ASSERT_TRUE(requirements.has_value()) << compute;
    EXPECT_EQ(*requirements, kConsumes);
  }
  EXPECT_EQ(data_room::get_media_insights_dcr_features_serialized(room("null", "[]")).value(),
            std::vector<std::string>{});
  // The input has "required" first and the output has "optional" first, so the requirements are
  // written anew and not echoed. The null is kept and does not become an empty list.
  EXPECT_EQ(data_room::get_media_insights_data_room_requirements_serialized(
                room("null", "[]", R"({"required":null,"optional":[]})"))
                .value(),
            R"({"optional":[],"required":null})");
  EXPECT_EQ(error_of(data_room::get_media_insights_dcr_features_serialized("[")),
            "expected value at line 1 column 1");
  // Column 8 is the brace that closes the inner object, the point where the reader knows that the
  // field is absent.
  EXPECT_EQ(error_of(data_room::get_media_insights_data_room_requirements_serialized(R"({"v0":{}})")),
            "missing field `features` at line 1 column 8");
}

MediaInsightsDcr read_room(const std::string& text) {
  auto room = MediaInsightsDcr::from_json(text);
  // ASSERT macros need a function returning void, so the failure is recorded with ADD_FAILURE and
  // an empty room is returned to let the caller run on.
  if (!room.has_value()) ADD_FAILURE() << room.error().display();
  return room.has_value() ? std::move(*room) : MediaInsightsDcr{};
}

TEST(MediaInsightsOperations, UpgradeCarriesEveryMemberToTheLatestVersion) {
  const std::string features = R"(["ENABLE_INSIGHTS","ENABLE_INSIGHTS"])";
  // The zero rate limits check that 0 is carried over as a value and not taken for an absent one.
  const std::string full_v0 = compute_payload({{"hashMatchingIdWith", R"("SHA256_HEX")"},
                                               {"modelEvaluation", R"({"preScopeMerge":["JACCARD","ROC_CURVE"],"postScopeMerge":["JACCARD"]})"},
                                               {"rateLimitPublishDataWindowSeconds", "0"},
                                               {"rateLimitPublishDataNumPerWindow", "0"}});
  // The v0 members in the v5 shape: "dataPartnerEmails" absent.
  const std::string full_v5 =
      R"({"id":"room-1","name":"Room","mainPublisherEmail":"pub@x","mainAdvertiserEmail":"adv@x",)"
      R"("publisherEmails":["pub@x"],"advertiserEmails":["adv@x"],"observerEmails":[],"agencyEmails":["agency@x"],)"
      R"("dataPartnerEmails":null,"matchingIdFormat":"STRING","hashMatchingIdWith":"SHA256_HEX",)"
      R"("modelEvaluation":{"preScopeMerge":["JACCARD","ROC_CURVE"],"postScopeMerge":["JACCARD"]},)"
      R"("authenticationRootCertificatePem":"pem","driverEnclaveSpecification":)" +
      kDriver + R"(,"pythonEnclaveSpecification":)" + kPython +
      R"(,"rateLimitPublishDataWindowSeconds":0,"rateLimitPublishDataNumPerWindow":0})";
  // The addresses are deliberately out of alphabetical order, so an upgrade that sorted them would
  // fail.
  const std::string partners = compute_payload({{"dataPartnerEmails", R"(["b@x","a@x"])"}});
  const std::string partners_v5 = [&] {
    std::string text = kWrittenV2;
    // 24 is the length of "dataPartnerEmails":null with its quotes: 19 for the quoted name, 1 for
    // the colon, 4 for null. If the fixture stops holding that text, find returns npos and replace
    // throws.
    text.replace(text.find("\"dataPartnerEmails\":null"), 24, R"("dataPartnerEmails":["b@x","a@x"])");
    return text;
  }();
  // Each case gives the compute as stored and the payload expected under the v5 tag. The list
  // starts at every version from v0 to v5, and data partners appear from v2 on.
  const struct {
    std::string compute;
    std::string upgraded;
  } cases[] = {
      {versioned("v0", full_v0), full_v5},
      {versioned("v1", full_v0), full_v5},
      {versioned("v2", full_v0), full_v5},
      {versioned("v2", partners), partners_v5},
      {versioned("v3", partners), partners_v5},
      {versioned("v3", compute_payload({{"dataPartnerEmails", "[]"}})),
       [] {
         // An empty partner list has to stay [] and must not turn into null: the two are distinct
         // values in the written room.
         std::string text = kWrittenV2;
         return text.replace(text.find("\"dataPartnerEmails\":null"), 24, R"("dataPartnerEmails":[])");
       }()},
      {versioned("v4", full_v0), full_v5},
      {versioned("v5", partners), partners_v5},
  };
  for (const auto& c : cases) {
    // The features hold the same entry twice, so an upgrade that removed duplicates would be
    // noticed.
    auto upgraded = data_room::upgrade_media_insights_dcr_to_latest(read_room(room(c.compute, features)));
    ASSERT_TRUE(upgraded.has_value()) << c.compute;
    // Features and requirements stay as created.
    EXPECT_EQ(upgraded->to_json(), room(versioned("v5", c.upgraded), features)) << c.compute;
  }
}

TEST(MediaInsightsOperations, CreatedV2RoomUpgradesKeepingItsDataPartners) {
  auto created = data_room::create_dcr(
      *CreateMediaInsights::from_json(versioned("v2", create_request_v2({{"enableDataPartner", "true"},
                                                                         {"dataPartnerEmails", R"(["d2@x","d1@x"])"}}))));
  ASSERT_TRUE(created.has_value()) << created.error().message;
  auto upgraded = data_room::upgrade_media_insights_dcr_to_latest(*created);
  ASSERT_TRUE(upgraded.has_value());
  EXPECT_EQ(upgraded->inner().features, created->inner().features);
  // std::get throws if the room holds another alternative, so this line also checks that the
  // upgrade reached v5.
  const auto& v5 = std::get<MediaInsightsComputeV5>(upgraded->inner().compute.known->value);
  EXPECT_EQ(v5.data_partner_emails, (std::vector<std::string>{"d2@x", "d1@x"}));
}

TEST(MediaInsightsOperations, UpgradeOfTheLatestVersionChangesNothing) {
  // The text written for v2 serves as a v5 payload here, since the two versions write the same
  // members.
  const std::string text = room(versioned("v5", kWrittenV2));
  auto upgraded = data_room::upgrade_media_insights_dcr_to_latest(read_room(text));
  ASSERT_TRUE(upgraded.has_value());
  EXPECT_EQ(*upgraded, read_room(text));
  EXPECT_EQ(upgraded->to_json(), text);
}

TEST(MediaInsightsOperations, UpgradeRefusesAnUnknownCompute) {
  // Both rooms are readable, otherwise read_room would record a failure of its own. The error
  // therefore comes from the upgrade.
  for (const std::string compute : {"null", R"({"v6":{}})"}) {
    EXPECT_EQ(error_of(data_room::upgrade_media_insights_dcr_to_latest(read_room(room(compute)))),
              "Cannot convert an unknown compute payload to a next version");
  }
}

TEST(MediaInsightsOperations, StepsMoveMembersUnchanged) {
  auto v2 = json::from_value<MediaInsightsComputeV2>(
      *json::parse_value(compute_payload({{"dataPartnerEmails", R"(["p@x"])"}, {"modelEvaluation", "null"}})));
  ASSERT_TRUE(v2.has_value());
  const MediaInsightsComputeV3 once = v2::upgrade(*v2);
  // Upgrading the same object a second time must give an equal result, so the first call may not
  // have moved members out of its argument.
  EXPECT_EQ(once, v2::upgrade(*v2));
  // v2 and v3 are different types, so they are compared through the base they share. This covers
  // the members of that base and nothing declared outside it.
  EXPECT_EQ(static_cast<const media_common::ComputeMembers&>(once),
            static_cast<const media_common::ComputeMembers&>(*v2));

  auto v0 = json::from_value<MediaInsightsComputeV0>(*json::parse_value(compute_payload()));
  ASSERT_TRUE(v0.has_value());
  // The steps are chained by hand: v0 to v1, then v1 to v2. The v2 result has no partner list at
  // all, which is written as null and not as [].
  const MediaInsightsComputeV2 two = data_room::upgrade_v1(data_room::upgrade_v0(*v0));
  EXPECT_FALSE(two.data_partner_emails.has_value());
  EXPECT_EQ(json::to_string(two), kWrittenV2);
}

}  // namespace
}  // namespace media_insights_operations_test
}  // namespace tamric::media_insights
