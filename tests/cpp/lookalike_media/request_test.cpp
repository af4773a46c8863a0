// Lookalike media requests: the reader, the driver requests of every kind
// and the results read back from the driver's answers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>

#include "lookalike_media/compiler/request.h"
#include "lookalike_media/fixtures.h"
#include "media_common/request/engine.h"
#include "proto/gcg_request.h"
#include "proto/gcg_response.h"
#include "support/gcg_bytes.h"

namespace tamric::lookalike_media {
namespace lookalike_media_request_test {
namespace {

using namespace test;
using test_support::answer;
using test_support::hex_of;
using test_support::response_bytes;
using test_support::varint_hex;

// On success gives the position of the request kind in the variant, counted from 0, and not its
// name. The tested positions follow the order of kAllTags: retrieveDataRoom is 1 and
// calculateOverlapBasic is 10. Reordering the variant therefore changes these results.
std::string read_outcome(std::string_view text) {
  auto r = LookalikeMediaRequest::from_json(text);
  return r.has_value() ? "OK " + std::to_string(r->value.index()) : r.error().display();
}

// One zero byte, read as a length prefix of 0 and so as an identity without fields. The explicit
// size is needed: without it the constructor would stop at the zero byte and give an empty string,
// which is refused as an invalid varint.
const std::string kEmptyAuth("\x00", 1);

// Gives the request bytes as hex, or the bare error message with no prefix, so one expected string
// serves both outcomes.
std::string compiled(const std::string& text, std::string_view auth = kEmptyAuth) {
  auto r = compiler::compile_lookalike_media_request_serialized(text, auth);
  return r.has_value() ? hex_of(*r) : r.error().message;
}

// Takes the request text together with the answer, since the request decides which kind of answer
// is acceptable and how the result is written. Errors get a prefix here, which keeps them apart
// from JSON results.
std::string decompiled(const std::string& request, std::string_view bytes) {
  auto r = compiler::decompile_lookalike_media_response_serialized(request, bytes);
  return r.has_value() ? *r : "ERROR " + r.error().message;
}

// The tail of every "unknown variant" message for a request. The order is part of the text, so a
// new kind has to be added here at the place where the reader lists it.
const std::string kAllTags =
    "one of `publishDataRoom`, `retrieveDataRoom`, `publishAdvertiserDataset`, `publishPublisherUsersDataset`, "
    "`unpublishPublisherUsersDataset`, `unpublishAdvertiserDataset`, `unpublishDemographicsDataset`, "
    "`unpublishEmbeddingsDataset`, `unpublishSegmentsDataset`, `retrievePublishedDatasets`, `calculateOverlapBasic`, "
    "`calculateOverlapInsights`, `publishDemographicsDataset`, `publishSegmentsDataset`, `publishEmbeddingsDataset`, "
    "`publishActivatedAudiencesConfig`, `unpublishActivatedAudiencesConfig`, `calculateModelledAudienceInsights`, "
    "`calculateModelledAudienceInsightsView`, `computeAudienceSizes`, `getLookalikeAudience`, "
    "`viewPublishedActivatedAudiences`, `viewActivatedAudiences`, `ingestAudiencesReport`, "
    "`retrieveModelQualityReport`";

// Covers both spellings of a request, object and array, and the exact error texts. A column counts
// characters from 1 up to where reading stopped: in {"calculateOverlapBasic":["01"]} the array
// opens at 26 and closes at 31, and 31 is reported for the wrong length. With three elements the
// stop is at 37, the opening quote of the surplus one.
TEST(LookalikeMediaRequestReader, Cases) {
  // Its length enters one expected column. The text before the room takes 31 characters, and
  // ,"showOrganizationLogo":"true" after it takes 30, so the closing quote of "true" stands at 61
  // plus the room's size, written below as 32 + size + 29.
  const std::string flat_room = versioned("v0", room_record());
  struct Row {
    std::string input;
    std::string expected;
  };
  // Rules seen in the rows: members may come in any order, unknown ones are skipped but must still
  // be valid JSON, and names are case-sensitive. A repeated known member is an error. If several
  // are missing, the first in declaration order is named. Identifiers are not checked as
  // hexadecimal here, so "zz" is accepted; that happens when the request is compiled. A room given
  // as a quoted string is taken for a variant name and refused.
  const Row rows[] = {
      {R"({ "retrieveDataRoom" : { "dataRoomIdHex" : "ab" } })", "OK 1"},
      {R"({"computeAudienceSizes":{"scopeIdHex":"02","dataRoomIdHex":"01"}})", "OK 19"},
      {R"({"calculateOverlapBasic":["01","02"]})", "OK 10"},
      {R"({"retrieveModelQualityReport":["",""]})", "OK 24"},
      {R"({"getLookalikeAudience":["01","02",{"audienceType":"A","reach":3}]})", "OK 20"},
      {R"({"getLookalikeAudience":["01","02",["A",3]]})", "OK 20"},
      {R"({"calculateOverlapBasic":["01"]})",
       "invalid length 1, expected struct variant LookalikeMediaRequest::CalculateOverlapBasic with 2 elements at "
       "line 1 column 31"},
      {R"({"calculateOverlapBasic":["01","02","03"]})", "trailing characters at line 1 column 37"},
      {R"({"publishSegmentsDataset":["01","02"]})",
       "invalid length 2, expected struct variant LookalikeMediaRequest::PublishSegmentsDataset with 4 elements at "
       "line 1 column 37"},
      {R"({"retrieveDataRoom":"ab"})",
       "invalid type: string \"ab\", expected struct variant LookalikeMediaRequest::RetrieveDataRoom at line 1 "
       "column 24"},
      {R"({"retrieveDataRoom":null})",
       "invalid type: null, expected struct variant LookalikeMediaRequest::RetrieveDataRoom at line 1 column 24"},
      {R"({"retrieveDataRoom":{}})", "missing field `dataRoomIdHex` at line 1 column 22"},
      {R"({"publishEmbeddingsDataset":{"scopeIdHex":""}})", "missing field `dataRoomIdHex` at line 1 column 45"},
      {R"({"viewActivatedAudiences":{"dataRoomIdHex":""}})", "missing field `scopeIdHex` at line 1 column 46"},
      {R"({"publishDataRoom":{"showOrganizationLogo":true,"requirePassword":true}})",
       "missing field `dataRoom` at line 1 column 71"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"01","dataRoomIdHex":"01"}})",
       "duplicate field `dataRoomIdHex` at line 1 column 57"},
      {R"({"retrieveDataRoom":{"x":{"y":[1,{}]},"datasetHashHex":"zz","DataRoomIdHex":"01","dataRoomIdHex":"zz"}})",
       "OK 1"},
      {R"({"retrieveDataRoom":{"DataRoomIdHex":"01"}})", "missing field `dataRoomIdHex` at line 1 column 42"},
      {R"({"retrieveDataRoom":{"x":[1,],"dataRoomIdHex":"01"}})", "expected value at line 1 column 29"},
      {R"({"computeAudienceSizes":{"dataRoomIdHex":"01","scopeIdHex":"02","requestedAudience":{"a":1}}})", "OK 19"},
      {R"({"getLookalikeAudience":{"dataRoomIdHex":"01","scopeIdHex":"02"}})",
       "missing field `requestedAudience` at line 1 column 64"},
      {R"({"calculateOverlapInsights":{"dataRoomIdHex":null,"scopeIdHex":""}})",
       "invalid type: null, expected a string at line 1 column 49"},
      {R"({"RetrieveDataRoom":{"dataRoomIdHex":"01"}})",
       "unknown variant `RetrieveDataRoom`, expected " + kAllTags + " at line 1 column 19"},
      {R"("retrieveDataRoom")", "invalid type: unit variant, expected struct variant"},
      {R"("nothing")", "unknown variant `nothing`, expected " + kAllTags + " at line 1 column 9"},
      {"{}", "expected value at line 1 column 2"},
      {"[]", "expected value at line 1 column 1"},
      {"5", "expected value at line 1 column 1"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"01"},"x":1})", "expected value at line 1 column 43"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}} x)", "trailing characters at line 1 column 45"},
      // The room of publishDataRoom is a nested object, read by the room's reader.
      {R"({"publishDataRoom":{"dataRoom":)" + flat_room + R"(,"showOrganizationLogo":false,"requirePassword":true}})",
       "OK 0"},
      {R"({"publishDataRoom":[)" + flat_room + R"(,false,true]})", "OK 0"},
      {R"({"publishDataRoom":{"dataRoom":"{\"v0\":{}}","showOrganizationLogo":false,"requirePassword":false}})",
       "unknown variant `{\"v0\":{}}`, expected one of `v0`, `v1`, `v2`, `v3` at line 1 column 44"},
      {R"({"publishDataRoom":{"dataRoom":)" + flat_room + R"(,"showOrganizationLogo":"true","requirePassword":true}})",
       "invalid type: string \"true\", expected a boolean at line 1 column " +
           std::to_string(32 + flat_room.size() + 29)},
      {R"({"publishDataRoom":{"dataRoom":{"v3":[]},"showOrganizationLogo":false,"requirePassword":false}})",
       "invalid length 0, expected struct LookalikeMediaDcrWrapper with 3 elements at line 1 column 39"},
      {R"({"publishDataRoom":{"dataRoom":{"v3":5},"showOrganizationLogo":false,"requirePassword":false}})",
       "invalid type: integer `5`, expected struct LookalikeMediaDcrWrapper at line 1 column 38"},
      // The requested audience.
      {R"({"getLookalikeAudience":["01","02",{"audienceType":"A"}]})", "missing field `reach` at line 1 column 55"},
      {R"({"getLookalikeAudience":["01","02",{"audience_type":"A","reach":1}]})",
       "missing field `audienceType` at line 1 column 66"},
      {R"({"getLookalikeAudience":["01","02",["A"]]})",
       "invalid length 1, expected struct RequestedAudiencePayload with 2 elements at line 1 column 40"},
      {R"({"getLookalikeAudience":["01","02","A"]})",
       "invalid type: string \"A\", expected struct RequestedAudiencePayload at line 1 column 38"},
      {R"({"getLookalikeAudience":["01","02",["A","3"]]})",
       "invalid type: string \"3\", expected f32 at line 1 column 43"},
      {R"({"getLookalikeAudience":["01","02",["A",null]]})", "invalid type: null, expected f32 at line 1 column 44"},
  };
  for (const auto& row : rows) EXPECT_EQ(read_outcome(row.input), row.expected) << row.input;
}

