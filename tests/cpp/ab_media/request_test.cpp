// AB media requests: the reader, the driver request of every kind and its
// exact bytes, and the faults that stop a request before its identity is
// looked at.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "ab_media/data_room/operations.h"
#include "ab_media/data_room/request.h"
#include "ab_media/request_samples.h"
#include "proto/gcg_request.h"
#include "support/gcg_bytes.h"

namespace tamric::ab_media {
namespace ab_media_request_test {
namespace {

using namespace test;

// Follows an AB media request from JSON text to driver bytes: from_json picks a variant
// alternative by tag and keeps the member texts as written, then compiling decodes the
// hexadecimal, builds one driver message and wraps it with the identity. Reader tests go through
// read_outcome and byte tests mostly through compiled_hex, both of which turn a failure into
// comparable text. The order of faults is checked too: JSON first, then the request's own content,
// the identity last. Expected bytes are written out by hand or assembled with gcg_hex and
// field_hex.
TEST(AbMediaRequestCompiler, EveryKind) {
  for (const auto& row : kinds()) {
    const std::string text = sample_of(row);
    auto request = AbMediaRequest::from_json(text);
    ASSERT_TRUE(request.has_value()) << text << ": " << request.error().display();
    // This overload takes the parsed request alone; the identity only enters through the
    // serialized form used by the tests further down.
    auto driver = data_room::compile_ab_media_request(*request);
    ASSERT_TRUE(driver.has_value()) << text;
    switch (row.driver) {
      case Case::Retrieve: EXPECT_TRUE(std::holds_alternative<proto::RetrieveDataRoomRequest>(*driver)) << text; break;
      case Case::Published:
        EXPECT_TRUE(std::holds_alternative<proto::RetrievePublishedDatasetsRequest>(*driver)) << text;
        break;
      case Case::Publish: {
        const auto* publish = std::get_if<proto::PublishDatasetRequest>(&*driver);
        ASSERT_NE(publish, nullptr) << text;
        EXPECT_EQ(publish->leaf_id, row.target);
        break;
      }
      case Case::Unpublish: {
        const auto* unpublish = std::get_if<proto::UnpublishDatasetRequest>(&*driver);
        ASSERT_NE(unpublish, nullptr) << text;
        EXPECT_EQ(unpublish->leaf_id, row.target);
        break;
      }
      case Case::Execute: {
        const auto* execute = std::get_if<proto::ExecuteComputeRequest>(&*driver);
        ASSERT_NE(execute, nullptr) << text;
        // The whole list is compared, so an additional node fails the row just as a wrong one
        // does.
        EXPECT_EQ(execute->compute_node_ids, std::vector<std::string>{row.target}) << text;
        std::vector<std::string> files;
        // Parameters are keyed by file name in a sorted map, so row.files has to list its names in
        // ascending order, for example generate_audience.json before lal_audience.json.
        for (const auto& [name, content] : execute->parameters) files.push_back(name);
        EXPECT_EQ(files, row.files) << text;
        break;
      }
    }
  }
}

// EveryKind compares file names only, so two payloads stored under each other's names would pass
// there. Here the target_ref values "g" and "l" tell them apart, and comparing the whole map also
// rules out a third file.
TEST(AbMediaRequestCompiler, AudienceFilesCarryTheirPayloads) {
  auto request = AbMediaRequest::from_json("{\"runCreateAudienceUserListLal\":" + kLal + "}");
  ASSERT_TRUE(request.has_value());
  auto driver = data_room::compile_ab_media_request(*request);
  ASSERT_TRUE(driver.has_value());
  const auto& execute = std::get<proto::ExecuteComputeRequest>(*driver);
  EXPECT_EQ(execute.parameters, (std::map<std::string, std::string>{
                                    {"generate_audience.json", R"({"target_ref":"g","audiences":[]})"},
                                    {"lal_audience.json", R"({"target_ref":"l","audiences":[]})"}}));
}

// Runs text and identity through the serialized entry point and compares only how the message
// begins, which lets a row leave out the line and column or the rest of a long tag list. Exact
// reader messages are checked in the reader's Cases test.
TEST(AbMediaRequestCompiler, Failures) {
  // One zero byte is a length prefix of 0, that is, an identity message with no fields. The
  // explicit size 1 matters: built from the literal alone, the string would stop at the NUL and be
  // empty, which is no valid prefix.
  const std::string empty_auth("\x00", 1);
  auto compiled = [&](const std::string& text, std::string_view auth) {
    auto r = data_room::compile_ab_media_request_serialized(text, auth);
    return r.has_value() ? std::string("OK") : r.error().message;
  };
  struct Case {
    std::string text;
    std::string auth;
    std::string expected_start;
  };
  const Case cases[] = {
      {R"({"computeInsights":{"dataRoomIdHex":"01","scopeIdHex":"04"}})", empty_auth, "OK"},
      // An empty room id is accepted.
      {R"({"retrieveDataRoom":{"dataRoomIdHex":""}})", empty_auth, "OK"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"abc"}})", empty_auth, "Odd number of digits"},
      {R"({"computeInsights":{"dataRoomIdHex":"x1","scopeIdHex":"y"}})", empty_auth,
       "Invalid character 'x' at position 0"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}} x)", empty_auth, "trailing characters"},
      {R"({"computeInsights":{"dataRoomIdHex":"01"}})", empty_auth, "missing field `scopeIdHex`"},
      {R"({"getLookalikeAudienceStatistics":{"dataRoomIdHex":"01","scopeIdHex":"04"}})", empty_auth,
       "missing field `generateAudience`"},
      {R"({"computeInsights":["01"]})", empty_auth,
       "invalid length 1, expected struct variant AbMediaRequest::ComputeInsights with 2 elements"},
      {R"({"nope":{}})", empty_auth, "unknown variant `nope`, expected one of `publishDataRoom`"},
      // A bad request reports its own fault before the identity is read.
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"zz"}})", "\x05", "Invalid character 'z' at position 0"},
  };
  for (const auto& c : cases) {
    // rfind with start position 0 can match only at the beginning, so the result is 0 exactly when
    // the outcome starts with expected_start.
    EXPECT_EQ(compiled(c.text, c.auth).rfind(c.expected_start, 0), 0u)
        << c.text << " -> " << compiled(c.text, c.auth);
  }
  // The same identity bytes as in the last row, now with a valid request: the prefix announces
  // five bytes and none follow. This shows that the identity is read after all, so the last row
  // passes because of the order of checks and not because the identity is ignored.
  EXPECT_NE(compiled(R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}})", "\x05"), "OK");
}

