// Creating v0 rooms: feature flags, consumed requirements and the payload.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media_insights/data_room/operations.h"
#include "media_insights/fixtures.h"

namespace tamric::media_insights {
namespace media_insights_create_test {
namespace {

using namespace test;

// Reads a v0 request made from the default members with some changed, then creates the room. A
// read error is turned into a CompileError, so a test sees failures of both stages the same way,
// with the reader's position kept in the message.
Result<MediaInsightsDcr> create(const Members& changes) {
  auto request = CreateMediaInsights::from_json(versioned("v0", create_request_v0(changes)));
  if (!request.has_value()) return CompileError(request.error().display());
  // The request is handed over by move and must not be used afterwards.
  return data_room::create_dcr(std::move(*request));
}

// Builds the JSON text of one requirement. The details are inserted as raw JSON and the name is
// not escaped, so callers pass a finished object and a plain name.
std::string has(const std::string& name, const std::string& details) {
  return R"({"has":{"name":")" + name + R"(","details":)" + details + "}}";
}
const std::string kDataset = R"({"type":"DATASET"})";
// Details for a requirement on a value, which is put in quotes here; the caller passes it bare.
std::string property(const std::string& value) { return R"({"type":"PROPERTY","value":")" + value + "\"}"; }

const std::string kMatching = has("MATCHING_DATA", kDataset);
const std::string kSegments = has("SEGMENTS_DATA", kDataset);
// Lookalike accepts either dataset, so its requirement is an "or" node and stays one even when
// segments are also required on their own.
const std::string kSegmentsOrEmbeddings = R"({"or":[)" + kSegments + "," + has("EMBEDDINGS_DATA", kDataset) + "]}";
std::string format_flag(const std::string& format) { return has("MATCHING_DATA_USER_ID_FORMAT", property(format)); }
std::string hashing_flag(const std::string& hashing) {
  return has("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", property(hashing));
}
const std::string kString = format_flag("STRING");
const std::string kUnhashed = hashing_flag("UNHASHED");
// Joins requirements into one "and" node in the given order, with a comma before each member but
// the first: two members a and b give {"and":[a,b]}. The order matters because the result is
// compared as text.
std::string all_of(const std::vector<std::string>& members) {
  std::string out = R"({"and":[)";
  for (std::size_t i = 0; i < members.size(); ++i) out += (i ? "," : "") + members[i];
  return out + "]}";
}

// The optional part is the same in each case below, whatever the settings; only the required part
// follows them.
const std::string kOptional =
    R"([{"name":"DEMOGRAPHICS_DATA","details":{"type":"DATASET"}},{"name":"EMBEDDINGS_DATA","details":{"type":"DATASET"}},)"
    R"({"name":"SEGMENTS_DATA","details":{"type":"DATASET"}},{"name":"MULTIPLE_MATCHING_ID","details":{"type":"SUPPORTED"}}])";

TEST(MediaInsightsCreateV0, FeaturesAndRequirementsFollowTheSettings) {
  const std::string rate = "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET";
  const std::string timer = "ENABLE_TIMER_REPORT";
  const std::string noisy = "NOISY_OUTPUTS";
  const std::string evaluation = "ENABLE_MODEL_PERFORMANCE_EVALUATION";
  // Each case lists the changed members, the flags in their exact order and the required node.
  // Rate limiting is on when its member is absent or null and goes away only with false. Insights
  // adds the segments requirement and lookalike the "or" node, both between the matching data and
  // the format. Retargeting and debug mode add a flag and no requirement. The format and hashing
  // requirements come last, with UNHASHED standing for an absent or null hashing.
  const struct {
    Members changes;
    std::vector<std::string> features;
    std::string required;
  } cases[] = {
      {{}, {rate, timer, noisy}, all_of({kMatching, kString, kUnhashed})},
      {{{"enableRateLimitingOnPublishDataset", "false"}}, {timer, noisy}, all_of({kMatching, kString, kUnhashed})},
      {{{"enableRateLimitingOnPublishDataset", "true"}}, {rate, timer, noisy}, all_of({kMatching, kString, kUnhashed})},
      {{{"enableRateLimitingOnPublishDataset", "null"}}, {rate, timer, noisy}, all_of({kMatching, kString, kUnhashed})},
      // Model evaluation sets its flag whatever its lists hold; null is absence.
      {{{"modelEvaluation", R"({"preScopeMerge":[],"postScopeMerge":[]})"}},
       {rate, evaluation, timer, noisy},
       all_of({kMatching, kString, kUnhashed})},
      {{{"modelEvaluation", "null"}}, {rate, timer, noisy}, all_of({kMatching, kString, kUnhashed})},
      {{{"enableInsights", "true"}}, {"ENABLE_INSIGHTS", rate, timer, noisy},
       all_of({kMatching, kSegments, kString, kUnhashed})},
      {{{"enableLookalike", "true"}}, {"ENABLE_LOOKALIKE", rate, timer, noisy},
       all_of({kMatching, kSegmentsOrEmbeddings, kString, kUnhashed})},
      // Everything on: "SEGMENTS_DATA" is named twice.
      {{{"enableDebugMode", "true"},
        {"enableInsights", "true"},
        {"enableLookalike", "true"},
        {"enableRetargeting", "true"},
        {"modelEvaluation", R"({"preScopeMerge":["ROC_CURVE"],"postScopeMerge":[]})"}},
       {"ENABLE_LOOKALIKE", "ENABLE_INSIGHTS", "ENABLE_RETARGETING", rate, evaluation, "ENABLE_DEBUG_MODE", timer, noisy},
       all_of({kMatching, kSegments, kSegmentsOrEmbeddings, kString, kUnhashed})},
      {{{"enableDebugMode", "true"}, {"enableRetargeting", "true"}, {"enableRateLimitingOnPublishDataset", "false"}},
       {"ENABLE_RETARGETING", "ENABLE_DEBUG_MODE", timer, noisy},
       all_of({kMatching, kString, kUnhashed})},
      {{{"hashMatchingIdWith", R"("SHA256_HEX")"}}, {rate, timer, noisy},
       all_of({kMatching, kString, hashing_flag("SHA256_HEX")})},
      {{{"hashMatchingIdWith", "null"}}, {rate, timer, noisy}, all_of({kMatching, kString, kUnhashed})},
      {{{"matchingIdFormat", R"("HASH_SHA256_HEX")"}}, {rate, timer, noisy},
       all_of({kMatching, format_flag("HASH_SHA256_HEX"), kUnhashed})},
      {{{"matchingIdFormat", R"({"PHONE_NUMBER_E164":null})"}}, {rate, timer, noisy},
       all_of({kMatching, format_flag("PHONE_NUMBER_E164"), kUnhashed})},
  };
  for (const auto& c : cases) {
    // Kept for the failure messages; create builds the same text again from the changes.
    const std::string request = create_request_v0(c.changes);
    auto room = create(c.changes);
    ASSERT_TRUE(room.has_value()) << request << ": " << room.error().message;
    // A vector comparison, so a flag in the wrong place fails just as a missing one does.
    EXPECT_EQ(room->inner().features, c.features) << request;
    EXPECT_EQ(json::to_string(room->inner().consumes), R"({"optional":)" + kOptional + R"(,"required":)" + c.required + "}")
        << request;
  }
}

TEST(MediaInsightsCreateV0, PayloadTakesTheRequestsMembers) {
  // Chooses values that could be mistaken for absence, such as an empty list, a limit of 0 and an
  // evaluation with empty lists. All must arrive as given. The data partner list is unknown to v0
  // and must leave no trace in the payload.
  auto room = create({{"observerEmails", R"(["o@x","pub@x"])"},
                      {"agencyEmails", "[]"},
                      {"hashMatchingIdWith", R"("SHA256_HEX")"},
                      {"modelEvaluation", R"({"preScopeMerge":[],"postScopeMerge":[]})"},
                      {"rateLimitPublishDataWindowSeconds", "0"},
                      {"rateLimitPublishDataNumPerWindow", "4294967295"},
                      {"enableDebugMode", "true"},
                      {"dataPartnerEmails", R"(["later@x"])"}});
  ASSERT_TRUE(room.has_value()) << room.error().message;
  const auto& compute = room->inner().compute;
  // The payload must be of a known version before known is dereferenced.
  ASSERT_FALSE(compute.is_unknown());
  // The index equals the version number, so 0 is v0.
  ASSERT_EQ(compute.known->version_index(), 0u);
  // The address in two roles passes: roles are checked when compiling.
  EXPECT_EQ(json::to_string(*compute.known),
            R"({"v0":{"id":"room-1","name":"Room","mainPublisherEmail":"pub@x","mainAdvertiserEmail":"adv@x",)"
            R"("publisherEmails":["pub@x"],"advertiserEmails":["adv@x"],"observerEmails":["o@x","pub@x"],)"
            R"("agencyEmails":[],"matchingIdFormat":"STRING","hashMatchingIdWith":"SHA256_HEX",)"
            R"("modelEvaluation":{"preScopeMerge":[],"postScopeMerge":[]},"authenticationRootCertificatePem":"pem",)"
            R"("driverEnclaveSpecification":)" + kDriver + R"(,"pythonEnclaveSpecification":)" + kPython +
            R"(,"rateLimitPublishDataWindowSeconds":0,"rateLimitPublishDataNumPerWindow":4294967295}})");

  // Leaving the limits out and giving null must both end in the default limits, and so in the same
  // written payload.
  for (const Members& defaults : {Members{}, Members{{"rateLimitPublishDataWindowSeconds", "null"},
                                                     {"rateLimitPublishDataNumPerWindow", "null"}}}) {
    auto plain = create(defaults);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(json::to_string(*plain->inner().compute.known), versioned("v0", kWrittenV0));
  }
}

TEST(MediaInsightsCreateV0, ReadingTheRequest) {
  // Columns count the whole text, including the six characters of {"v0": in front of the body. The
  // range error for -1 stands at a smaller column than the one for 4294967296 because the changed
  // value is shorter. With three members removed, only the first in declaration order is reported.
  const struct {
    Members changes;
    std::string error;
  } cases[] = {
      {{{"rateLimitPublishDataWindowSeconds", "4294967296"}},
       "invalid value: integer `4294967296`, expected u32 at line 1 column 603"},
      {{{"rateLimitPublishDataNumPerWindow", "-1"}}, "invalid value: integer `-1`, expected u32 at line 1 column 594"},
      {{{"name", ""}, {"matchingIdFormat", ""}, {"enableInsights", ""}}, "missing field `name` at line 1 column 492"},
      {{{"enableInsights", "null"}}, "invalid type: null, expected a boolean at line 1 column 244"},
  };
  for (const auto& c : cases) {
    auto room = create(c.changes);
    ASSERT_FALSE(room.has_value()) << create_request_v0(c.changes);
    EXPECT_EQ(room.error().message, c.error) << create_request_v0(c.changes);
  }
  auto twice = create_request_v0();
  // The default body already holds enableDebugMode, so a second one behind the opening brace makes
  // the later one the duplicate.
  twice.insert(1, R"("enableDebugMode":true,)");
  auto read = CreateMediaInsights::from_json(versioned("v0", twice));
  ASSERT_FALSE(read.has_value());
  // The message alone has no position; display, used by create above, appends the line and column.
  EXPECT_EQ(read.error().message, "duplicate field `enableDebugMode`");
}

TEST(MediaInsightsCreateV0, ArrayFormAndRoundTrip) {
  // All 21 members by position. The second switch turns insights on, the null is the model
  // evaluation, and 7 and 8 are the rate limits. Rate limiting itself is off.
  const std::string array =
      R"(["room-1","Room","pub@x","adv@x",["pub@x"],["adv@x"],[],["agency@x"],false,true,false,false,null,false,)"
      R"(7,8,"pem",)" + kDriver + "," + kPython + R"(,"EMAIL",null])";
  auto request = CreateMediaInsights::from_json(versioned("v0", array));
  ASSERT_TRUE(request.has_value()) << request.error().display();
  // Writing the request gives text that has to read back into an equal request, although the input
  // was an array.
  auto again = CreateMediaInsights::from_json(request->to_json());
  ASSERT_TRUE(again.has_value());
  // Compared before the request is moved into create_dcr below.
  EXPECT_EQ(*again, *request);
  auto room = data_room::create_dcr(std::move(*request));
  ASSERT_TRUE(room.has_value());
  // Insights is the only optional flag here; the other two are in each v0 room. The limits 7 and 8
  // are still kept in the payload although the rate flag is off.
  EXPECT_EQ(room->inner().features, (std::vector<std::string>{"ENABLE_INSIGHTS", "ENABLE_TIMER_REPORT", "NOISY_OUTPUTS"}));
  // std::get throws if the payload is of another version, so it also checks the alternative.
  const auto& v0 = std::get<MediaInsightsComputeV0>(room->inner().compute.known->value);
  EXPECT_EQ(v0.rate_limit_publish_data_window_seconds, 7u);
  EXPECT_EQ(v0.rate_limit_publish_data_num_per_window, 8u);
  EXPECT_EQ(v0.matching_id_format, validation_config::FormatType::Email);
  // A created room, written and read again, is the same room.
  EXPECT_EQ(MediaInsightsDcr::from_json(room->to_json()).value(), *room);
}

// The counterpart of create for other versions. The caller passes a finished body, because the
// versions need different members, and the tag alone selects the version that reads it.
Result<MediaInsightsDcr> create_tagged(const std::string& tag, const std::string& request) {
  auto read = CreateMediaInsights::from_json(versioned(tag, request));
  if (!read.has_value()) return CompileError(read.error().display());
  return data_room::create_dcr(std::move(*read));
}

// The v1 and v2 flags: v0's, with the hiding flag after retargeting and
// "ENABLE_EXCLUDE_SEED_AUDIENCE" last (v1); v2 adds the data partner flag
// after debug mode and the audience download at the very end.
TEST(MediaInsightsCreateV1V2, FeaturesFollowTheSwitches) {
  const std::string rate = "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET";
  const std::string timer = "ENABLE_TIMER_REPORT";
  const std::string noisy = "NOISY_OUTPUTS";
  const std::string seed = "ENABLE_EXCLUDE_SEED_AUDIENCE";
  const std::string hide = "HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS";
  const std::string download = "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD";
  const std::string partner = "ENABLE_DATA_PARTNER";
  // Leaves out the two switches that only v2 knows, so the same changes serve both versions and
  // give the same flags.
  const Members all_on = {{"enableDebugMode", "true"},
                          {"enableInsights", "true"},
                          {"enableLookalike", "true"},
                          {"enableRetargeting", "true"},
                          {"hideAbsoluteValuesFromInsights", "true"},
                          {"modelEvaluation", R"({"preScopeMerge":[],"postScopeMerge":[]})"}};
  // An absent, null or false download switch adds no flag; only true does, and then it stands
  // behind the seed flag. The partner flag follows debug mode, in front of the timer. An
  // evaluation with empty lists still sets its flag.
  const struct {
    std::string tag;
    Members changes;
    std::vector<std::string> features;
  } cases[] = {
      {"v1", {{"enableRateLimitingOnPublishDataset", "false"}}, {timer, noisy, seed}},
      {"v1", {}, {rate, timer, noisy, seed}},
      {"v1", {{"enableRateLimitingOnPublishDataset", "null"}}, {rate, timer, noisy, seed}},
      {"v1", {{"hideAbsoluteValuesFromInsights", "true"}}, {hide, rate, timer, noisy, seed}},
      {"v1", {{"modelEvaluation", R"({"preScopeMerge":[],"postScopeMerge":[]})"}},
       {rate, "ENABLE_MODEL_PERFORMANCE_EVALUATION", timer, noisy, seed}},
      {"v1", all_on,
       {"ENABLE_LOOKALIKE", "ENABLE_INSIGHTS", "ENABLE_RETARGETING", hide, rate,
        "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE", timer, noisy, seed}},
      // Unknown to v1: the v2 switches are skipped.
      {"v1", {{"enableDataPartner", "true"}, {"enableAdvertiserAudienceDownload", "true"}}, {rate, timer, noisy, seed}},
      {"v2", {{"enableRateLimitingOnPublishDataset", "false"}}, {timer, noisy, seed}},
      {"v2", {{"enableAdvertiserAudienceDownload", "false"}}, {rate, timer, noisy, seed}},
      {"v2", {{"enableAdvertiserAudienceDownload", "null"}}, {rate, timer, noisy, seed}},
      {"v2", {{"enableAdvertiserAudienceDownload", "true"}}, {rate, timer, noisy, seed, download}},
      {"v2", {{"enableDataPartner", "true"}, {"enableDebugMode", "true"}},
       {rate, "ENABLE_DEBUG_MODE", partner, timer, noisy, seed}},
      {"v2", all_on,
       {"ENABLE_LOOKALIKE", "ENABLE_INSIGHTS", "ENABLE_RETARGETING", hide, rate,
        "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE", timer, noisy, seed}},
  };
  for (const auto& c : cases) {
    // Each version has its own default body, since a v1 body lacks a member that v2 requires.
    const std::string request = c.tag == "v1" ? create_request_v1(c.changes) : create_request_v2(c.changes);
    auto room = create_tagged(c.tag, request);
    ASSERT_TRUE(room.has_value()) << c.tag << " " << request << ": " << room.error().message;
    // The tag and request are printed because many cases share the same changes.
    EXPECT_EQ(room->inner().features, c.features) << c.tag << " " << request;
  }
}

TEST(MediaInsightsCreateV1V2, RequirementsAreThoseOfV0) {
  // Covers the default, both dataset requirements together, and a lookalike room with another
  // format and hashing. The v0 room made from the same changes provides the expected text, so the
  // requirement rules are spelled out only in the v0 test.
  for (const Members& changes : {Members{},
                                 Members{{"enableInsights", "true"}, {"enableLookalike", "true"}},
                                 Members{{"enableLookalike", "true"}, {"hashMatchingIdWith", R"("SHA256_HEX")"},
                                         {"matchingIdFormat", R"("EMAIL")"}}}) {
    auto v0 = create(changes);
    ASSERT_TRUE(v0.has_value());
    // Data partners are switched on for v2 only, to show that they add no requirement.
    Members with_partners = changes;
    with_partners.emplace_back("enableDataPartner", "true");
    with_partners.emplace_back("dataPartnerEmails", R"(["d@x"])");
    // Both rooms are made before the loop starts; each pass works on a copy.
    for (auto room : {create_tagged("v1", create_request_v1(changes)),
                      create_tagged("v2", create_request_v2(with_partners))}) {
      ASSERT_TRUE(room.has_value()) << room.error().message;
      EXPECT_EQ(json::to_string(room->inner().consumes), json::to_string(v0->inner().consumes));
    }
  }
}

TEST(MediaInsightsCreateV1V2, PayloadTakesTheRequestsMembers) {
  auto v1 = create_tagged("v1", create_request_v1());
  ASSERT_TRUE(v1.has_value()) << v1.error().message;
  // The v1 payload has the members and defaults of v0, so only the tag around the same text
  // differs.
  EXPECT_EQ(json::to_string(*v1->inner().compute.known), versioned("v1", kWrittenV0));

  // The data partners are copied whatever the switch says, and the switch
  // holds without a list: the compiler checks the pair.
  const struct {
    Members changes;
    std::string partners;
    std::vector<std::string> flags;
  } cases[] = {
      {{}, "null", {}},
      {{{"dataPartnerEmails", R"(["d2@x","d1@x"])"}}, R"(["d2@x","d1@x"])", {}},
      {{{"dataPartnerEmails", "[]"}, {"enableDataPartner", "true"}}, "[]", {"ENABLE_DATA_PARTNER"}},
      {{{"enableDataPartner", "true"}}, "null", {"ENABLE_DATA_PARTNER"}},
  };
  for (const auto& c : cases) {
    auto v2 = create_tagged("v2", create_request_v2(c.changes));
    ASSERT_TRUE(v2.has_value()) << v2.error().message;
    std::string expected = kWrittenV2;
    // 24 is the length of the replaced text: 19 for the quoted name, 1 for the colon and 4 for
    // null. If the fixture lost that member, find would return npos and replace would throw.
    expected.replace(expected.find(R"("dataPartnerEmails":null)"), 24, "\"dataPartnerEmails\":" + c.partners);
    EXPECT_EQ(json::to_string(*v2->inner().compute.known), versioned("v2", expected)) << c.partners;
    const auto& features = v2->inner().features;
    // flags has at most one entry, so its size is the expected number of partner flags, 0 or 1.
    EXPECT_EQ(std::count(features.begin(), features.end(), "ENABLE_DATA_PARTNER"),
              static_cast<long>(c.flags.size()));
  }
  // A limit of 0 is a value and stays, while null takes the default, here 10.
  auto limits = create_tagged("v2", create_request_v2({{"rateLimitPublishDataWindowSeconds", "0"},
                                                        {"rateLimitPublishDataNumPerWindow", "null"}}));
  ASSERT_TRUE(limits.has_value());
  const auto& payload = std::get<MediaInsightsComputeV2>(limits->inner().compute.known->value);
  EXPECT_EQ(payload.rate_limit_publish_data_window_seconds, 0u);
  EXPECT_EQ(payload.rate_limit_publish_data_num_per_window, 10u);
}

// Nests empty arrays: a depth of 3 gives [[[]]]. It tests how deep a skipped member may go.
std::string deep_array(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(MediaInsightsCreateV1V2, ReadingTheRequests) {
  const std::string v1 = create_request_v1();
  const std::string v2 = create_request_v2();
  // All 22 v1 members by position. The hiding switch is the thirteenth and the model evaluation
  // the fourteenth, which the cut arrays below depend on.
  const std::string v1_array =
      R"(["room-1","Room","pub@x","adv@x",["pub@x"],["adv@x"],[],["agency@x"],false,true,false,false,true,null,)"
      R"(false,7,8,"pem",)" + kDriver + "," + kPython + R"(,"EMAIL",null])";
  auto elements = [&](std::size_t count) {
    // The first `count` elements of v1_array, in array form.
    std::string out = "[";
    // Counts the brackets open inside the current element; 0 means a comma separates two elements
    // of the outer array.
    std::size_t depth = 0;
    std::size_t taken = 0;
    // The outer brackets are left out at both ends, so depth starts at 0 on the first element.
    // Asking for 0 elements ends the loop at once and gives [].
    for (std::size_t i = 1; i < v1_array.size() - 1 && taken < count; ++i) {
      const char ch = v1_array[i];
      // A string is copied whole, so brackets and commas in it are not counted. The next quote is
      // taken as its end, so the array must not contain escaped quotes.
      if (ch == '"') {
        const std::size_t end = v1_array.find('"', i + 1);
        out += v1_array.substr(i, end - i + 1);
        // Stops on the closing quote; the loop's own increment then moves past it.
        i = end;
        continue;
      }
      if (ch == '[' || ch == '{') ++depth;
      if (ch == ']' || ch == '}') --depth;
      // A comma inside a list or an enclave object has a depth above 0 and is copied like other
      // text.
      if (ch == ',' && depth == 0) {
        // Leaves before the comma is copied, so the result has no trailing comma. For ["a","b"]
        // and a count of 1 the loop ends at the comma, and closing the bracket gives ["a"].
        if (++taken == count) break;
      }
      out += ch;
    }
    return out + "]";
  };
  // Columns again include the six characters of the tag, so {} ends at column 8 and null at 10. In
  // the case with two names, the second key ends at character 18 of the body, which is column 24.
  // A v1 reader skips what v2 added, while a v2 reader misses enableDataPartner in a v1 body.
  // Thirteen elements are reported as 14, because the model evaluation that comes next is taken as
  // absent; 21 are reported as 21. An empty publisher list or name still reads.
  const struct {
    std::string tag;
    std::string request;
    std::string error;  // empty: reads
  } cases[] = {
      {"v1", "{}", "missing field `id` at line 1 column 8"},
      {"v1", "null", "invalid type: null, expected struct CreateMediaInsightsV1 at line 1 column 10"},
      {"v2", "null", "invalid type: null, expected struct CreateMediaInsightsV2 at line 1 column 10"},
      {"v1", v2, ""},
      {"v2", v1, "missing field `enableDataPartner` at line 1 column 596"},
      {"v1", object_with({{"ID", R"("x")"}}, {}) , "missing field `id` at line 1 column 16"},
      {"v1", R"({"name":"a","name":"a"})", "duplicate field `name` at line 1 column 24"},
      {"v2", R"({"modelEvaluation":null,"modelEvaluation":null})", "duplicate field `modelEvaluation` at line 1 column 47"},
      {"v1", R"({"other":[1,}]})", "expected value at line 1 column 19"},
      {"v1", create_request_v1({{"other", deep_array(200)}}), ""},
      {"v1", create_request_v1({{"rateLimitPublishDataWindowSeconds", "4294967295"}}), ""},
      {"v1", create_request_v1({{"rateLimitPublishDataWindowSeconds", "4294967296"}}),
       "invalid value: integer `4294967296`, expected u32 at line 1 column 642"},
      {"v2", create_request_v2({{"rateLimitPublishDataWindowSeconds", "-1"}}),
       "invalid value: integer `-1`, expected u32 at line 1 column 660"},
      {"v1", create_request_v1({{"rateLimitPublishDataWindowSeconds", "60.0"}}),
       "invalid type: floating point `60.0`, expected u32 at line 1 column 636"},
      {"v1", create_request_v1({{"rateLimitPublishDataWindowSeconds", "null"}}), ""},
      {"v1", create_request_v1({{"enableRateLimitingOnPublishDataset", "null"}}), ""},
      {"v1", create_request_v1({{"enableDebugMode", "null"}}),
       "invalid type: null, expected a boolean at line 1 column 221"},
      {"v2", create_request_v2({{"matchingIdFormat", "null"}}), "expected value at line 1 column 549"},
      {"v1", create_request_v1({{"publisherEmails", "[]"}, {"name", R"("")"}}), ""},
      {"v1", v1_array, ""},
      {"v1", elements(21), "invalid length 21, expected struct CreateMediaInsightsV1 with 22 elements at line 1 column 266"},
      {"v1", elements(13), "invalid length 14, expected struct CreateMediaInsightsV1 with 22 elements at line 1 column 103"},
      {"v1", v1_array.substr(0, v1_array.size() - 1) + ",null]", "trailing characters at line 1 column 272"},
  };
  for (const auto& c : cases) {
    auto read = CreateMediaInsights::from_json(versioned(c.tag, c.request));
    const std::string label = c.tag + " " + c.request;
    if (c.error.empty()) {
      ASSERT_TRUE(read.has_value()) << label << ": " << read.error().display();
      // Beyond reading without error, the tag must have chosen the matching alternative.
      EXPECT_EQ(read->version_index(), c.tag == "v1" ? 1u : 2u);
    } else {
      ASSERT_FALSE(read.has_value()) << label;
      // display is compared rather than message, so the position is part of the expectation.
      EXPECT_EQ(read.error().display(), c.error) << label;
    }
  }
  // The array form reads like the object.
  auto array = CreateMediaInsights::from_json(versioned("v1", v1_array));
  ASSERT_TRUE(array.has_value());
  const auto& request = std::get<CreateMediaInsightsV1>(array->value);
  // The only two true values in the array are insights and hiding, so a shift by one position
  // would show here.
  EXPECT_TRUE(request.hide_absolute_values_from_insights && request.enable_insights);
  EXPECT_EQ(request.rate_limit_publish_data_window_seconds, 7u);
  EXPECT_EQ(request.matching_id_format, validation_config::FormatType::Email);
  auto again = CreateMediaInsights::from_json(array->to_json());
  ASSERT_TRUE(again.has_value());
  // The request is written from the array form and read again, and no member may change on the
  // way.
  EXPECT_EQ(*again, *array);
}

// v3 to v5: v2's flags with the exclusion switch and the flags every room
// of the version has; v4 adds two after the seed flag, v5 one at the end.
TEST(MediaInsightsCreateV3ToV5, FeaturesFollowTheSwitches) {
  const std::string rate = "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET";
  const std::string timer = "ENABLE_TIMER_REPORT";
  const std::string noisy = "NOISY_OUTPUTS";
  const std::string seed = "ENABLE_EXCLUDE_SEED_AUDIENCE";
  const std::string xgb = "ENABLE_BATCHED_XGB_TRAINING";
  const std::string privacy = "ENABLE_UPDATED_INSIGHTS_PRIVACY_POLICY";
  const std::string download = "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD";
  const std::string exclusion = "ENABLE_EXCLUSION_TARGETING";
  const std::string extended = "ENABLE_EXTENDED_LAL_QUALITY_STATS";
  const std::string fixed = "FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG";
  // Rate limiting is the one optional flag that is on by default, so turning it off leaves just
  // the flags fixed by the version.
  const Members all_off = {{"enableRateLimitingOnPublishDataset", "false"}};
  // Unlike the table for v1 and v2, this includes the data partner, download and exclusion
  // switches, as the three versions share one request body.
  const Members all_on = {{"enableDebugMode", "true"},
                          {"enableInsights", "true"},
                          {"enableLookalike", "true"},
                          {"enableRetargeting", "true"},
                          {"enableDataPartner", "true"},
                          {"hideAbsoluteValuesFromInsights", "true"},
                          {"enableExclusionTargeting", "true"},
                          {"enableAdvertiserAudienceDownload", "true"},
                          {"modelEvaluation", R"({"preScopeMerge":[],"postScopeMerge":[]})"}};
  // The flags common to the three versions with everything on, up to the seed flag. What follows
  // differs by version and is appended in the cases.
  const std::vector<std::string> head = {"ENABLE_LOOKALIKE", "ENABLE_INSIGHTS", "ENABLE_RETARGETING",
                                         "HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS", rate,
                                         "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE",
                                         "ENABLE_DATA_PARTNER", timer, noisy, seed};
  // Takes the first list by value, so appending to it leaves head unchanged for the next case.
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // With everything switched off, v3 has one flag after the seed flag, v4 three and v5 four. The
  // batched training and privacy flags stand directly behind the seed flag. Download and exclusion
  // follow them when switched on, and the extended statistics come after those. The fixed-seed
  // flag is last and only in v5. Null and false for the download switch give the same flags as
  // leaving it out.
  const struct {
    std::string tag;
    Members changes;
    std::vector<std::string> features;
  } cases[] = {
      {"v3", all_off, {timer, noisy, seed, extended}},
      {"v4", all_off, {timer, noisy, seed, xgb, privacy, extended}},
      {"v5", all_off, {timer, noisy, seed, xgb, privacy, extended, fixed}},
      {"v3", {}, {rate, timer, noisy, seed, extended}},
      {"v3", {{"enableRateLimitingOnPublishDataset", "null"}}, {rate, timer, noisy, seed, extended}},
      {"v3", {{"enableAdvertiserAudienceDownload", "null"}}, {rate, timer, noisy, seed, extended}},
      {"v3", {{"enableAdvertiserAudienceDownload", "false"}}, {rate, timer, noisy, seed, extended}},
      {"v4", {{"enableExclusionTargeting", "true"}}, {rate, timer, noisy, seed, xgb, privacy, exclusion, extended}},
      {"v3", all_on, with(head, {download, exclusion, extended})},
      {"v4", all_on, with(head, {xgb, privacy, download, exclusion, extended})},
      {"v5", all_on, with(head, {xgb, privacy, download, exclusion, extended, fixed})},
  };
  for (const auto& c : cases) {
    // One builder serves the three tags, since v3, v4 and v5 read the same members.
    const std::string request = create_request_v3(c.changes);
    auto room = create_tagged(c.tag, request);
    ASSERT_TRUE(room.has_value()) << c.tag << " " << request << ": " << room.error().message;
    EXPECT_EQ(room->inner().features, c.features) << c.tag << " " << request;
    // Turns the digit of the tag into the expected index: "v4" gives 4. This works only while the
    // tag is a letter and a single digit.
    EXPECT_EQ(room->inner().compute.known->version_index(), static_cast<std::size_t>(c.tag[1] - '0'));
  }
}

TEST(MediaInsightsCreateV3ToV5, RequirementsAndPayload) {
  // The same three settings as for v1 and v2, again measured against the v0 room, so that all
  // versions are held to one set of requirements.
  for (const Members& changes : {Members{},
                                 Members{{"enableInsights", "true"}, {"enableLookalike", "true"}},
                                 Members{{"enableLookalike", "true"}, {"hashMatchingIdWith", R"("SHA256_HEX")"},
                                         {"matchingIdFormat", R"("EMAIL")"}}}) {
    // Made once per setting and compared with each of the three versions.
    auto v0 = create(changes);
    ASSERT_TRUE(v0.has_value());
    for (const std::string tag : {"v3", "v4", "v5"}) {
      auto room = create_tagged(tag, create_request_v3(changes));
      ASSERT_TRUE(room.has_value()) << room.error().message;
      EXPECT_EQ(json::to_string(room->inner().consumes), json::to_string(v0->inner().consumes)) << tag;
    }
  }
  // Partners copied without their flag; defaults of the rate limits, a 0 kept.
  for (const std::string tag : {"v3", "v4", "v5"}) {
    auto room = create_tagged(tag, create_request_v3({{"dataPartnerEmails", R"(["d2@x","d1@x"])"}}));
    ASSERT_TRUE(room.has_value()) << room.error().message;
    // The payloads of v3 to v5 have the members of v2, so its text serves as the expected body and
    // only the tag changes.
    std::string expected = kWrittenV2;
    // The 24 characters are the member with its null, as in the v2 test.
    expected.replace(expected.find(R"("dataPartnerEmails":null)"), 24, R"("dataPartnerEmails":["d2@x","d1@x"])");
    EXPECT_EQ(json::to_string(*room->inner().compute.known), versioned(tag, expected));
    auto plain = create_tagged(tag, create_request_v3({{"rateLimitPublishDataWindowSeconds", "0"}}));
    ASSERT_TRUE(plain.has_value());
    std::string zero = kWrittenV2;
    // Replaces the six digits of the default window; the default count stays in place.
    zero.replace(zero.find("604800"), 6, "0");
    EXPECT_EQ(json::to_string(*plain->inner().compute.known), versioned(tag, zero));
    // The whole room, not just its payload, must survive being written and read.
    EXPECT_EQ(MediaInsightsDcr::from_json(plain->to_json()).value(), *plain);
  }
}

TEST(MediaInsightsCreateV3ToV5, ReadingTheRequests) {
  const std::string full = create_request_v3();
  // Array form: the 26 members in declaration order.
  const std::string array =
      R"(["room-1","Room","pub@x","adv@x",["pub@x"],["adv@x"],[],["agency@x"],null,false,true,false,false,false,)"
      R"(true,true,null,null,7,8,null,"pem",)" + kDriver + "," + kPython + R"(,"EMAIL",null])";
  // The same array cut after its sixteenth element, the exclusion switch, so the model evaluation
  // would come next.
  const std::string through_exclusion =
      R"(["room-1","Room","pub@x","adv@x",["pub@x"],["adv@x"],[],["agency@x"],null,false,true,false,false,false,)"
      R"(true,true])";
  // Removes the member together with the comma in front of it, 33 characters in all, so the body
  // stays valid JSON. The lambda runs at once, which lets the result be const.
  const std::string missing_one = [&] {
    std::string text = full;
    text.replace(text.find(R"(,"enableExclusionTargeting":false)"), 33, "");
    return text;
  }();
  // A v2 body and a v3 body without the exclusion switch fail with the same message and column, so
  // the two texts have the same length. For the repeated hashing member, the second key ends at
  // character 47 of the body; with the six of the tag that is column 53. A 27th element is
  // reported as trailing characters, not as a wrong length.
  const struct {
    std::string tag;
    std::string request;
    std::string error;  // empty: reads
  } cases[] = {
      {"v3", full, ""},
      {"v5", array, ""},
      {"v3", array, ""},
      {"v4", "null", "invalid type: null, expected struct CreateMediaInsightsV4 at line 1 column 10"},
      {"v5", R"("x")", "invalid type: string \"x\", expected struct CreateMediaInsightsV5 at line 1 column 9"},
      {"v3", create_request_v2(), "missing field `enableExclusionTargeting` at line 1 column 622"},
      {"v5", missing_one, "missing field `enableExclusionTargeting` at line 1 column 622"},
      {"v3", R"({"ID":"x"})", "missing field `id` at line 1 column 16"},
      {"v5", R"({"hashMatchingIdWith":null,"hashMatchingIdWith":"SHA256_HEX"})",
       "duplicate field `hashMatchingIdWith` at line 1 column 53"},
      {"v4", create_request_v3({{"publisherEmails", "null"}}), "invalid type: null, expected a sequence at line 1 column 116"},
      {"v5", create_request_v3({{"rateLimitPublishDataWindowSeconds", "4294967296"}}),
       "invalid value: integer `4294967296`, expected u32 at line 1 column 701"},
      // An array ending right before "modelEvaluation": v3 and v4 take it
      // as absent and report 17 elements; v5 reports the 16 it read.
      {"v3", through_exclusion, "invalid length 17, expected struct CreateMediaInsightsV3 with 26 elements at line 1 column 119"},
      {"v4", through_exclusion, "invalid length 17, expected struct CreateMediaInsightsV4 with 26 elements at line 1 column 119"},
      {"v5", through_exclusion, "invalid length 16, expected struct CreateMediaInsightsV5 with 26 elements at line 1 column 119"},
      {"v5", array.substr(0, array.size() - 1) + ",null]", "trailing characters at line 1 column 292"},
  };
  for (const auto& c : cases) {
    auto read = CreateMediaInsights::from_json(versioned(c.tag, c.request));
    const std::string label = c.tag + " " + c.request;
    if (c.error.empty()) {
      ASSERT_TRUE(read.has_value()) << label << ": " << read.error().display();
      // The tag's digit is the expected index here too, which ties the order of the request union
      // to the version numbers.
      EXPECT_EQ(read->version_index(), static_cast<std::size_t>(c.tag[1] - '0'));
    } else {
      ASSERT_FALSE(read.has_value()) << label;
      // The label holds the tag, needed because one array appears under several versions with
      // different messages.
      EXPECT_EQ(read.error().display(), c.error) << label;
    }
  }
  auto v3 = CreateMediaInsights::from_json(versioned("v3", array));
  auto v5 = CreateMediaInsights::from_json(versioned("v5", array));
  ASSERT_TRUE(v3.has_value() && v5.has_value());
  const auto& request = std::get<CreateMediaInsightsV5>(v5->value);
  EXPECT_TRUE(request.enable_exclusion_targeting && request.hide_absolute_values_from_insights);
  // The ninth element is null, and the list must be absent rather than empty.
  EXPECT_FALSE(request.data_partner_emails.has_value());
  EXPECT_EQ(request.rate_limit_publish_data_window_seconds, 7u);
  // The same body under two versions reads into equal members.
  EXPECT_EQ(static_cast<const v1::CreateMediaInsightsMembers&>(std::get<CreateMediaInsightsV3>(v3->value)),
            static_cast<const v1::CreateMediaInsightsMembers&>(request));
  // The v5 request has to come back equal from its own written form, under the same tag.
  auto again = CreateMediaInsights::from_json(v5->to_json());
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *v5);
}

}  // namespace
}  // namespace media_insights_create_test
}  // namespace tamric::media_insights