// The written form always has audienceType first, no spaces and no unknown members, however the
// input was laid out. It matters beyond this test, because the same text is sent to the driver as
// a parameter.
TEST(LookalikeMediaRequestReader, RequestedAudienceIsWrittenCompactly) {
  struct Row {
    std::string audience;
    std::string written;
  };
  // Reach is held in single precision, so 3 is written as 3.0, and 1e39, beyond the largest single
  // of about 3.4e38, becomes null. The last row is 2^60+2^36+1. Singles there are 2^37 apart, so
  // it lies just above the midpoint and rounds up. Doubles are 256 apart and would lose the final
  // 1, leaving an exact tie that rounds down to 2^60.
  const Row rows[] = {
      {R"({"audienceType":"A","reach":3})", R"({"audienceType":"A","reach":3.0})"},
      {R"({"reach":3.0,"audienceType":"A","x":[]})", R"({"audienceType":"A","reach":3.0})"},
      {R"(["A",0.25])", R"({"audienceType":"A","reach":0.25})"},
      {R"(["A",-2])", R"({"audienceType":"A","reach":-2.0})"},
      {R"(["A",1e20])", R"({"audienceType":"A","reach":1e20})"},
      {R"(["A",1e39])", R"({"audienceType":"A","reach":null})"},
      // Integers convert straight to single precision: 16777217 rounds to
      // even, where a detour through f64 would give the same here but not
      // for 2^60+2^36+1.
      {R"(["A",1152921573326323713])", R"({"audienceType":"A","reach":1.1529216e18})"},
  };
  for (const auto& row : rows) {
    // The audience goes in as the third array element, so each row can use either the object or
    // the array spelling of it.
    auto r = LookalikeMediaRequest::from_json(R"({"getLookalikeAudience":["01","02",)" + row.audience + "]}");
    ASSERT_TRUE(r.has_value()) << row.audience << ": " << r.error().display();
    // Picks the alternative by number; 20 is the position of getLookalikeAudience and has to
    // change if the variant's order does.
    EXPECT_EQ(std::get<20>(r->value).requested_audience.to_json(), row.written) << row.audience;
  }
}