// --- reading ---------------------------------------------------------------------------

std::string read_outcome(std::string_view text) {
  // On success the result is the variant index, which counts from 0 in the order of kAllTags:
  // retrieveDataRoom is 1, computeInsights 15, runCreateAudienceUserList 30. Inserting or moving
  // an alternative therefore changes the "OK n" expectations.
  auto r = AbMediaRequest::from_json(text);
  return r.has_value() ? "OK " + std::to_string(r->value.index()) : r.error().display();
}

// The reader prints the tags in this order inside its unknown variant message, so both spelling
// and order are compared exactly. The position in the list is also the index that read_outcome
// reports.
const std::string kAllTags =
    "one of `publishDataRoom`, `retrieveDataRoom`, `publishAudiencesDataset`, `unpublishAudiencesDataset`, "
    "`publishMatchingDataset`, `unpublishMatchingDataset`, `publishDemographicsDataset`, "
    "`unpublishDemographicsDataset`, `publishSegmentsDataset`, `unpublishSegmentsDataset`, "
    "`publishEmbeddingsDataset`, `unpublishEmbeddingsDataset`, `publishAudiencesJson`, `unpublishAudiencesJson`, "
    "`retrievePublishedDatasets`, `computeInsights`, `getMatchingValidationReport`, `getSegmentsValidationReport`, "
    "`getDemographicsValidationReport`, `getAudiencesValidationReport`, `getLookalikeAudienceStatistics`, "
    "`computeOverlapStatistics`, `getAudienceUserListForPublisher`, `getAudienceUserListForAdvertiser`, "
    "`getAudienceUserListForPublisherLal`, `getAudienceUserListForAdvertiserLal`, `getAudiencesForPublisher`, "
    "`getAudiencesForAdvertiser`, `ingestAudiencesReport`, `retrieveModelQualityReport`, "
    "`runCreateAudienceUserList`, `runCreateAudienceUserListLal`, `estimateAudienceSizeForAdvertiser`, "
    "`estimateAudienceSizeForPublisher`, `estimateAudienceSizeForAdvertiserLal`, "
    "`estimateAudienceSizeForPublisherLal`, `getDataAttributes`, `pythonEnvReport`";

