// The lookalike room document, its v3 wrapper and compute payloads, and the
// creation request, as JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "json/json.h"
#include "lookalike_media/compiler/document.h"
#include "lookalike_media/fixtures.h"
#include "lookalike_media/v3/compute/v1/lm_dcr_config.h"

namespace tamric::lookalike_media {
namespace lookalike_media_document_test {
namespace {

using namespace test;

// One row of a table. Success and failure share the `expected` string, so accepted and refused
// inputs can stand side by side in one list.
struct Case {
  std::string input;
  std::string expected;  // written form, or "error: " + message (without position)
};

// Reads a document and writes it back, or gives the error's message. `message` is used instead of
// `display()`, so the tables need no line and column; positions are checked in a test of their
// own.
template <typename T>
std::string round_trip(const std::string& text) {
  auto read = T::from_json(text);
  if (!read.has_value()) return "error: " + read.error().message;
  return read->to_json();
}

// `run` is a plain function pointer, so a table is tied to a type by passing an instance such as
// `&round_trip<LookalikeMediaDcr>`. A failed row does not stop the others, and its input is
// printed.
void check_all(const std::vector<Case>& cases, std::string (*run)(const std::string&)) {
  for (const auto& c : cases) EXPECT_EQ(run(c.input), c.expected) << c.input;
}

const std::string kRoomRecord = room_record();
// Carries the "error: " prefix used by the tables. A test that compares the bare message has to
// cut off these first seven characters.
const std::string kUntagged = "error: data did not match any variant of untagged enum LookalikeMediaDcrComputeOrUnknown";

// Covers the flat record of v0, v1 and v2 in its object form and its array form. The same fixture
// serves the three versions, with the record's name in the messages telling them apart.
TEST(LookalikeMediaDcr, FlatRoomRecords) {
  // An empty value removes the member. With two members gone, the error must name the one that
  // comes first in the record, `name`, and not `agencyEmails`.
  const std::string both_missing = object_with(room_members(), {{"name", ""}, {"agencyEmails", ""}});
  // Builds the array form from the fixture's eighteen values and leaves a trailing comma, so that
  // different endings can be added to it below.
  std::string array = "[";
  for (const auto& [name, value] : room_members()) array += value + ",";
  // Dropping the comma and closing the list gives eighteen values, one short of the record. The
  // missing one is the hashing algorithm: the object form may omit it, the array form may not.
  const std::string array18 = array.substr(0, array.size() - 1) + "]";
  const std::string array19 = array + R"("SHA256_HEX"])";
  // Names are matched with their exact case, so "ID" and "Id" are unknown members, and repeating
  // an unknown name is no duplicate error. Repeated addresses in a list are kept as given. In the
  // array form a twentieth value fails as trailing characters, and a comma before the bracket as a
  // trailing comma.
  check_all(
      {
          {versioned("v0", kRoomRecord), versioned("v0", kRoomWritten)},
          {versioned("v0", room_record({{"hashMatchingIdWith", "null"}})), versioned("v0", kRoomWritten)},
          {versioned("v0", room_record({{"hashMatchingIdWith", R"("SHA256_HEX")"}})),
           versioned("v0", room_record({{"hashMatchingIdWith", R"("SHA256_HEX")"}}))},
          // Skipped members: unknown names, other spellings, names of other
          // media records; the written room drops them.
          {versioned("v1", room_record({{"dataPartnerEmails", R"([{"x":[1]}])"}, {"modelEvaluation", "7"}})),
           versioned("v1", kRoomWritten)},
          {versioned("v2", R"({"ID":"x","Id":1,"ID":2})"), "error: missing field `id`"},
          {versioned("v0", room_record({{"enableDevComputations", ""}})),
           "error: missing field `enableDevComputations`"},
          {versioned("v0", both_missing), "error: missing field `name`"},
          {versioned("v0", "{}"), "error: missing field `id`"},
          {versioned("v0", R"({"id":"a","id":"a"})"), "error: duplicate field `id`"},
          {versioned("v0", room_record({{"x", "1"}})),
           versioned("v0", kRoomWritten)},
          {versioned("v0", room_record({{"enableDownloadByPublisher", R"("true")"}})),
           R"(error: invalid type: string "true", expected a boolean)"},
          {versioned("v0", room_record({{"enableOverlapInsights", "null"}})),
           "error: invalid type: null, expected a boolean"},
          {versioned("v0", room_record({{"publisherEmails", "[]"}, {"observerEmails", R"(["o","o"])"}})),
           versioned("v0", object_with(room_members(), {{"publisherEmails", "[]"},
                                                         {"observerEmails", R"(["o","o"])"},
                                                         {"hashMatchingIdWith", "null"}}))},
          {versioned("v0", room_record({{"publisherEmails", R"("pub@x")"}})),
           R"(error: invalid type: string "pub@x", expected a sequence)"},
          {versioned("v0", array19), versioned("v0", room_record({{"hashMatchingIdWith", R"("SHA256_HEX")"}}))},
          {versioned("v1", array18), "error: invalid length 18, expected struct LookalikeMediaDataRoomV1 with 19 elements"},
          {versioned("v2", "[]"), "error: invalid length 0, expected struct LookalikeMediaDataRoomV2 with 19 elements"},
          {versioned("v0", array + R"(null,1])"), "error: trailing characters"},
          {versioned("v0", array + R"(null,])"), "error: trailing comma"},
          {versioned("v0", "null"), "error: invalid type: null, expected struct LookalikeMediaDataRoomV0"},
          {versioned("v1", "5"), "error: invalid type: integer `5`, expected struct LookalikeMediaDataRoomV1"},
      },
      &round_trip<LookalikeMediaDcr>);
}

// Compares the records read, not their written text, because the writer uses one fixed order and
// could not show how the input was arranged.
TEST(LookalikeMediaDcr, MembersInAnyOrderReadTheSameRecord) {
  Members reversed = room_members();
  std::reverse(reversed.begin(), reversed.end());
  auto forward = LookalikeMediaDcr::from_json(versioned("v0", kRoomRecord));
  // With an empty list of changes `object_with` only turns the reversed members into an object, so
  // both texts hold the same names and values.
  auto backward = LookalikeMediaDcr::from_json(versioned("v0", object_with(reversed, {})));
  ASSERT_TRUE(forward.has_value() && backward.has_value());
  EXPECT_EQ(*forward, *backward);
  // Text and bytes are read alike: the same UTF-8 in a byte buffer.
  const std::string text = versioned("v0", kRoomRecord);
  // A vector adds no terminating null after its last byte, so the reader has to go by the length
  // of the view and must not look for an end marker.
  const std::vector<char> bytes(text.begin(), text.end());
  auto from_bytes = LookalikeMediaDcr::from_json(std::string_view(bytes.data(), bytes.size()));
  ASSERT_TRUE(from_bytes.has_value());
  EXPECT_EQ(*from_bytes, *forward);
}

TEST(LookalikeMediaDcr, VersionTags) {
  check_all(
      {
          {R"({"v4":{}})", "error: unknown variant `v4`, expected one of `v0`, `v1`, `v2`, `v3`"},
          {R"({"V0":{}})", "error: unknown variant `V0`, expected one of `v0`, `v1`, `v2`, `v3`"},
          {R"({"\u0076\u0030":)" + kRoomRecord + "}", versioned("v0", kRoomWritten)},
          {R"("v9")", "error: unknown variant `v9`, expected one of `v0`, `v1`, `v2`, `v3`"},
          {"{}", "error: expected value"},
          {"[]", "error: expected value"},
          {"", "error: EOF while parsing a value"},
          {versioned("v0", kRoomRecord) + " {}", "error: trailing characters"},
          {R"({"v0":)" + kRoomRecord + R"(,"v1":{}})", "error: expected value"},
          {R"({"v0":)" + kRoomRecord, "error: EOF while parsing an object"},
          {R"({"v0" 1})", "error: expected `:`"},
      },
      &round_trip<LookalikeMediaDcr>);
}

TEST(LookalikeMediaDcr, BareTagFailsWithoutPositionOtherErrorsWithOne) {
  // The two leading spaces would shift a column if one were reported, but the displayed text must
  // be the message alone.
  auto bare = LookalikeMediaDcr::from_json(R"(  "v3")");
  ASSERT_FALSE(bare.has_value());
  EXPECT_EQ(bare.error().display(), "invalid type: unit variant, expected newtype variant");
  auto missing = LookalikeMediaDcr::from_json("{\"v3\":\n{\"features\":[]}}");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "missing field `consumes` at line 2 column 15");
  // A failed "compute" is reported where the compute value ends.
  auto compute = LookalikeMediaDcr::from_json(v3_room(R"({"v4": {}})", "[]"));
  ASSERT_FALSE(compute.has_value());
  // `substr(7)` drops "error: " from the constant. The compute text is ten characters long and
  // `find` counts from zero while columns count from one, so the offset plus 10 is the column of
  // its closing brace.
  EXPECT_EQ(compute.error().display(),
            kUntagged.substr(7) + " at line 1 column " +
                std::to_string(v3_room(R"({"v4": {}})", "[]").find(R"({"v4": {}})") + 10));
}

// The compute member is either a known version, null, or an error. Null is accepted and written
// back as null, while an unknown version, a bare tag, an empty object or a number is refused.
TEST(LookalikeMediaDcr, V3WrapperAndComputeVersions) {
  // A room with null compute, used both as input and as the expected result of differently
  // arranged inputs. Its features include a repeated and an unfamiliar name, and both must survive
  // the round trip.
  const std::string unknown = v3_room("null");
  // A flaw inside a version's payload, such as a missing id, is reported with the same general
  // text as an unknown version, and so are two versions in one object. Broken JSON is different:
  // `[}` fails while the value is being parsed, before versions are tried, and gives the parser's
  // message.
  check_all(
      {
          {unknown, unknown},
          {R"({"v3":{"features":[],"consumes":{"optional":[],"required":[]},"compute":null}})",
           R"({"v3":{"features":[],"consumes":{"optional":[],"required":[]},"compute":null}})"},
          // Members in any order, unknown ones dropped, written in order.
          {R"({"v3":{"compute":null,"extra":[{}],"consumes":)" + kConsumesWritten + R"(,"features":["F1","F1","X"]}})",
           unknown},
          {R"({"v3":[["F1","F1","X"],)" + kConsumesWritten + ",null]}", unknown},
          {R"({"v3":[[],)" + kConsumesWritten + "]}",
           "error: invalid length 2, expected struct LookalikeMediaDcrWrapper with 3 elements"},
          {R"({"v3":"x"})", R"(error: invalid type: string "x", expected struct LookalikeMediaDcrWrapper)"},
          {R"({"v3":{"features":[],"consumes":{"optional":[]},"compute":null}})", "error: missing field `required`"},
          {R"({"v3":{"features":[],"consumes":)" + kConsumesWritten + "}}", "error: missing field `compute`"},
          {R"({"v3":{"features":[],"features":[]}})", "error: duplicate field `features`"},
          {v3_room(versioned("v0", compute_payload())), v3_room(versioned("v0", kComputeWrittenV0))},
          {v3_room(versioned("v1", compute_payload())), v3_room(versioned("v1", kComputeWrittenV1))},
          {v3_room(versioned("v2", compute_payload())), v3_room(versioned("v2", kComputeWrittenV1))},
          {v3_room(versioned("v3", compute_payload())), v3_room(versioned("v3", kComputeWrittenV1))},
          // Everything else that is not null fails with the untagged text.
          {v3_room(R"({"v4":{}})"), kUntagged},
          {v3_room(R"({"v9":{}})"), kUntagged},
          {v3_room(R"("v3")"), kUntagged},
          {v3_room("{}"), kUntagged},
          {v3_room("5"), kUntagged},
          {v3_room(versioned("v3", compute_payload({{"id", ""}}))), kUntagged},
          {v3_room(versioned("v1", compute_payload({{"enableDebugMode", ""}}))), kUntagged},
          {v3_room(R"({"v2":)" + compute_payload() + R"(,"v3":)" + compute_payload() + "}"), kUntagged},
          {v3_room(R"({"v0": [})"), "error: expected value"},
      },
      &round_trip<LookalikeMediaDcr>);
}

// The compute records are read from the parsed "compute" value; their own
// messages never reach a user, but what they accept does.
template <typename T>
std::string compute_round_trip(const std::string& text) {
  // Works in two steps, and the order decides which error is seen: text that is not JSON fails
  // here, and only a complete value goes on to be read as the record.
  auto value = json::parse_value(text);
  if (!value.has_value()) return "error: " + value.error().message;
  auto record = json::from_value<T>(*value);
  if (!record.has_value()) return "error: " + record.error().message;
  return json::to_string(*record);
}

TEST(LookalikeMediaDcrCompute, RecordsV0ToV3) {
  // The debug switch belongs to v1 and later, so the v0 payload leaves it out. The row after it in
  // the table keeps the switch and expects the same result.
  const std::string v0_payload = object_with(compute_members(), {{"enableDebugMode", ""}});
  // The two ends of the u32 range. The table also tries -1 and 4294967296, the nearest values
  // outside it.
  const std::string with_rate = compute_payload({{"rateLimitPublishDataWindowSeconds", "0"},
                                                 {"rateLimitPublishDataNumPerWindow", "4294967295"}});
  // Cutting the fixture just before 604800 keeps the window's name and colon, so the text goes on
  // with its new value, 0, and then the second limit.
  const std::string with_rate_written =
      kComputeWrittenV1.substr(0, kComputeWrittenV1.find("604800")) + "0," +
      R"("rateLimitPublishDataNumPerWindow":4294967295})";
  // The array form may leave out the two rate limits at its end: thirteen values are accepted and
  // get the defaults, and twelve are too few. Thirteen plus 1, 2 and 3 makes sixteen, one more
  // than the record's fifteen, and has its own message. A null hashing algorithm still counts as
  // given, so a second one is a duplicate.
  auto v0_cases = std::vector<Case>{
      {v0_payload, kComputeWrittenV0},
      // The v1 members are unknown to v0.
      {compute_payload({{"modelEvaluation", "{}"}}), kComputeWrittenV0},
      {object_with(compute_members(), {{"hashMatchingIdWith", "null"}}), kComputeWrittenV0},
      {compute_payload({{"rateLimitPublishDataWindowSeconds", "null"}}), "error: invalid type: null, expected u32"},
      {compute_payload({{"rateLimitPublishDataWindowSeconds", "-1"}}),
       "error: invalid value: integer `-1`, expected u32"},
      {compute_payload({{"rateLimitPublishDataNumPerWindow", "4294967296"}}),
       "error: invalid value: integer `4294967296`, expected u32"},
      {compute_payload({{"rateLimitPublishDataNumPerWindow", "10.0"}}),
       "error: invalid type: floating point `10.0`, expected u32"},
      {R"({"hashMatchingIdWith":null,"hashMatchingIdWith":"SHA256_HEX"})",
       "error: duplicate field `hashMatchingIdWith`"},
      {object_with(compute_members(), {{"name", ""}, {"agencyEmails", ""}}), "error: missing field `name`"},
      {R"({"Id":"x"})", "error: missing field `id`"},
      {R"(["room-1","Room","p","a",[],[],[],[],"EMAIL",null,"pem",)" + kDriver + "," + kPython + "]",
       R"({"id":"room-1","name":"Room","mainPublisherEmail":"p","mainAdvertiserEmail":"a","publisherEmails":[],)"
       R"("advertiserEmails":[],"observerEmails":[],"agencyEmails":[],"matchingIdFormat":"EMAIL",)"
       R"("hashMatchingIdWith":null,)" + kComputeTail},
      {R"(["room-1","Room","p","a",[],[],[],[],"EMAIL",null,"pem",)" + kDriver + "]",
       "error: invalid length 12, expected struct LookalikeMediaDcrComputeV0 with 15 elements"},
      {R"(["room-1","Room","p","a",[],[],[],[],"EMAIL",null,"pem",)" + kDriver + "," + kPython + ",1,2,3]",
       "error: invalid length 16, expected 15 elements in sequence"},
      {"null", "error: invalid type: null, expected struct LookalikeMediaDcrComputeV0"},
  };
  for (const auto& c : v0_cases) EXPECT_EQ(compute_round_trip<LookalikeMediaDcrComputeV0>(c.input), c.expected) << c.input;

  // The row with an evaluation replaces the null in the fixture. Searching for `null,"auth` finds
  // the null right before the certificate member and not the one of the hashing algorithm. The
  // inserted text brings its own comma, so the rest resumes at `"auth`.
  auto v1_cases = std::vector<Case>{
      {compute_payload(), kComputeWrittenV1},
      {with_rate, with_rate_written},
      {compute_payload({{"enableDebugMode", ""}}), "error: missing field `enableDebugMode`"},
      {compute_payload({{"enableDebugMode", "null"}}), "error: invalid type: null, expected a boolean"},
      {compute_payload({{"enableDebugMode", "1"}}), "error: invalid type: integer `1`, expected a boolean"},
      {compute_payload({{"modelEvaluation", "{}"}}), "error: missing field `preScopeMerge`"},
      {compute_payload({{"modelEvaluation", R"({"preScopeMerge":["JACCARD"],"postScopeMerge":[]})"}}),
       kComputeWrittenV1.substr(0, kComputeWrittenV1.find("null,\"auth")) +
           R"({"preScopeMerge":["JACCARD"],"postScopeMerge":[]},)" +
           kComputeWrittenV1.substr(kComputeWrittenV1.find("\"auth"))},
      {R"({"modelEvaluation":null,"modelEvaluation":null})", "error: duplicate field `modelEvaluation`"},
      {compute_payload({{"dataPartnerEmails", "{\"not\":\"a list\"}"}}), kComputeWrittenV1},
  };
  // The same table is run for v1 and v3. This works as long as no expected message names the
  // record, since the name differs between versions; a row with such a message needs a check of
  // its own, as for v2 below.
  for (const auto& c : v1_cases) {
    EXPECT_EQ(compute_round_trip<LookalikeMediaDcrComputeV1>(c.input), c.expected) << c.input;
    EXPECT_EQ(compute_round_trip<LookalikeMediaDcrComputeV3>(c.input), c.expected) << c.input;
  }
  EXPECT_EQ(compute_round_trip<LookalikeMediaDcrComputeV2>("\"x\""),
            R"(error: invalid type: string "x", expected struct LookalikeMediaDcrComputeV2)");
}

// The last two places of the array, the window and the number per window, may be absent. They are
// filled from the front, so a number can't be given without a window.
TEST(LookalikeMediaDcrCompute, ArrayFormTakesTheRateLimitDefaults) {
  std::vector<std::string> values;
  // The fixture has no hashing or model evaluation members, but an array needs a value in each
  // place. Both are put in right after the matching format, where the record has them.
  for (const auto& [name, value] : compute_members()) {
    values.push_back(value);
    if (name == "matchingIdFormat") values.insert(values.end(), {"null", "null"});  // hashing, model evaluation
  }
  // Fifteen is the record's seventeen values less the two rate limits. The loop and index below
  // rely on this count, so a change to the fixture stops the test here.
  ASSERT_EQ(values.size(), 15u);
  std::string array = "[";
  // Fourteen values are closed into an array that is one too short. The fifteenth is then added to
  // the open text, which `read` completes with a tail and the bracket.
  for (std::size_t i = 0; i < 14; ++i) array += (i ? "," : "") + values[i];
  const std::string short_array = array + "]";
  array += "," + values[14];
  const auto read = [&](const std::string& tail) {
    return compute_round_trip<LookalikeMediaDcrComputeV2>(array + tail + "]");
  };
  // With no tail both defaults apply, giving the same text as the object form. A tail of 60 sets
  // the window and leaves 10 as the number; 60 and 2 set both.
  EXPECT_EQ(read(""), kComputeWrittenV1);
  EXPECT_NE(read(",60").find(R"("rateLimitPublishDataWindowSeconds":60,"rateLimitPublishDataNumPerWindow":10})"),
            std::string::npos);
  EXPECT_NE(read(",60,2").find(R"(:60,"rateLimitPublishDataNumPerWindow":2})"), std::string::npos);
  // Fifteen values and a tail of three make eighteen. Too many values and too few values have
  // different messages, so both are checked.
  EXPECT_EQ(read(",60,2,3"), "error: invalid length 18, expected 17 elements in sequence");
  EXPECT_EQ(compute_round_trip<LookalikeMediaDcrComputeV2>(short_array),
            "error: invalid length 14, expected struct LookalikeMediaDcrComputeV2 with 17 elements");
}

// The configuration takes just the model evaluation and debug switch from the payload, and its
// JSON is compared as exact text.
TEST(LookalikeMediaDcrCompute, PackageConfigurationOfAPayload) {
  using v3::compute::v1::LmDcrConfig;
  LookalikeMediaDcrComputeV3 compute;
  // A payload left at its defaults has debug mode off, and this is written as false, not as null.
  EXPECT_EQ(LmDcrConfig::of(compute).to_json(), R"({"modelEvaluation":null,"enableDebugMode":false})");
  compute.enable_debug_mode = true;
  // The two lists hold different types, so swapping them would show, and the entries must come out
  // in the order given.
  compute.model_evaluation = media_common::ModelEvaluationConfig{
      {media_common::ModelEvaluationType::RocCurve, media_common::ModelEvaluationType::Jaccard},
      {media_common::ModelEvaluationType::DistanceToEmbedding}};
  EXPECT_EQ(LmDcrConfig::of(compute).to_json(),
            R"({"modelEvaluation":{"preScopeMerge":["ROC_CURVE","JACCARD"],)"
            R"("postScopeMerge":["DISTANCE_TO_EMBEDDING"]},"enableDebugMode":true})");
  // A configuration not made from a payload has no debug setting, which is written as null. This
  // keeps "not set" apart from an explicit false.
  EXPECT_EQ(LmDcrConfig{}.to_json(), R"({"modelEvaluation":null,"enableDebugMode":null})");
}

// A creation request uses the same outer tags as a room. Under v0 to v2 it holds the flat room
// record; under v3 it holds a compute request with a version tag of its own.
TEST(CreateLookalikeMediaDcr, VersionsAndNesting) {
  auto v1_request = CreateLookalikeMediaDcr::from_json(versioned("v1", kRoomRecord));
  auto v1_room = LookalikeMediaDcr::from_json(versioned("v1", kRoomRecord));
  ASSERT_TRUE(v1_request.has_value() && v1_room.has_value());
  // `std::get` with the same type on both sides shows that request and room share one record for
  // v1, and the comparison shows that both readers fill it alike.
  EXPECT_EQ(std::get<LookalikeMediaDataRoomV1>(v1_request->value), std::get<LookalikeMediaDataRoomV1>(v1_room->value));

  auto v3 = CreateLookalikeMediaDcr::from_json(versioned("v3", versioned("v0", create_payload())));
  ASSERT_TRUE(v3.has_value()) << v3.error().display();
  const auto& compute = std::get<CreateLookalikeMediaDcrCompute>(v3->value);
  // The index counts from zero and belongs to the inner tag, v0, not to the outer v3.
  EXPECT_EQ(compute.version_index(), 0u);
  // Without an inner version the first member of the payload is taken for the tag, which is why
  // the message complains about `id`. A bare inner tag and an unknown outer tag fail as they do
  // for a room.
  check_all(
      {
          {versioned("v3", compute_payload()),
           "error: unknown variant `id`, expected one of `v0`, `v1`, `v2`, `v3`"},
          {versioned("v3", R"("v1")"), "error: invalid type: unit variant, expected newtype variant"},
          {versioned("v4", "{}"), "error: unknown variant `v4`, expected one of `v0`, `v1`, `v2`, `v3`"},
          {versioned("v3", versioned("v1", "null")),
           "error: invalid type: null, expected struct CreateLookalikeMediaDcrComputeV1"},
      },
      &round_trip<CreateLookalikeMediaDcr>);
  auto bare = CreateLookalikeMediaDcr::from_json(versioned("v3", R"("v1")"));
  // The missing position also holds for a bare tag one level down, inside the v3 request.
  EXPECT_FALSE(bare.error().has_position);
}

// Reads the record straight from the text, unlike `compute_round_trip`, which parses a whole value
// first. Errors therefore come up in reading order: in the table below, a repeated
// `modelEvaluation` is reported before the broken value that follows it.
template <typename T>
std::string create_read(const std::string& text) {
  auto read = json::from_str<T>(text);
  if (!read.has_value()) return "error: " + read.error().message;
  return json::to_string(*read);
}

// Runs the object and array forms of the creation payload through its four versions. v2 and v3 go
// through `fails`, while v1 and v0 are read directly where their own name or number of values
// matters.
TEST(CreateLookalikeMediaDcrCompute, RecordsV0ToV3) {
  using V1 = CreateLookalikeMediaDcrComputeV1;
  using V2 = CreateLookalikeMediaDcrComputeV2;
  // Read as v2 and as v3: the same, up to the record name.
  const auto fails = [](const std::string& text) {
    // Despite its name this also serves accepted input: it returns the v2 result, written record
    // or error. The v3 result must be the same text once the record name is exchanged; 9 is the
    // length of "ComputeV2". Text without that name is compared unchanged.
    const std::string v2 = create_read<V2>(text);
    std::string v3 = v2;
    if (auto at = v3.find("ComputeV2"); at != std::string::npos) v3.replace(at, 9, "ComputeV3");
    EXPECT_EQ(create_read<CreateLookalikeMediaDcrComputeV3>(text), v3) << text;
    return v2;
  };
  // The end of the written record, from the certificate on. The matching format and hashing
  // algorithm come last here, while the compute payload has them before the certificate.
  const std::string tail =
      R"("authenticationRootCertificatePem":"pem","driverEnclaveSpecification":)" + kDriver +
      R"(,"pythonEnclaveSpecification":)" + kPython + R"(,"matchingIdFormat":"EMAIL","hashMatchingIdWith":null})";
  // Absent optional members are none: written as null here, as the
  // request's own writer (for tests) has them.
  EXPECT_EQ(fails(create_payload()),
            "{" + kParticipantsWritten +
                R"("enableAuditLogRetrieval":false,"enableDevComputations":false,"enableDebugMode":false,)"
                R"("modelEvaluation":null,"enableRateLimitingOnPublishDataset":null,)"
                R"("rateLimitPublishDataWindowSeconds":null,"rateLimitPublishDataNumPerWindow":null,)" +
                tail);
  // Most rows change one member of a valid payload. Where both `name` and `matchingIdFormat` are
  // gone, the earlier one is named. A null is refused for a required member such as the id, and
  // the contents of an unknown member must still be valid JSON, as the `[}` row shows.
  const std::vector<Case> cases = {
      {create_payload({{"id", "null"}}), "error: invalid type: null, expected a string"},
      {create_payload({{"matchingIdFormat", "null"}}), "error: expected value"},
      {R"({"name":"a","name":"a"})", "error: duplicate field `name`"},
      {R"({"modelEvaluation":null,"modelEvaluation":[})", "error: duplicate field `modelEvaluation`"},
      {object_with(create_members(), {{"name", ""}, {"matchingIdFormat", ""}}), "error: missing field `name`"},
      {R"({"ID":1,"Name":2})", "error: missing field `id`"},
      {"{}", "error: missing field `id`"},
      {create_payload({{"x", "[}"}}), "error: expected value"},
      {create_payload({{"rateLimitPublishDataWindowSeconds", "4294967296"}}),
       "error: invalid value: integer `4294967296`, expected u32"},
      {create_payload({{"rateLimitPublishDataWindowSeconds", "-1"}}), "error: invalid value: integer `-1`, expected u32"},
      {create_payload({{"rateLimitPublishDataWindowSeconds", "1.5"}}),
       "error: invalid type: floating point `1.5`, expected u32"},
      {create_payload({{"enableAuditLogRetrieval", R"("true")"}}),
       R"(error: invalid type: string "true", expected a boolean)"},
      {create_payload({{"publisherEmails", "{}"}}), "error: invalid type: map, expected a sequence"},
      {"null", "error: invalid type: null, expected struct CreateLookalikeMediaDcrComputeV2"},
  };
  for (const auto& c : cases) EXPECT_EQ(fails(c.input), c.expected) << c.input;
  // The largest u32 is accepted, and a limit is kept even with rate limiting off. The searched
  // text holds both members, so it also fixes that they are written next to each other in this
  // order.
  EXPECT_NE(create_read<V1>(create_payload({{"rateLimitPublishDataWindowSeconds", "4294967295"},
                                            {"enableRateLimitingOnPublishDataset", "false"}}))
                .find(R"("enableRateLimitingOnPublishDataset":false,"rateLimitPublishDataWindowSeconds":4294967295)"),
            std::string::npos);

  // Array forms: exactly twenty values (eighteen for v0).
  std::vector<std::string> values;
  // The fixture leaves out the optional members, but the array needs them in place. Four nulls
  // after the debug switch stand for model evaluation, the rate limiting switch and its two
  // limits.
  for (const auto& [name, value] : create_members()) {
    values.push_back(value);
    if (name == "enableDebugMode") values.insert(values.end(), {"null", "null", "null", "null"});
  }
  // The hashing algorithm is the last value of the record, after the matching format.
  values.push_back("null");
  // Gives the first n values as an array. Beyond the end of the list it adds nulls, which allows
  // an array of twenty-one without another fixture.
  const auto array_of = [&](std::size_t n) {
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + (i < values.size() ? values[i] : "null");
    return out + "]";
  };
  // Fifteen fixture members, four nulls in the middle and one at the end.
  ASSERT_EQ(values.size(), 20u);
  auto object = json::from_str<V1>(create_payload());
  auto array = json::from_str<V1>(array_of(20));
  ASSERT_TRUE(object.has_value() && array.has_value()) << array.error().display();
  // The object leaves the optional members out and the array gives them as null, so equality shows
  // that the two mean the same.
  EXPECT_EQ(*object, *array);
  EXPECT_EQ(create_read<V1>(array_of(10)),
            "error: invalid length 10, expected struct CreateLookalikeMediaDcrComputeV1 with 20 elements");
  EXPECT_EQ(create_read<V1>(array_of(11)),
            "error: invalid length 12, expected struct CreateLookalikeMediaDcrComputeV1 with 20 elements");
  EXPECT_EQ(fails(array_of(5)),
            "error: invalid length 5, expected struct CreateLookalikeMediaDcrComputeV2 with 20 elements");
  // The twenty-first value is refused as trailing characters once the record is full. The compute
  // records, read from a parsed value, report a wrong length for extra values instead.
  EXPECT_EQ(create_read<V1>(array_of(21)), "error: trailing characters");

  std::vector<std::string> v0_values;
  for (const auto& [name, value] : create_members()) {
    // v0 has neither the debug switch nor model evaluation. Three nulls take the place of the
    // switch, for rate limiting and its two limits.
    if (name == "enableDebugMode") {
      v0_values.insert(v0_values.end(), {"null", "null", "null"});
    } else {
      v0_values.push_back(value);
    }
  }
  v0_values.push_back("null");
  // Fourteen members without the debug switch, the three nulls and the closing one for hashing
  // make eighteen.
  ASSERT_EQ(v0_values.size(), 18u);
  std::string v0_array = "[";
  // Stops after seventeen values and leaves the array open: closed at once it is too short, and
  // with `,null]` it is complete. Even a last value that may be null has to be present in this
  // form.
  for (std::size_t i = 0; i < 17; ++i) v0_array += (i ? "," : "") + v0_values[i];
  EXPECT_EQ(create_read<CreateLookalikeMediaDcrComputeV0>(v0_array + "]"),
            "error: invalid length 17, expected struct CreateLookalikeMediaDcrComputeV0 with 18 elements");
  auto v0_read = json::from_str<CreateLookalikeMediaDcrComputeV0>(v0_array + ",null]");
  ASSERT_TRUE(v0_read.has_value()) << v0_read.error().display();
  // The v1 members are unknown to v0 and skipped.
  auto v0_object = json::from_str<CreateLookalikeMediaDcrComputeV0>(
      create_payload({{"modelEvaluation", "{}"}, {"enableDebugMode", "5"}}));
  ASSERT_TRUE(v0_object.has_value()) << v0_object.error().display();
  // The object's extra members, among them a number for the debug switch, must leave no trace: the
  // record equals the one read from the array, which has no place for them.
  EXPECT_EQ(*v0_object, *v0_read);
}

}  // namespace
}  // namespace lookalike_media_document_test
}  // namespace tamric::lookalike_media