TEST(LookalikeMediaRequestCompiler, DriverRequestsByKind) {
  struct Row {
    std::string request;
    std::string expected;  // the length-delimited GcgRequest in hex, with the empty identity 0a 00
  };
  // Each member has its own byte, so two fields swapped on the way to the driver would change the
  // expected hex.
  const std::string set4 = R"({"dataRoomIdHex":"01","datasetHashHex":"02","encryptionKeyHex":"03","scopeIdHex":"04"})";
  const std::string set2 = R"({"dataRoomIdHex":"ab","scopeIdHex":"cd"})";
  // Builds the outer message from hex text. Two digits stand for one byte, hence the halved sizes.
  // For retrieveDataRoom with 0aFF the result would be 08 for eight bytes, 0a00 for the identity,
  // 1a04 for field 3 with four bytes, and 0a020aff for the identifier. A key is the field number
  // times 8 plus 2, the wire type for length-delimited data.
  auto wrap = [](const std::string& key, const std::string& body) {
    std::string gcg = "0a00" + key + varint_hex(body.size() / 2) + body;
    return varint_hex(gcg.size() / 2) + gcg;
  };
  // Room ab and scope cd are fixed, so this fits only requests made from set2 or with the same
  // values. The node's size is not halved, because it is plain text until hex_of() turns it into
  // digits.
  auto execute = [&](const std::string& node, const std::string& parameters = "") {
    return wrap("5a", "0a01ab12" + varint_hex(node.size()) + hex_of(node) + "2201cd" + parameters);
  };
  // Fits only set4, whose four bytes are written into the hex. The leaf is what tells the
  // publishing kinds apart.
  auto publish = [&](const std::string& leaf) {
    // hash, room id, leaf, key, scope
    return wrap("42", "0a0102" "120101" "1a" + varint_hex(leaf.size()) + hex_of(leaf) + "220103" "2a0104");
  };
  // Needs room 01. Unpublishing sends just the room and the leaf, under key 52 and not 42.
  auto unpublish = [&](const std::string& leaf) {
    return wrap("52", "0a0101" "12" + varint_hex(leaf.size()) + hex_of(leaf));
  };
  // The request below says 3; the driver gets the rewritten form with 3.0, so the parameter is not
  // a copy of the input text.
  const std::string parameter = R"({"audienceType":"A","reach":3.0})";
  // Protobuf encodes a map entry as a small message with the key in field 1 and the value in field
  // 2. 17 is hex for 23, the length of requested_audience.json.
  const std::string entry =
      "0a17" + hex_of("requested_audience.json") + "12" + varint_hex(parameter.size()) + hex_of(parameter);
  // The entry is 59 bytes long: two bytes of key and length before each part, 23 for the name and
  // 32 for the JSON.
  const std::string parameters = "2a" + varint_hex(entry.size() / 2) + entry;

  // Leaf names do not follow the request names: the advertiser's data set is "audiences" and the
  // publisher's users are "matching". In the faulty rows, an odd length is noticed before a bad
  // character, so "z" counts as odd. Publishing decodes the hash before the room id, so the fault
  // of "0x" is reported and not that of "zz"; execution decodes the room id before the scope.
  const Row rows[] = {
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"0aFF"}})", "080a001a040a020aff"},
      {R"({"retrievePublishedDatasets":{"dataRoomIdHex":"01"}})", "070a004a030a0101"},
      {R"({"publishAdvertiserDataset":)" + set4 + "}", publish("audiences")},
      {R"({"publishPublisherUsersDataset":)" + set4 + "}", publish("matching")},
      {R"({"publishDemographicsDataset":)" + set4 + "}", publish("demographics")},
      {R"({"publishSegmentsDataset":)" + set4 + "}", publish("segments")},
      {R"({"publishEmbeddingsDataset":)" + set4 + "}", publish("embeddings")},
      {R"({"publishActivatedAudiencesConfig":)" + set4 + "}", publish("activated_audiences.json")},
      {R"({"unpublishAdvertiserDataset":{"dataRoomIdHex":"01"}})", unpublish("audiences")},
      {R"({"unpublishPublisherUsersDataset":{"dataRoomIdHex":"01"}})", unpublish("matching")},
      {R"({"unpublishDemographicsDataset":{"dataRoomIdHex":"01"}})", unpublish("demographics")},
      {R"({"unpublishSegmentsDataset":{"dataRoomIdHex":"01"}})", unpublish("segments")},
      {R"({"unpublishEmbeddingsDataset":{"dataRoomIdHex":"01"}})", unpublish("embeddings")},
      {R"({"unpublishActivatedAudiencesConfig":{"dataRoomIdHex":"01"}})", unpublish("activated_audiences.json")},
      {R"({"calculateOverlapBasic":)" + set2 + "}", execute("overlap_basic")},
      {R"({"calculateOverlapInsights":)" + set2 + "}", execute("consentless_overlap_insights")},
      {R"({"calculateModelledAudienceInsights":)" + set2 + "}", execute("modelled_audience_insights")},
      {R"({"calculateModelledAudienceInsightsView":)" + set2 + "}", execute("modelled_audience_insights_view")},
      {R"({"computeAudienceSizes":)" + set2 + "}", execute("compute_audience_sizes")},
      {R"({"viewPublishedActivatedAudiences":)" + set2 + "}", execute("view_published_activated_audiences")},
      {R"({"viewActivatedAudiences":)" + set2 + "}", execute("view_activated_audiences")},
      {R"({"ingestAudiencesReport":)" + set2 + "}", execute("ingest_audiences_report")},
      {R"({"retrieveModelQualityReport":)" + set2 + "}", execute("retrieve_model_quality_report")},
      {R"({"getLookalikeAudience":{"dataRoomIdHex":"ab","scopeIdHex":"cd","requestedAudience":{"audienceType":"A","reach":3}}})",
       execute("get_lookalike_audience", parameters)},
      // An empty scope is no bytes, left out.
      {R"({"calculateOverlapBasic":{"dataRoomIdHex":"01","scopeIdHex":""}})",
       wrap("5a", "0a0101" "12" + varint_hex(13) + hex_of("overlap_basic"))},
      // Hexadecimal faults, in the kind's decoding order; the member is not named.
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"abc"}})", "Odd number of digits"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"zz"}})", "Invalid character 'z' at position 0"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"0g"}})", "Invalid character 'g' at position 1"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"z"}})", "Odd number of digits"},
      {R"({"publishSegmentsDataset":{"dataRoomIdHex":"zz","datasetHashHex":"0x","encryptionKeyHex":"","scopeIdHex":""}})",
       "Invalid character 'x' at position 1"},
      {R"({"calculateOverlapBasic":{"dataRoomIdHex":"x1","scopeIdHex":"y"}})", "Invalid character 'x' at position 0"},
      {R"({"getLookalikeAudience":["","0",["a",1]]})", "Odd number of digits"},
  };
  for (const auto& row : rows) EXPECT_EQ(compiled(row.request), row.expected) << row.request;
}