// Covers the reader alone, so the identifier "zz" is accepted: hexadecimal is not decoded until
// compiling. Member sets may be objects in any member order or arrays in fixed order, and an
// escaped tag is matched after unescaping. Columns count from 1 and point at the byte where the
// reader gave up. For {"computeInsights":["01"]} that is 25, the closing bracket, because the tag
// and colon end at 19, the opening bracket is 20 and "01" fills 21 to 24.
TEST(AbMediaRequestReader, Cases) {
  // The expected text must match in full. Most errors end in a line and column, but the one for a
  // known tag given as a bare string has none.
  struct Row {
    std::string input;
    std::string expected;
  };
  const std::string room_text = room("null");
  const std::string at_flag = " at line 1 column ";
  // Column of the first character of the flag that follows the room. The prefix and the room take
  // up their own sizes, the comma is one further and the flag starts at plus 2. A type error is
  // reported at the last character of the value, so null (4 characters) ends at flag_start + 3 and
  // the quoted "true" (6 characters) at flag_start + 5.
  const std::size_t flag_start = std::string(R"({"publishDataRoom":[)").size() + room_text.size() + 2;
  const Row rows[] = {
      {R"( { "retrieveDataRoom" : { "dataRoomIdHex" : "zz" } } )", "OK 1"},
      {R"({"retrieve\u0044ataRoom":{"dataRoomIdHex":"01"}})", "OK 1"},
      {R"({"computeInsights":{"scopeIdHex":"02","dataRoomIdHex":"01"}})", "OK 15"},
      {R"({"computeInsights":["01","02"]})", "OK 15"},
      {R"({"computeInsights":["01"]})",
       "invalid length 1, expected struct variant AbMediaRequest::ComputeInsights with 2 elements at line 1 column 25"},
      {R"({"computeInsights":["01","02","03"]})", "trailing characters at line 1 column 31"},
      {R"({"computeInsights":["01","02",]})", "trailing comma at line 1 column 31"},
      {R"({"retrieveDataRoom":[]})",
       "invalid length 0, expected struct variant AbMediaRequest::RetrieveDataRoom with 1 element at line 1 column 22"},
      {R"({"estimateAudienceSizeForAdvertiserLal":["01"]})",
       "invalid length 1, expected struct variant AbMediaRequest::EstimateAudienceSizeForAdvertiserLal with 4 "
       "elements at line 1 column 46"},
      {R"({"retrieveDataRoom":"ab"})",
       "invalid type: string \"ab\", expected struct variant AbMediaRequest::RetrieveDataRoom at line 1 column 24"},
      {R"({"computeInsights":null})",
       "invalid type: null, expected struct variant AbMediaRequest::ComputeInsights at line 1 column 23"},
      {R"({"retrieveDataRoom":{}})", "missing field `dataRoomIdHex` at line 1 column 22"},
      {R"({"publishMatchingDataset":{"scopeIdHex":"04"}})", "missing field `dataRoomIdHex` at line 1 column 45"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"01","dataRoomIdHex":"01"}})",
       "duplicate field `dataRoomIdHex` at line 1 column 57"},
      // Unknown members are skipped whatever they hold, but must be well-formed.
      {R"({"retrieveDataRoom":{"x":{"y":[1,{}]},"dataRoomIdHex":"01","z":null}})", "OK 1"},
      {R"({"retrieveDataRoom":{"x":[1,],"dataRoomIdHex":"01"}})", "expected value at line 1 column 29"},
      // "lalAudience" belongs to the Lal kinds only.
      {"{\"runCreateAudienceUserList\":" + kLal + "}", "OK 30"},
      {"{\"runCreateAudienceUserListLal\":" + kAudience + "}",
       "missing field `lalAudience` at line 1 column " + std::to_string(32 + kAudience.size())},
      {R"({"getLookalikeAudienceStatistics":{"dataRoomIdHex":"01","scopeIdHex":"04"}})",
       "missing field `generateAudience` at line 1 column 74"},
      // The tag.
      {R"({"RetrieveDataRoom":{"dataRoomIdHex":"01"}})",
       "unknown variant `RetrieveDataRoom`, expected " + kAllTags + " at line 1 column 19"},
      {R"("retrieveDataRoom")", "invalid type: unit variant, expected struct variant"},
      {R"("nothing")", "unknown variant `nothing`, expected " + kAllTags + " at line 1 column 9"},
      {"{}", "expected value at line 1 column 2"},
      {R"([{"retrieveDataRoom":{"dataRoomIdHex":"01"}}])", "expected value at line 1 column 1"},
      {"5", "expected value at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"retrieveDataRoom")", "EOF while parsing an object at line 1 column 19"},
      {R"({"retrieveDataRoom" 1})", "expected `:` at line 1 column 21"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"01"})", "EOF while parsing an object at line 1 column 42"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"01"},"computeInsights":{}})", "expected value at line 1 column 43"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}} x)", "trailing characters at line 1 column 45"},
      // Member types.
      {R"({"computeInsights":{"dataRoomIdHex":null,"scopeIdHex":"02"}})",
       "invalid type: null, expected a string at line 1 column 40"},
      {R"({"publishDataRoom":[)" + room_text + ",null,false]}",
       "invalid type: null, expected a boolean" + at_flag + std::to_string(flag_start + 3)},
      {R"({"publishDataRoom":[)" + room_text + R"(,"true",false]})",
       "invalid type: string \"true\", expected a boolean" + at_flag + std::to_string(flag_start + 5)},
      {R"({"publishDataRoom":[)" + room_text + ",true,false]}", "OK 0"},
  };
  // The input is printed on a mismatch, since the rows have no names of their own.
  for (const auto& row : rows) EXPECT_EQ(read_outcome(row.input), row.expected) << row.input;
}

