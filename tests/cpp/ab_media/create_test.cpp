// Creating rooms of v0 to v7: feature flags, consumed requirements, payload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ab_media/create_fixtures.h"
#include "ab_media/data_room/operations.h"

namespace tamric::ab_media {
namespace ab_media_create_test {
namespace {

using namespace test;

// Creates rooms from JSON requests and compares their feature flags, consumed requirements and
// compute payload with exact expected values. A set of field changes goes through create_request
// and versioned into a tagged request text, which CreateAbMedia::from_json reads and
// data_room::create_dcr turns into a room. The v0 and v1 tests come first. The v2 to v7 tests then
// run one table of cases over several tags, so a difference between versions shows up as a
// difference in the expected list. Some tests also take the serialized route, text in and text
// out, and check that it gives the same room as the typed route.
AbMediaDcrInner created(const std::string& tag, const Members& changes = {}) {
  auto request = CreateAbMedia::from_json(versioned(tag, create_request(changes)));
  if (!request.has_value()) ADD_FAILURE() << request.error().display();
  auto room = data_room::create_dcr(std::move(*request));
  if (!room.has_value()) ADD_FAILURE() << room.error().message;
  return std::move(*room);
}

std::vector<std::string> features_of(const Members& changes) { return created("v0", changes).features; }

// These three flags are what a v0 room has when nothing is changed. Of the three, only the rate
// limiting one disappears in the cases below.
const std::string kRateLimiting = "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET";
const std::string kTimer = "ENABLE_TIMER_REPORT";
const std::string kExcludeSeed = "ENABLE_EXCLUDE_SEED_AUDIENCE";

// Whole vectors are compared, so the order of the flags is checked as well as their presence.
TEST(AbMediaV0Create, FeatureFlags) {
  struct Case {
    // The values are raw JSON texts: a switch is written as false without quotes, while a string
    // needs its own quotes inside the C++ literal.
    Members changes;
    std::vector<std::string> expected;
  };
  // Rate limiting is on unless it is explicitly false: leaving it out, null and true give the same
  // list. Audience download works the other way, where null and false both leave it off. A
  // modelEvaluation with two empty lists still brings its flag, so being present is what counts.
  // The last case gives the switches in another order than the flags: enableDebugMode is named
  // first, yet its flag comes seventh of twelve.
  const std::vector<Case> cases = {
      {{}, {kRateLimiting, kTimer, kExcludeSeed}},
      {{{"enableRateLimitingOnPublishDataset", "false"}}, {kTimer, kExcludeSeed}},
      {{{"enableRateLimitingOnPublishDataset", "true"}}, {kRateLimiting, kTimer, kExcludeSeed}},
      {{{"enableRateLimitingOnPublishDataset", "null"}}, {kRateLimiting, kTimer, kExcludeSeed}},
      {{{"enableAdvertiserAudienceDownload", "null"}}, {kRateLimiting, kTimer, kExcludeSeed}},
      {{{"enableAdvertiserAudienceDownload", "false"}}, {kRateLimiting, kTimer, kExcludeSeed}},
      {{{"enableAdvertiserAudienceDownload", "true"}},
       {kRateLimiting, kTimer, kExcludeSeed, "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"}},
      {{{"modelEvaluation", R"({"preScopeMerge":[],"postScopeMerge":[]})"}},
       {kRateLimiting, "ENABLE_MODEL_PERFORMANCE_EVALUATION", kTimer, kExcludeSeed}},
      {{{"enableHideAbsoluteValuesFromInsights", "true"}},
       {kRateLimiting, "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES", kTimer, kExcludeSeed}},
      {{{"enableDebugMode", "true"},
        {"enableInsights", "true"},
        {"enableLookalikeAudiences", "true"},
        {"enableRemarketing", "true"},
        {"enableDataPartner", "true"},
        {"enableHideAbsoluteValuesFromInsights", "true"},
        {"enableRuleBasedAudiences", "true"},
        {"modelEvaluation", R"({"preScopeMerge":["JACCARD"],"postScopeMerge":[]})"},
        {"enableRateLimitingOnPublishDataset", "true"},
        {"enableAdvertiserAudienceDownload", "true"}},
       {"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING", kRateLimiting,
        "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES", "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE",
        "ENABLE_DATA_PARTNER", kTimer, kExcludeSeed, "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD",
        "ENABLE_RULE_BASED_AUDIENCES"}},
  };
  for (const auto& c : cases) EXPECT_EQ(features_of(c.changes), c.expected) << create_request(c.changes);
}

// The details go in unquoted and must already be JSON. With the default, MATCHING_DATA becomes
// {"has":{"name":"MATCHING_DATA","details":{"type":"DATASET"}}}.
std::string has(const std::string& name, const std::string& details = R"({"type":"DATASET"})") {
  return R"({"has":{"name":")" + name + R"(","details":)" + details + "}}";
}
// Makes the details argument for has(). Unlike there, the value is quoted here, so STRING gives
// {"type":"PROPERTY","value":"STRING"}.
std::string property(const std::string& value) { return R"({"type":"PROPERTY","value":")" + value + R"("})"; }

TEST(AbMediaV0Create, ConsumedRequirements) {
  // The text stops inside the open "and" list. The terms of each case are appended to it, and the
  // closing brackets are added at the comparison. The same four offers are expected in every case,
  // whatever the switches say.
  const std::string optional =
      R"({"optional":[{"name":"DEMOGRAPHICS_DATA","details":{"type":"DATASET"}},)"
      R"({"name":"EMBEDDINGS_DATA","details":{"type":"DATASET"}},)"
      R"({"name":"SEGMENTS_DATA","details":{"type":"DATASET"}},)"
      R"({"name":"MULTIPLE_MATCHING_ID","details":{"type":"SUPPORTED"}}],"required":{"and":[)";
  const std::string matching = has("MATCHING_DATA");
  struct Case {
    Members changes;
    // Entries of the "and" list, in the order the room must write them.
    std::vector<std::string> terms;
  };
  // Without a hashing algorithm the requirement is still there, with the value UNHASHED. With
  // insights and lookalikes both on, SEGMENTS_DATA is expected twice, once on its own and once as
  // an alternative to EMBEDDINGS_DATA; merging the two would change the text and fail the case.
  // These extra terms stand between the matching data and the two ID properties.
  const std::vector<Case> cases = {
      {{},
       {matching, has("MATCHING_DATA_USER_ID_FORMAT", property("STRING")),
        has("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", property("UNHASHED"))}},
      // The format flag keeps the format as given, also when hashed.
      {{{"matchingIdFormat", R"("EMAIL")"}, {"hashMatchingIdWith", R"("SHA256_HEX")"}},
       {matching, has("MATCHING_DATA_USER_ID_FORMAT", property("EMAIL")),
        has("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", property("SHA256_HEX"))}},
      {{{"enableInsights", "true"}, {"enableLookalikeAudiences", "true"}},
       {matching, has("SEGMENTS_DATA"), R"({"or":[)" + has("SEGMENTS_DATA") + "," + has("EMBEDDINGS_DATA") + "]}",
        has("MATCHING_DATA_USER_ID_FORMAT", property("STRING")),
        has("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", property("UNHASHED"))}},
  };
  for (const auto& c : cases) {
    std::string expected = optional;
    for (std::size_t i = 0; i < c.terms.size(); ++i) expected += (i ? "," : "") + c.terms[i];
    // The suffix closes the "and" list, the "required" object and the whole text, in that order.
    EXPECT_EQ(json::to_string(created("v0", c.changes).consumes), expected + "]}}");
  }
}

TEST(AbMediaV0Create, PayloadAndVersions) {
  // Picks values that a careless conversion could lose: a count of zero, which must not turn into
  // a default, and a repeated partner address, which must not be merged.
  const Members changes = {{"rateLimitPublishDataNumPerWindow", "0"},
                           {"enableRateLimitingOnPublishDataset", "false"},
                           {"dataPartnerEmails", R"(["d@x","d@x"])"},
                           {"enableInsights", "true"}};
  // Neither enableInsights nor the rate limiting switch has a key here; they act through the flags
  // and requirements instead. The count of 0 is written even though rate limiting is off. Key
  // order is part of the comparison.
  const std::string payload =
      R"({"id":"room-1","name":"Room","mainPublisherEmail":"pub@x","mainAdvertiserEmail":"adv@x",)"
      R"("publisherEmails":["pub@x"],"advertiserEmails":["adv@x"],"observerEmails":[],"agencyEmails":["agency@x"],)"
      R"("dataPartnerEmails":["d@x","d@x"],"matchingIdFormat":"STRING","hashMatchingIdWith":null,)"
      R"("modelEvaluation":null,"authenticationRootCertificatePem":"pem","driverEnclaveSpecification":)" +
      kDriver + R"(,"pythonEnclaveSpecification":)" + kPython +
      R"(,"rateLimitPublishDataWindowSeconds":604800,"rateLimitPublishDataNumPerWindow":0})";
  const AbMediaDcrInner v0 = created("v0", changes);
  const AbMediaDcrInner v1 = created("v1", changes);
  // The same payload serves both versions, so only the tag around it may differ.
  EXPECT_EQ(json::to_string(v0.compute), versioned("v0", payload));
  EXPECT_EQ(json::to_string(v1.compute), versioned("v1", payload));
  // Together with the payload checks, this pins v1 to v0 in all three parts of the room.
  EXPECT_EQ(v0.features, v1.features);
  EXPECT_EQ(v0.consumes, v1.consumes);

  // The whole room, as the module returns it, reads back.
  auto text = data_room::create_ab_media_dcr_serialized(versioned("v1", create_request(changes)));
  // Stops the test here on failure, because the lines below dereference the result.
  ASSERT_TRUE(text.has_value());
  // Twenty characters reach just past the opening quote of the first flag. The outer tag is v0
  // although the request was v1: the room's envelope has a version of its own, apart from that of
  // the compute payload.
  EXPECT_EQ(text->substr(0, 20), R"({"v0":{"features":[")");
  EXPECT_EQ(AbMediaDcr::from_json(*text).value().inner(), v1);
}

const std::string kDropInvalidRows = "ENABLE_DROP_INVALID_ROWS";
const std::string kPublisherValidation = "ENABLE_PUBLISHER_DATASET_VALIDATION";
const std::string kFixedDropDuplicates = "FIXED_VALIDATION_DROP_DUPLICATES_BUG";
const std::string kFixedDropDuplicatesPandas = "FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS";
// These versions share their consumed requirements and payload layout, so those tests loop over
// the whole list. Their flags differ, so the flag test names the tags in groups.
const std::vector<std::string> kV2Tags = {"v2", "v3", "v4", "v5", "v6", "v7"};

// The flags of v2 to v7 rooms are v0's with the three v2 rows after them,
// then v3's and v4's one, then the one of v5 to v7.
TEST(AbMediaV2Create, FeatureFlagsOfEveryVersion) {
  struct Case {
    Members changes;
    // Expected flags for v2 only; the lists for later versions are built from it in the loop.
    std::vector<std::string> v2;
  };
  const Members all_on = {{"enableDebugMode", "true"},
                          {"enableInsights", "true"},
                          {"enableLookalikeAudiences", "true"},
                          {"enableRemarketing", "true"},
                          {"enableDataPartner", "true"},
                          {"enableHideAbsoluteValuesFromInsights", "true"},
                          {"enableRuleBasedAudiences", "true"},
                          {"enableDropInvalidRows", "true"},
                          {"modelEvaluation", R"({"preScopeMerge":["JACCARD"],"postScopeMerge":[]})"},
                          {"enableRateLimitingOnPublishDataset", "true"},
                          {"enableAdvertiserAudienceDownload", "true"}};
  // Dropping invalid rows is on by default and goes away only with an explicit false, while the
  // publisher validation flag is in every row. Both come after all the v0 flags, even after
  // ENABLE_RULE_BASED_AUDIENCES. A null modelEvaluation counts as none, unlike one with empty
  // lists.
  const std::vector<Case> cases = {
      {{}, {kRateLimiting, kTimer, kExcludeSeed, kDropInvalidRows, kPublisherValidation}},
      {{{"enableDropInvalidRows", "false"}}, {kRateLimiting, kTimer, kExcludeSeed, kPublisherValidation}},
      {{{"enableRateLimitingOnPublishDataset", "false"}},
       {kTimer, kExcludeSeed, kDropInvalidRows, kPublisherValidation}},
      {{{"enableAdvertiserAudienceDownload", "false"}},
       {kRateLimiting, kTimer, kExcludeSeed, kDropInvalidRows, kPublisherValidation}},
      {{{"enableAdvertiserAudienceDownload", "true"}, {"enableRuleBasedAudiences", "true"}},
       {kRateLimiting, kTimer, kExcludeSeed, "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_RULE_BASED_AUDIENCES",
        kDropInvalidRows, kPublisherValidation}},
      {{{"modelEvaluation", R"({"preScopeMerge":[],"postScopeMerge":[]})"}},
       {kRateLimiting, "ENABLE_MODEL_PERFORMANCE_EVALUATION", kTimer, kExcludeSeed, kDropInvalidRows,
        kPublisherValidation}},
      {{{"modelEvaluation", "null"}}, {kRateLimiting, kTimer, kExcludeSeed, kDropInvalidRows, kPublisherValidation}},
      {all_on,
       {"ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING", kRateLimiting,
        "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES", "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE",
        "ENABLE_DATA_PARTNER", kTimer, kExcludeSeed, "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD",
        "ENABLE_RULE_BASED_AUDIENCES", kDropInvalidRows, kPublisherValidation}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(created("v2", c.changes).features, c.v2) << create_request(c.changes);
    // Each later list is a copy of the one before with one flag at its end, so a new flag placed
    // anywhere else fails the comparison.
    auto v3 = c.v2;
    v3.push_back(kFixedDropDuplicates);
    auto v5 = v3;
    v5.push_back(kFixedDropDuplicatesPandas);
    for (const std::string tag : {"v3", "v4"}) {
      EXPECT_EQ(created(tag, c.changes).features, v3) << tag << " " << create_request(c.changes);
    }
    for (const std::string tag : {"v5", "v6", "v7"}) {
      EXPECT_EQ(created(tag, c.changes).features, v5) << tag << " " << create_request(c.changes);
    }
  }
  // Twelve flags from v0 and two from v2 make 14. The one added in v3 gives 15, and the one added
  // in v5 gives 16.
  EXPECT_EQ(created("v3", all_on).features.size(), 15u);
  EXPECT_EQ(created("v4", all_on).features.size(), 15u);
  EXPECT_EQ(created("v7", all_on).features.size(), 16u);
  // Every switch off: the fewest flags a room of each version has.
  const Members all_off = {{"enableDropInvalidRows", "false"}, {"enableRateLimitingOnPublishDataset", "false"}};
  EXPECT_EQ(created("v4", all_off).features,
            (std::vector<std::string>{kTimer, kExcludeSeed, kPublisherValidation, kFixedDropDuplicates}));
  // The four flags just listed for v4, plus the pandas one.
  EXPECT_EQ(created("v6", all_off).features.size(), 5u);
}

TEST(AbMediaV2Create, ConsumedRequirements) {
  const std::string drop = R"({"name":"DROP_INVALID_ROWS","details":{"type":"SUPPORTED"}})";
  // Only the entries, without the surrounding brackets, because one more offer has to go in front
  // of them.
  const std::string v0_optional =
      R"({"name":"DEMOGRAPHICS_DATA","details":{"type":"DATASET"}},)"
      R"({"name":"EMBEDDINGS_DATA","details":{"type":"DATASET"}},)"
      R"({"name":"SEGMENTS_DATA","details":{"type":"DATASET"}},)"
      R"({"name":"MULTIPLE_MATCHING_ID","details":{"type":"SUPPORTED"}})";
  const std::string format = has("MATCHING_DATA_USER_ID_FORMAT", property("STRING"));
  const std::string unhashed = has("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", property("UNHASHED"));
  struct Case {
    Members changes;
    std::vector<std::string> terms;
  };
  // The algorithm requirement follows hashMatchingIdWith alone. A format of HASH_SHA256_HEX with
  // no algorithm set is still UNHASHED, and only the last case, which sets both, gives SHA256_HEX.
  const std::vector<Case> cases = {
      // Offered also when this room keeps its invalid rows.
      {{{"enableDropInvalidRows", "false"}}, {has("MATCHING_DATA"), format, unhashed}},
      {{{"enableInsights", "true"}, {"enableLookalikeAudiences", "true"}},
       {has("MATCHING_DATA"), has("SEGMENTS_DATA"),
        R"({"or":[)" + has("SEGMENTS_DATA") + "," + has("EMBEDDINGS_DATA") + "]}", format, unhashed}},
      {{{"matchingIdFormat", R"("HASH_SHA256_HEX")"}},
       {has("MATCHING_DATA"), has("MATCHING_DATA_USER_ID_FORMAT", property("HASH_SHA256_HEX")), unhashed}},
      {{{"matchingIdFormat", R"("HASH_SHA256_HEX")"}, {"hashMatchingIdWith", R"("SHA256_HEX")"}},
       {has("MATCHING_DATA"), has("MATCHING_DATA_USER_ID_FORMAT", property("HASH_SHA256_HEX")),
        has("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", property("SHA256_HEX"))}},
  };
  for (const std::string& tag : kV2Tags) {
    for (const auto& c : cases) {
      // The drop offer comes first in the list, ahead of the four known from v0.
      std::string expected = R"({"optional":[)" + drop + "," + v0_optional + R"(],"required":{"and":[)";
      for (std::size_t i = 0; i < c.terms.size(); ++i) expected += (i ? "," : "") + c.terms[i];
      EXPECT_EQ(json::to_string(created(tag, c.changes).consumes), expected + "]}}") << tag;
    }
  }
}

TEST(AbMediaV2Create, PayloadOfEveryVersion) {
  // DP, WS and NW are placeholders for the three values that vary between cases. They stand
  // unquoted, so what replaces them must be complete JSON.
  const std::string payload =
      R"({"id":"room-1","name":"Room","mainPublisherEmail":"pub@x","mainAdvertiserEmail":"adv@x",)"
      R"("publisherEmails":["pub@x"],"advertiserEmails":["adv@x"],"observerEmails":[],"agencyEmails":["agency@x"],)"
      R"("dataPartnerEmails":DP,"matchingIdFormat":"STRING","hashMatchingIdWith":null,)"
      R"("modelEvaluation":null,"authenticationRootCertificatePem":"pem","driverEnclaveSpecification":)" +
      kDriver + R"(,"pythonEnclaveSpecification":)" + kPython +
      R"(,"rateLimitPublishDataWindowSeconds":WS,"rateLimitPublishDataNumPerWindow":NW})";
  // Works on a fresh copy for each call and replaces the first match of each placeholder. Text in
  // front of a placeholder, including the two enclave specifications, must therefore not contain
  // the same letters. A placeholder that is missing makes replace throw std::out_of_range.
  const auto with = [&](const std::string& partners, const std::string& window, const std::string& count) {
    std::string text = payload;
    text.replace(text.find("DP"), 2, partners);
    text.replace(text.find("WS"), 2, window);
    text.replace(text.find("NW"), 2, count);
    return text;
  };
  struct Case {
    Members changes;
    std::string payload;
  };
  // Covers both ends of the unsigned 32-bit range, 0 and 4294967295. A null count gives the same
  // 10 as leaving it out, whereas an empty partner list stays [] and is not turned into null.
  const std::vector<Case> cases = {
      {{}, with("null", "604800", "10")},
      {{{"rateLimitPublishDataWindowSeconds", "0"}, {"rateLimitPublishDataNumPerWindow", "4294967295"}},
       with("null", "0", "4294967295")},
      {{{"rateLimitPublishDataNumPerWindow", "null"}, {"dataPartnerEmails", "[]"}}, with("[]", "604800", "10")},
      // Data partners without their list: created, refused when compiled.
      {{{"enableDataPartner", "true"}}, with("null", "604800", "10")},
  };
  for (const auto& c : cases) {
    for (const std::string& tag : kV2Tags) {
      const auto room = created(tag, c.changes);
      EXPECT_EQ(json::to_string(room.compute), versioned(tag, c.payload)) << create_request(c.changes);
    }
  }
  // The whole room, as the module returns it, reads back.
  const Members changes = {{"enableDataPartner", "true"}, {"enableDropInvalidRows", "false"}};
  for (const std::string& tag : kV2Tags) {
    auto text = data_room::create_ab_media_dcr_serialized(versioned(tag, create_request(changes)));
    ASSERT_TRUE(text.has_value());
    // Compares the two routes to a room: serialized and read back on one side, built directly from
    // the same changes on the other.
    EXPECT_EQ(AbMediaDcr::from_json(*text).value().inner(), created(tag, changes)) << tag;
  }
}

TEST(AbMediaV0Create, ReaderFailures) {
  // Takes tags from different version groups to show that the reader's error does not depend on
  // the version.
  for (const std::string tag : {"v0", "v3", "v4", "v7"}) {
    auto bad = data_room::create_ab_media_dcr_serialized(versioned(tag, "{}"));
    ASSERT_FALSE(bad.has_value());
    // Column 8 is the brace closing the inner object in {"v0":{}}. The position is the same for
    // all these tags because each has two characters; a longer tag would move it.
    EXPECT_EQ(bad.error().message, "missing field `id` at line 1 column 8");
  }
}

}  // namespace
}  // namespace ab_media_create_test
}  // namespace tamric::ab_media