TEST(LookalikeMediaRequestCompiler, ExecuteComputeSendsTheRequestedAudience) {
  auto request = LookalikeMediaRequest::from_json(R"({"getLookalikeAudience":["01","02",["t",1e39]]})");
  ASSERT_TRUE(request.has_value());
  // Works on the parsed request and needs no identity; that is only joined in by the serialized
  // form.
  auto translated = compiler::compile_lookalike_media_request(*request);
  ASSERT_TRUE(translated.has_value());
  // std::get throws if the translation gave another kind, so reaching the checks already proves
  // that an execute request was made.
  const auto& execute = std::get<proto::ExecuteComputeRequest>(*translated);
  EXPECT_EQ(execute.compute_node_ids, std::vector<std::string>{"get_lookalike_audience"});
  EXPECT_FALSE(execute.spare_flag);
  EXPECT_TRUE(execute.spare_pairs.empty());
  // The overflowing 1e39 reaches the driver as null: it is neither refused nor replaced by a
  // largest value.
  EXPECT_EQ(execute.parameters, (std::map<std::string, std::string>{
                                    {"requested_audience.json", R"({"audienceType":"t","reach":null})"}}));
}

TEST(LookalikeMediaRequestCompiler, PublishDataRoomCompilesTheRoomFirst) {
  // The room is placed as nested JSON, not as a quoted string, which the reader would refuse. The
  // empty identity passed along in each call would itself fail to decode, so getting the room's
  // message proves the order.
  const auto publish = [](const std::string& room) {
    return R"({"publishDataRoom":{"dataRoom":)" + room + R"(,"showOrganizationLogo":true,"requirePassword":false}})";
  };
  // The room's compiler fails before the identity is looked at.
  EXPECT_EQ(compiled(publish(v3_room("null")), ""),
            "Encountered an unknown compute version that is not known to this version of the compiler");
  const std::string v1_room =
      versioned("v1", room_record({{"pythonEnclaveSpecification", kDriver}, {"advertiserEmails", "[]"}}));
  EXPECT_EQ(compiled(publish(v1_room), ""),
            "User adv@x is set as the main advertiser, however is not listed in the advertiser list []");
  // Takes compute version v2 inside a v3 room; the routing test for rooms uses v1 and v3.
  EXPECT_EQ(compiled(publish(v3_room(versioned(
                "v2", compute_payload({{"pythonEnclaveSpecification", kDriver}, {"publisherEmails", "[]"}})))),
                     ""),
            "User pub@x is set as the main publisher, however is not listed in the publisher list []");
}