// The scope "Zz" is neither hexadecimal nor in a single case, so a reader that decoded or
// normalised member texts would be noticed here. The three forms must give the same result; in the
// array form the room identifier comes first and the scope second.
TEST(AbMediaRequestReader, MembersKeepTheirTexts) {
  const std::string forms[] = {
      R"({"computeInsights":{"dataRoomIdHex":"01","scopeIdHex":"Zz"}})",
      R"({"computeInsights":{"scopeIdHex":"Zz","dataRoomIdHex":"01"}})",
      R"({"computeInsights":["01","Zz"]})",
  };
  for (const auto& text : forms) {
    auto r = AbMediaRequest::from_json(text);
    ASSERT_TRUE(r.has_value()) << text;
    // Index 15 is computeInsights, as in the reader rows above. std::get throws if the variant
    // holds another alternative, so a shifted index ends the test instead of reading the wrong
    // members.
    const auto& set = std::get<15>(r->value);
    EXPECT_EQ(set.data_room_id_hex, "01") << text;
    EXPECT_EQ(set.scope_id_hex, "Zz") << text;
  }
}

// The limit counts the request's own object and its member set; an unknown
// member's value is skipped and never counts, while a value that is read
// (an audience's members are all kept) counts from the outermost level.
TEST(AbMediaRequestReader, NestingLimit) {
  // Builds balanced empty arrays, for example nested(3) gives [[[]]].
  auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // Far deeper than the limit found below, so these two rows pass only if the skipped value is
  // left out of the count, both directly in the member set and inside the generateAudience
  // payload.
  const std::string skipped = nested(1000);
  EXPECT_EQ(read_outcome(R"({"retrieveDataRoom":{"x":)" + skipped + R"(,"dataRoomIdHex":"01"}})"), "OK 1");
  EXPECT_EQ(read_outcome(R"({"runCreateAudienceUserList":{"dataRoomIdHex":"01","scopeIdHex":"02",)"
                         R"("generateAudience":{"x":)" + skipped + R"(,"target_ref":"g","audiences":[]}}})"),
            "OK 30");
  // Request object, member set, payload, audience list, audience: five levels
  // before the audience's own member.
  auto with_member = [&](std::size_t levels) {
    // Places the nested arrays in the extra member "x" of an audience, which is kept and therefore
    // read at full depth.
    return R"({"runCreateAudienceUserList":{"dataRoomIdHex":"01","scopeIdHex":"02","generateAudience":)"
           R"({"target_ref":"g","audiences":[{"kind":"advertiser","id":"a","audience_type":"t","x":)" +
           nested(levels) + "}]}}}";
  };
  // The five enclosing levels plus 122 arrays make 127, the deepest text accepted. One more array
  // makes 128 and is refused.
  EXPECT_EQ(read_outcome(with_member(122)), "OK 30");
  const std::string too_deep = with_member(123);
  // The search starts at offset 120 to step over the bracket of "audiences", which sits at offset
  // 118, and so finds the first nested array. If that offset is p, its column is p + 1, and the
  // 123rd bracket, the one that goes too deep, is at p + 123.
  EXPECT_EQ(read_outcome(too_deep),
            "recursion limit exceeded at line 1 column " + std::to_string(too_deep.find('[', 120) + 123));
}

// --- compiling: the exact bytes ------------------------------------------------------------

// The compiled request as hex, or the error.
std::string compiled_hex(const std::string& text, std::string_view auth = std::string_view("\x00", 1)) {
  // The default identity is the single byte 00, an empty message, passed with its length because a
  // view made from the literal alone would be empty. Success and error share one string, so a row
  // can expect either.
  auto r = data_room::compile_ab_media_request_serialized(text, auth);
  return r.has_value() ? test_support::hex_of(*r) : r.error().message;
}

// The length-delimited GcgRequest of the empty identity and case `field`
// holding `body` (both in hex).
std::string gcg_hex(const std::string& field, const std::string& body) {
  using test_support::varint_hex;
  // The leading 0a00 is field 1, the identity, with length 0. Sizes are halved because two hex
  // digits stand for one byte. With field "1a" and body "0a02ab01", the body is 4 bytes, the
  // request becomes 0a001a040a02ab01 with 8 bytes, and the outer prefix is 08.
  const std::string gcg = "0a00" + field + varint_hex(body.size() / 2) + body;
  return varint_hex(gcg.size() / 2) + gcg;
}

// A length-delimited field `key` holding `bytes` (raw), in hex.
std::string field_hex(const std::string& key, std::string_view bytes) {
  // The length counts raw bytes, not hex digits: key "0a" with "matching" gives 0a08 followed by
  // the 16 digits of the name.
  return key + test_support::varint_hex(bytes.size()) + test_support::hex_of(bytes);
}