TEST(LookalikeMediaRequestCompiler, MetadataOfAPublishedRoom) {
  struct Row {
    bool logo;
    bool password;
    std::string metadata_hex;
  };
  // The first byte is the length. Key 10 is the logo, 18 the password and 20 the kind, which is
  // written as 3. A false flag leaves no bytes, so two flags add four bytes: 02 becomes 06.
  const Row rows[] = {{false, false, "022003"}, {true, false, "0410012003"}, {true, true, "06100118012003"}};
  for (const auto& row : rows) {
    // Calls the shared builder directly with an empty room, so the metadata can be checked without
    // a room that compiles.
    auto request = media_common::request::create_data_room_request(proto::DataRoom{}, "{}", row.logo, row.password,
                                                                    kLookalikeMediaDataRoomKind);
    EXPECT_EQ(hex_of(*std::get<proto::CreateDataRoomRequest>(request).data_room_metadata), row.metadata_hex);
  }
}

TEST(LookalikeMediaRequestCompiler, IdentityIsDecodedLastAndReEncoded) {
  const std::string request = R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}})";
  // Without a single byte there is not even a length prefix to read.
  EXPECT_EQ(compiled(request, ""), "failed to decode Protobuf message: invalid varint");
  // Announces five bytes while only one follows.
  EXPECT_EQ(compiled(request, std::string("\x05\x0a", 2)), "failed to decode Protobuf message: buffer underflow");
  // The length 0 ends the identity at once, and the two bytes after it are ignored; the result is
  // the same as with kEmptyAuth.
  EXPECT_EQ(compiled(request, std::string("\x00\xff\xff", 3)), "070a001a030a0101");
  // 06 is the length, 0a020a00 the pki part with its empty certificate, and 7801 the unknown
  // field. The size 7 is given because of the zero byte inside.
  const std::string pki_and_unknown("\x06\x0a\x02\x0a\x00\x78\x01", 7);  // pki {cert ""}, field 15 = 1
  // The identity is parsed and written anew, not copied: field 15 is gone, and four bytes of
  // identity plus five of request give the length 09.
  EXPECT_EQ(compiled(request, pki_and_unknown), "090a020a001a030a0101");
  // With both the request and the identity at fault, the request is reported.
  EXPECT_EQ(compiled(R"({"nope":{}})", ""), "unknown variant `nope`, expected " + kAllTags + " at line 1 column 7");
}