// Compares complete wire bytes, so field numbers, field order and length prefixes are all fixed.
// In the computeInsights row the body is 3 bytes of room, 2 + 16 of node name and 3 of scope, 24
// in total or 18 in hex; key, length and the empty identity add 4, which gives the 1c in front.
// Upper and lower case identifiers compile to the same bytes, and an empty room identifier leaves
// a message of length 0.
TEST(AbMediaRequestCompiler, DriverRequestBytes) {
  using test_support::hex_of;
  const std::string generate = R"({"target_ref":"g","audiences":[]})";
  const std::string lal = R"({"target_ref":"l","audiences":[]})";
  // A protobuf map is encoded as repeated pairs, each a nested message with the name in field 1
  // (0a) and the content in field 2 (12). Here every pair sits in field 5 of the compute request,
  // hence the 2a.
  auto entry = [](const std::string& name, const std::string& content) {
    const std::string pair = field_hex("0a", name) + field_hex("12", content);
    return "2a" + test_support::varint_hex(pair.size() / 2) + pair;
  };
  // The fixed parts are room 01 (0a0101) and scope 04 (220104), so this helper fits only samples
  // that carry those two values. File entries come last and have to be passed in name order.
  auto execute = [](const std::string& node, const std::string& files) {
    return gcg_hex("5a", "0a0101" + field_hex("12", node) + "220104" + files);
  };
  struct Row {
    std::string request;
    std::string expected;
  };
  const Row rows[] = {
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"ab01"}})", "080a001a040a02ab01"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"AB01"}})", "080a001a040a02ab01"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":""}})", "040a001a00"},
      {R"({"retrievePublishedDatasets":{"dataRoomIdHex":"01"}})", "070a004a030a0101"},
      {R"({"computeInsights":{"dataRoomIdHex":"ab","scopeIdHex":"cd"}})",
       "1c0a005a180a01ab1210" + hex_of("compute_insights") + "2201cd"},
      {R"({"publishMatchingDataset":{"dataRoomIdHex":"01","datasetHashHex":"02","encryptionKeyHex":"03",)"
       R"("scopeIdHex":"04"}})",
       "1a0a0042160a0102120101" "1a08" + hex_of("matching") + "2201032a0104"},
      {"{\"publishAudiencesJson\":" + kDataset + "}",
       "200a00421c0a0102120101" "1a0e" + hex_of("audiences.json") + "2201032a0104"},
      {R"({"unpublishAudiencesJson":{"dataRoomIdHex":"01"}})", "170a0052130a0101120e" + hex_of("audiences.json")},
      {"{\"getLookalikeAudienceStatistics\":" + kAudience + "}",
       execute("get_lookalike_audience_statistics_id", entry("generate_audience.json", generate))},
      {"{\"estimateAudienceSizeForPublisherLal\":" + kLal + "}",
       execute("estimate_audience_size_for_publisher_lal",
               entry("generate_audience.json", generate) + entry("lal_audience.json", lal))},
      {"{\"pythonEnvReport\":" + kCompute + "}", execute("pv_media_dcr_python_env_report", "")},
  };
  for (const auto& row : rows) EXPECT_EQ(compiled_hex(row.request), row.expected) << row.request;
}

// When several members are bad, the message shows which one was decoded first. The length is
// checked before the characters: "z" reports an odd count while "zz" reports the character.
// Positions are byte offsets from 0, so an escaped é, stored as the two bytes c3 a9, is reported
// at position 0 with its first byte shown as the character U+00C3.
TEST(AbMediaRequestCompiler, HexadecimalFaultsInDecodingOrder) {
  struct Row {
    std::string request;
    std::string expected;
  };
  // The identifier is pasted into JSON text unescaped, so a row has to write escapes as JSON does:
  // a backslash followed by t reaches the decoder as one tab character.
  auto retrieve = [](const std::string& id) { return R"({"retrieveDataRoom":{"dataRoomIdHex":")" + id + "\"}}"; };
  // Parameters follow the member order of the JSON text, which differs from the order of decoding.
  // In publish("zz", "0g", "", "") the room comes first in the text, yet the fault reported is the
  // g of the hash. Empty values decode without error, which lets a row move on to the next member.
  auto publish = [](const std::string& room_id, const std::string& hash, const std::string& key,
                    const std::string& scope) {
    return R"({"publishSegmentsDataset":{"dataRoomIdHex":")" + room_id + R"(","datasetHashHex":")" + hash +
           R"(","encryptionKeyHex":")" + key + R"(","scopeIdHex":")" + scope + "\"}}";
  };
  const Row rows[] = {
      {retrieve("abc"), "Odd number of digits"},
      {retrieve("0x12"), "Invalid character 'x' at position 1"},
      {retrieve("zz"), "Invalid character 'z' at position 0"},
      {retrieve("z"), "Odd number of digits"},
      {retrieve("0g"), "Invalid character 'g' at position 1"},
      {retrieve(" 0"), "Invalid character ' ' at position 0"},
      // How the byte found is shown.
      {retrieve("'0"), R"(Invalid character '\'' at position 0)"},
      {retrieve(R"(0\\)"), R"(Invalid character '\\' at position 1)"},
      {retrieve(R"(\t0)"), R"(Invalid character '\t' at position 0)"},
      {retrieve(R"(0\n)"), R"(Invalid character '\n' at position 1)"},
      {retrieve(R"(\r0)"), R"(Invalid character '\r' at position 0)"},
      {retrieve(R"(\u00000)"), R"(Invalid character '\0' at position 0)"},
      {retrieve(R"(\u00e9)"), "Invalid character '\xc3\x83' at position 0"},
      // Publish: hash, room, key, scope.
      {publish("zz", "0g", "", ""), "Invalid character 'g' at position 1"},
      {publish("zz", "", "q1", "z"), "Invalid character 'z' at position 0"},
      {publish("01", "", "q1", "z"), "Invalid character 'q' at position 0"},
      {publish("01", "", "", "z"), "Odd number of digits"},
      // Compute: room, then scope.
      {R"({"computeInsights":{"dataRoomIdHex":"0q","scopeIdHex":"zz"}})", "Invalid character 'q' at position 1"},
      {R"({"computeInsights":{"dataRoomIdHex":"","scopeIdHex":"y"}})", "Odd number of digits"},
      {R"({"runCreateAudienceUserList":{"dataRoomIdHex":"01","scopeIdHex":"0x",)"
       R"("generateAudience":{"target_ref":"g","audiences":[]}}})",
       "Invalid character 'x' at position 1"},
  };
  for (const auto& row : rows) EXPECT_EQ(compiled_hex(row.request), row.expected) << row.request;
}

// The identity is parsed and written again rather than copied through, so its encoding may change
// on the way. Each expectation uses the same valid request, so that only the identity bytes decide
// the outcome.
TEST(AbMediaRequestCompiler, IdentityIsDecodedLastAndReEncoded) {
  const std::string request = R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}})";
  // With no bytes there is no length prefix to read; in the next check the prefix promises five
  // bytes and only one follows.
  EXPECT_EQ(compiled_hex(request, ""), "failed to decode Protobuf message: invalid varint");
  EXPECT_EQ(compiled_hex(request, "\x05\x0a"), "failed to decode Protobuf message: buffer underflow");
  // Bytes after the identity are ignored; unknown fields are dropped.
  EXPECT_EQ(compiled_hex(request, std::string("\x00\xff\xff", 3)), "070a001a030a0101");
  // The prefix 06 covers a field 1 with the two-byte content 0a00 and then 7801, field 15 with
  // value 1. Only the first survives, so the identity is written as 0a020a00 and the total is 4 +
  // 5 = 9 bytes.
  EXPECT_EQ(compiled_hex(request, std::string("\x06\x0a\x02\x0a\x00\x78\x01", 7)), "090a020a001a030a0101");
  // A request that fails fails the same whatever the identity holds.
  const std::string failing[] = {
      R"({"retrieveDataRoom":{"dataRoomIdHex":"0"}})",
      R"({"retrieveDataRoom":{}})",
      R"({"publishDataRoom":{"dataRoom":)" + room("null") + R"(,"showOrganizationLogo":true,"requirePassword":true}})",
  };
  // The texts fail at different stages: decoding hexadecimal, reading the members, and compiling
  // the room. Each must win over an identity that is empty, cut short, or an unfinished varint (ff
  // announces another byte).
  for (const auto& text : failing) {
    const std::string expected = compiled_hex(text);
    // Hex output never contains a space, while these error messages do, so finding one proves that
    // the request failed with the default identity and that the comparison below is between
    // errors.
    EXPECT_NE(expected.find(' '), std::string::npos) << text << " compiled";
    for (std::string_view identity : {std::string_view(), std::string_view("\x05"), std::string_view("\xff")}) {
      EXPECT_EQ(compiled_hex(text, identity), expected) << text;
    }
  }
}