TEST(LookalikeMediaResponseReader, ResultsAndChecks) {
  // The identifiers are no hexadecimal, yet results are expected below: reading an answer uses the
  // request's kind and does not decode its ids.
  const std::string basic = R"({"calculateOverlapBasic":{"dataRoomIdHex":"zz","scopeIdHex":"zz"}})";
  const std::string advertiser = R"({"publishAdvertiserDataset":["","","",""]})";
  const std::string published = R"({"retrievePublishedDatasets":{"dataRoomIdHex":"01"}})";
  // This room has a null compute and would be refused if compiled. The row that expects "dead"
  // thus shows that the room in the request is read but not compiled when an answer is handled.
  const std::string publish_room = R"({"publishDataRoom":{"dataRoom":)" + v3_room("null") +
                                   R"(,"showOrganizationLogo":true,"requirePassword":true}})";

  // Fed with awkward entries: "segments" occurs twice and the later hash 02 wins, "Matching"
  // differs in case and is ignored, and the activated audiences have no place in the result. An
  // empty hash is written as "", while a data set that is not listed becomes null.
  proto::RetrievePublishedDatasetsResponse datasets;
  auto add = [&](std::string leaf, std::string hash) {
    proto::PublishedDataset d;
    d.leaf_id = std::move(leaf);
    d.dataset_hash = std::move(hash);
    datasets.published_datasets.push_back(d);
  };
  add("segments", "\x01");
  add("activated_audiences.json", "\x09");
  add("matching", "\x0a\x0b");
  add("Matching", "\x0c");
  add("audiences", "");
  add("segments", "\x02");
  // Both parts are set, and the expected error joins them as "M, compute_node_id: N".
  proto::DataRoomValidationError refused;
  refused.message = "M";
  refused.compute_node_id = "N";
  proto::CreateDataRoomResponse created;
  created.create_data_room_response = std::string("\xde\xad");
  // The answer carries only the job id; the node name in the results has to come from the request.
  const auto job = [](std::string id) {
    return response_bytes(answer<proto::GcgResponse::ExecuteCompute>(proto::ExecuteComputeResponse{std::move(id)}));
  };

  struct Row {
    std::string request;
    std::string response;
    std::string expected;
  };
  // The short literals are whole answers. 02 42 00 is two bytes long, key 42 with an empty
  // message, and is accepted for publishing a data set, while an unpublish answer to the same
  // request is refused. A lone 00 is a valid message with no answer in it; no bytes at all is a
  // decoding error. A failure sent by the driver takes precedence over the expected kind and
  // yields its own text.
  const Row rows[] = {
      {basic, job("\x01\xab"), R"({"calculateOverlapBasic":{"computeNodeName":"overlap_basic","jobIdHex":"01ab"}})"},
      {R"({"getLookalikeAudience":["","",["a",1]]})", job(""),
       R"({"getLookalikeAudience":{"computeNodeName":"get_lookalike_audience","jobIdHex":""}})"},
      {R"({"calculateOverlapInsights":["",""]})", job("\x01"),
       R"({"calculateOverlapInsights":{"computeNodeName":"consentless_overlap_insights","jobIdHex":"01"}})"},
      {R"({"calculateModelledAudienceInsightsView":["",""]})", job("\x01"),
       R"({"calculateModelledAudienceInsightsView":{"computeNodeName":"modelled_audience_insights_view","jobIdHex":"01"}})"},
      {R"({"viewPublishedActivatedAudiences":["",""]})", job("\x01"),
       R"({"viewPublishedActivatedAudiences":{"computeNodeName":"view_published_activated_audiences","jobIdHex":"01"}})"},
      {advertiser, std::string("\x02\x42\x00", 3), R"({"publishAdvertiserDataset":{}})"},
      {advertiser, response_bytes(answer<proto::GcgResponse::UnpublishDataset>(proto::EmptyResponse{})),
       "ERROR Unexpected GcgResponse, cannot decompile as MediaResponse"},
      {R"({"unpublishSegmentsDataset":["01"]})",
       response_bytes(answer<proto::GcgResponse::UnpublishDataset>(proto::EmptyResponse{})),
       R"({"unpublishSegmentsDataset":{}})"},
      {basic, response_bytes(answer<proto::GcgResponse::Failure>(std::string("boom"))), "ERROR boom"},
      {basic, std::string("\x00", 1), "ERROR gcg_response not set"},
      {basic, "", "ERROR failed to decode Protobuf message: invalid varint"},
      {published, response_bytes(answer<proto::GcgResponse::RetrievePublishedDatasets>(datasets)),
       R"({"retrievePublishedDatasets":{"advertiserDatasetHashHex":"","publisherDatasetHashHex":"0a0b",)"
       R"("demographicsDatasetHashHex":null,"segmentsDatasetHashHex":"02","embeddingsDatasetHashHex":null}})"},
      {publish_room, response_bytes(answer<proto::GcgResponse::CreateDataRoom>(created)),
       R"({"publishDataRoom":{"dataRoomId":"dead"}})"},
      {publish_room, std::string("\x02\x12\x00", 3), "ERROR create_data_room_response not set"},
      {publish_room,
       response_bytes(answer<proto::GcgResponse::CreateDataRoom>(
           proto::CreateDataRoomResponse{proto::CreateDataRoomResponse::Response{refused}})),
       "ERROR M, compute_node_id: N"},
      // The request is read before the answer.
      {R"({"calculateOverlapBasic":{}})", "", "ERROR missing field `dataRoomIdHex` at line 1 column 27"},
  };
  for (const auto& row : rows) {
    // Prints the answer as hex, since it may hold bytes that cannot be shown as text.
    EXPECT_EQ(decompiled(row.request, row.response), row.expected) << row.request << " / " << hex_of(row.response);
  }
}