// Publishing sends the compiled room together with its text and a small metadata message. The
// first check shows that a room can be read and still fail to compile, which is why the rest uses
// compiling_room.
TEST(AbMediaRequestCompiler, PublishDataRoomCarriesRoomTextAndMetadata) {
  EXPECT_EQ(compiled_hex(R"({"publishDataRoom":{"dataRoom":)" + room("null") +
                         R"(,"showOrganizationLogo":false,"requirePassword":false}})"),
            "Unknown media insights computation definition");

  // A member that the room reader skips is not sent back.
  const std::string room_text = compiling_room(R"(,"skipped":{"a":[1]})");
  // The expected room and text are made by calling the reader and compile_dcr directly, so the
  // rows below check that the request path gives the same result as those two steps.
  auto stored = AbMediaDcr::from_json(room_text);
  ASSERT_TRUE(stored.has_value()) << stored.error().display();
  auto expected_room = data_room::compile_dcr(stored->inner());
  ASSERT_TRUE(expected_room.has_value()) << expected_room.error().message;
  struct Row {
    std::string flags;
    std::string metadata_hex;
  };
  // The metadata carries its own length prefix. A true logo flag adds 1001 (field 2), a true
  // password flag 1801 (field 3), and a false flag adds nothing; 2005 ends each row. With both
  // flags set that makes 6 bytes, hence 06100118012005. Fields follow their numbers, not the order
  // of the JSON members.
  const Row rows[] = {
      {R"("showOrganizationLogo":false,"requirePassword":false)", "022005"},
      {R"("showOrganizationLogo":true,"requirePassword":false)", "0410012005"},
      {R"("requirePassword":true,"showOrganizationLogo":false)", "0418012005"},
      {R"("showOrganizationLogo":true,"requirePassword":true)", "06100118012005"},
  };
  for (const auto& row : rows) {
    auto bytes = data_room::compile_ab_media_request_serialized(
        R"({"publishDataRoom":{"dataRoom":)" + room_text + "," + row.flags + "}}", std::string_view("\x00", 1));
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    // Decoding the bytes again gives access to single members; comparing the whole request in hex
    // would only tell that something differs.
    auto request = proto::decode_length_delimited<proto::GcgRequest>(*bytes);
    ASSERT_TRUE(request.has_value());
    const auto& create = std::get<proto::CreateDataRoomRequest>(*request->gcg_request);
    EXPECT_TRUE(*create.data_room == *expected_room);
    // The text sent is the room as to_json writes it, not the caller's input, which is why the
    // skipped member is gone in the next check.
    EXPECT_EQ(*create.high_level_representation, stored->to_json());
    EXPECT_EQ(create.high_level_representation->find("skipped"), std::string::npos);
    EXPECT_EQ(test_support::hex_of(*create.data_room_metadata), row.metadata_hex) << row.flags;
  }
}

}  // namespace
}  // namespace ab_media_request_test
}  // namespace tamric::ab_media