TEST(LookalikeMediaResponseReader, RetrievedRoomChecks) {
  // The id is never decoded on this path, so it may be any string.
  const std::string retrieve = R"({"retrieveDataRoom":{"dataRoomIdHex":"not hex"}})";
  const auto answer_with = [&](const proto::RetrieveDataRoomResponse& retrieved) {
    return decompiled(retrieve, response_bytes(answer<proto::GcgResponse::RetrieveDataRoom>(retrieved)));
  };
  // One response is filled in step by step, so each check must pass before the next fault can
  // show. The order of the assignments below is therefore part of the test.
  proto::RetrieveDataRoomResponse retrieved;
  EXPECT_EQ(answer_with(retrieved), "ERROR data_room not set");
  retrieved.data_room = proto::DataRoom{};
  EXPECT_EQ(answer_with(retrieved), "ERROR High-level representation not set in DCR, cannot interpret as Media DCR");
  // A version name alone is valid JSON but carries no room.
  retrieved.high_level_representation = R"("v3")";
  EXPECT_EQ(answer_with(retrieved), "ERROR invalid type: unit variant, expected newtype variant");
  // The stored text must be used up entirely. The space follows the room at size + 1, so the x
  // stands at size + 2.
  retrieved.high_level_representation = v3_room("null") + " x";
  EXPECT_EQ(answer_with(retrieved), "ERROR trailing characters at line 1 column " +
                                        std::to_string(v3_room("null").size() + 2));
  // The stored room is recompiled; a compute of no version fails so.
  retrieved.high_level_representation = "\n" + v3_room("null");
  // The leading newline is skipped as whitespace, so the failure comes from compiling the room and
  // not from reading it.
  EXPECT_EQ(answer_with(retrieved),
            "ERROR Encountered an unknown compute version that is not known to this version of the compiler");
  // adv@x is already the main advertiser and in the advertiser list; naming it as an agency gives
  // one user two roles. The room's message comes through unchanged.
  retrieved.high_level_representation =
      v3_room(versioned("v1", compute_payload({{"pythonEnclaveSpecification", kDriver}, {"agencyEmails", R"(["adv@x"])"}})));
  EXPECT_EQ(answer_with(retrieved), "ERROR User adv@x cannot have multiple roles");
}

}  // namespace
}  // namespace lookalike_media_request_test
}  // namespace tamric::lookalike_media
