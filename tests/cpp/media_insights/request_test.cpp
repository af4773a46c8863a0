// Media insights requests: the reader, the driver requests they compile to
// and the results read back from the driver's answers.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "codec/hex.h"
#include "media_insights/data_room/operations.h"
#include "media_insights/data_room/request.h"
#include "media_insights/fixtures.h"
#include "proto/gcg_request.h"
#include "proto/gcg_response.h"

namespace tamric::media_insights {
namespace media_insights_request_test {
namespace {

using namespace test;

// On success the text holds the index of the variant's alternative, so a row such as "OK 10"
// checks which kind was chosen but not the members that were read.
std::string read_outcome(std::string_view text) {
  auto r = MediaInsightsRequest::from_json(text);
  return r.has_value() ? "OK " + std::to_string(r->value.index()) : r.error().display();
}

// A single 00 byte is a length prefix of zero, that is, an identity message without fields. The
// explicit size 1 is needed because a string built from the bare literal would stop at the zero
// byte and be empty.
const std::string kEmptyAuth("\x00", 1);

// The compiled request as hex, or the error.
std::string compiled(const std::string& text, std::string_view auth = kEmptyAuth) {
  // The success and error texts share one return value, so a table row can expect either. An
  // unexpected error appears in the mismatch in readable form.
  auto r = data_room::compile_media_insights_request_serialized(text, auth);
  return r.has_value() ? codec::hex_encode(*r) : r.error().message;
}

std::string hex_of(std::string_view text) { return codec::hex_encode(text); }

// A length as its varint bytes, in hex.
std::string varint_hex(std::size_t n) {
  std::string bytes;
  // Seven bits go out at a time, lowest first, with the high bit set while more follow. For 300
  // the loop emits ac (the low bits 2c with 80 added) and leaves 2, which gives ac02. Values below
  // 128 skip the loop and take one byte, and 0 gives 00.
  for (; n >= 0x80; n >>= 7) bytes += static_cast<char>((n & 0x7f) | 0x80);
  bytes += static_cast<char>(n);
  return hex_of(bytes);
}

// --- reading ---------------------------------------------------------------------------

TEST(MediaInsightsRequestReader, Cases) {
  struct Row {
    std::string input;
    std::string expected;
  };
  // The names stand in the order of the variant's alternatives, counted from 0: retrieveDataRoom
  // is 1, computeInsights 10 and computeOverlapStatistics 17, as the OK rows expect. A new kind
  // has to be added here in its place, and one put in the middle shifts the later indexes.
  const std::string all_tags =
      "one of `publishDataRoom`, `retrieveDataRoom`, `publishAdvertiserDataset`, `publishPublisherUsersDataset`, "
      "`unpublishPublisherUsersDataset`, `unpublishAdvertiserDataset`, `unpublishDemographicsDataset`, "
      "`unpublishEmbeddingsDataset`, `unpublishSegmentsDataset`, `retrievePublishedDatasets`, `computeInsights`, "
      "`publishDemographicsDataset`, `publishSegmentsDataset`, `publishEmbeddingsDataset`, "
      "`publishActivatedAudiencesConfig`, `unpublishActivatedAudiencesConfig`, `computeAvailableAudiences`, "
      "`computeOverlapStatistics`, `getAudienceUserList`, `getAudienceUserListForAdvertiser`, "
      "`getAudiencesForPublisher`, `getAudiencesForAdvertiser`, `ingestAudiencesReport`, "
      "`retrieveModelQualityReport`";
  // Reading checks the shape and leaves the hex alone, so "zz" is accepted. A payload may be an
  // object or an array in member order. With too few elements the error points at the closing
  // bracket, with too many at the first surplus one. Unknown members are skipped, but their value
  // must still be well-formed. The columns 713 and 684 include the fixture room, which takes 657
  // characters: 31 + 657 + 25 and 20 + 657 + 7. Changing that fixture's length moves both.
  const Row rows[] = {
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"zz"}})", "OK 1"},
      {R"( { "computeInsights" : { "scopeIdHex" : "02" , "dataRoomIdHex" : "01" } } )", "OK 10"},
      {R"({"computeOverlapStatistics":["01","02"]})", "OK 17"},
      {R"({"RetrieveDataRoom":{"dataRoomIdHex":"01"}})",
       "unknown variant `RetrieveDataRoom`, expected " + all_tags + " at line 1 column 19"},
      {R"("retrieveDataRoom")", "invalid type: unit variant, expected struct variant"},
      {R"("nothing")", "unknown variant `nothing`, expected " + all_tags + " at line 1 column 9"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"01"},"computeInsights":{}})", "expected value at line 1 column 43"},
      {R"({})", "expected value at line 1 column 2"},
      {"[]", "expected value at line 1 column 1"},
      {"null", "expected value at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}} x)", "trailing characters at line 1 column 45"},
      {R"({"publishSegmentsDataset":["01","02"]})",
       "invalid length 2, expected struct variant MediaInsightsRequest::PublishSegmentsDataset with 4 elements at "
       "line 1 column 37"},
      {R"({"retrieveDataRoom":["01","02"]})", "trailing characters at line 1 column 27"},
      {R"({"getAudienceUserList":{}})", "missing field `dataRoomIdHex` at line 1 column 25"},
      {R"({"getAudienceUserList":{"dataRoomIdHex":"01","requestedAudience":["a","b"]}})",
       "missing field `scopeIdHex` at line 1 column 75"},
      {R"({"retrieveDataRoom":{"x":{"y":[1,{}]},"dataRoomIdHex":"01"}})", "OK 1"},
      {R"({"retrieveDataRoom":{"x":[1,],"dataRoomIdHex":"01"}})", "expected value at line 1 column 29"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"01","dataRoomIdHex":"01"}})",
       "duplicate field `dataRoomIdHex` at line 1 column 57"},
      {R"({"computeInsights":{"dataRoomIdHex":"01","scopeIdHex":2}})",
       "invalid type: integer `2`, expected a string at line 1 column 55"},
      {R"({"computeInsights":null})",
       "invalid type: null, expected struct variant MediaInsightsRequest::ComputeInsights at line 1 column 23"},
      {R"({"retrieveDataRoom":"ab"})",
       "invalid type: string \"ab\", expected struct variant MediaInsightsRequest::RetrieveDataRoom at line 1 "
       "column 24"},
      {R"({"retrieveDataRoom":[]})",
       "invalid length 0, expected struct variant MediaInsightsRequest::RetrieveDataRoom with 1 element at line 1 "
       "column 22"},
      {R"({"publishDataRoom":{"dataRoom":{"v0":{}},"requirePassword":false}})",
       "missing field `features` at line 1 column 39"},
      {R"({"publishDataRoom":{"dataRoom":"{}","showOrganizationLogo":false,"requirePassword":false}})",
       "unknown variant `{}`, expected `v0` at line 1 column 35"},
      {R"({"publishDataRoom":{"dataRoom":)" + room(compute_payload()) + R"(,"requirePassword":false}})",
       "missing field `showOrganizationLogo` at line 1 column 713"},
      {R"({"publishDataRoom":[)" + room(compute_payload()) + R"(,"true",false]})",
       "invalid type: string \"true\", expected a boolean at line 1 column 684"},
      // The requested audience.
      {R"({"getAudienceUserList":["01","02",{"audienceType":"a","activation_type":"b"}]})",
       "missing field `audience_type` at line 1 column 76"},
      {R"({"getAudienceUserList":["01","02",["a","b",1,2]]})", "trailing characters at line 1 column 46"},
      {R"({"getAudienceUserList":["01","02",["a"]]})",
       "invalid length 1, expected struct RequestedAudiencePayload with 3 elements at line 1 column 39"},
      {R"({"getAudienceUserList":["01","02",{"audience_type":"a","activation_type":"b","reach":"22"}]})",
       "invalid type: string \"22\", expected f32 at line 1 column 89"},
      {R"({"getAudienceUserList":["01","02",{"reach":null,"reach":5}]})",
       "duplicate field `reach` at line 1 column 55"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the input is printed because the row
  // has no other name.
  for (const auto& row : rows) EXPECT_EQ(read_outcome(row.input), row.expected) << row.input;
}

TEST(MediaInsightsRequestReader, RequestedAudienceIsWrittenWithReachAlways) {
  struct Row {
    std::string audience;
    std::string written;
  };
  // An absent reach and a null one are both written as null, and the array form may leave the
  // third element out. Numbers come back as floats, so 22 becomes 22.0 and -0 keeps its sign. 1e39
  // is beyond the range of a 32-bit float, whose largest value is about 3.4e38, and is written as
  // null without a reading error.
  const Row rows[] = {
      {R"({"audience_type":"A","activation_type":"B"})", R"({"audience_type":"A","activation_type":"B","reach":null})"},
      {R"({"audience_type":"A","activation_type":"B","reach":null})",
       R"({"audience_type":"A","activation_type":"B","reach":null})"},
      {R"(["A","B"])", R"({"audience_type":"A","activation_type":"B","reach":null})"},
      {R"(["A","B",22])", R"({"audience_type":"A","activation_type":"B","reach":22.0})"},
      {R"(["A","B",0.5])", R"({"audience_type":"A","activation_type":"B","reach":0.5})"},
      {R"(["A","B",-0])", R"({"audience_type":"A","activation_type":"B","reach":-0.0})"},
      {R"(["A","B",1e39])", R"({"audience_type":"A","activation_type":"B","reach":null})"},
      {R"(["A\"","B",1])", R"({"audience_type":"A\"","activation_type":"B","reach":1.0})"},
  };
  for (const auto& row : rows) {
    auto r = MediaInsightsRequest::from_json(R"({"getAudienceUserList":["01","02",)" + row.audience + "]}");
    // The streamed text is evaluated just when the assertion fails, so error() is not called on a
    // result that holds a value.
    ASSERT_TRUE(r.has_value()) << row.audience << ": " << r.error().display();
    // 18 is the position of getAudienceUserList in the variant, the same counting as in the list
    // of tags above. It has to follow if the alternatives are reordered.
    EXPECT_EQ(std::get<18>(r->value).requested_audience.to_json(), row.written) << row.audience;
  }
}

// --- compiling -------------------------------------------------------------------------

TEST(MediaInsightsRequestCompiler, DriverRequestsByKind) {
  struct Row {
    std::string request;
    std::string expected;  // the length-delimited GcgRequest in hex, with the empty identity 0a 00
  };
  // The four values differ, so a member that ends up in the wrong protobuf field changes the
  // expected bytes.
  const std::string set4 = R"({"dataRoomIdHex":"01","datasetHashHex":"02","encryptionKeyHex":"03","scopeIdHex":"04"})";
  const std::string set2 = R"({"dataRoomIdHex":"ab","scopeIdHex":"cd"})";
  // These bytes open the body: 0a0102 is field 1 with the hash 02, 120101 is field 2 with the room
  // id 01, and 1a is the key of field 3, whose length and leaf name are added by the publish
  // lambda.
  const std::string publish_tail = "0a010212010" "11a";  // hash, room id, leaf key
  // 220103 is field 4 with the encryption key 03, and 2a0104 is field 5 with the scope 04.
  const std::string key_scope = "220103" "2a0104";
  // Builds the bytes from the inside out, since every length must be known before it is written.
  // The body holds the room id ab in field 1, the node name in field 2 and the scope cd in field
  // 4; parameters, if given, follow as field 5. Field 3 is absent. Lengths are halved because two
  // hex digits make one byte.
  auto execute = [](const std::string& node, const std::string& parameters = "") {
    std::string body = "0a01ab12" + varint_hex(node.size()) + hex_of(node) +
                       "2201cd" + parameters;
    // 0a00 is the empty identity. The key 5a is field 11 with a length-delimited value: 11 * 8 + 2
    // = 90 = 5a. The outermost length in front of it covers both parts.
    std::string gcg = "0a00" "5a" + varint_hex(body.size() / 2) + body;
    return varint_hex(gcg.size() / 2) + gcg;
  };
  // Same layering as execute, but the request sits in field 8 (8 * 8 + 2 = 66 = 42 in hex). The
  // leaf name is what distinguishes the dataset kinds from one another.
  auto publish = [&](const std::string& leaf) {
    std::string body = publish_tail + varint_hex(leaf.size()) + hex_of(leaf) + key_scope;
    std::string gcg = "0a00" "42" + varint_hex(body.size() / 2) + body;
    return varint_hex(gcg.size() / 2) + gcg;
  };
  // Field 10 (10 * 8 + 2 = 82 = 52 in hex) holds just the room id 01 and the leaf name, so no
  // hash, key or scope is sent.
  auto unpublish = [](const std::string& leaf) {
    std::string body = "0a0101" "12" + varint_hex(leaf.size()) + hex_of(leaf);
    std::string gcg = "0a00" "52" + varint_hex(body.size() / 2) + body;
    return varint_hex(gcg.size() / 2) + gcg;
  };
  // The parameter is the audience as written by the library and not the request's text: the
  // request below says 22, the parameter 22.0.
  const std::string parameter = R"({"audience_type":"A","activation_type":"B","reach":22.0})";
  // A protobuf map entry is a small message with the key in field 1 and the value in field 2. The
  // 17 is hexadecimal for 23, the length of "requested_audience.json".
  const std::string entry = "0a17" + hex_of("requested_audience.json") + "12" +
                            varint_hex(parameter.size()) + hex_of(parameter);
  const std::string parameters = "2a" + varint_hex(entry.size() / 2) + entry;
  // The closing braces end the audience, the request's payload and the whole request, so the rows
  // using this text add none of their own.
  const std::string audience = R"(,"requestedAudience":{"audience_type":"A","activation_type":"B","reach":22}}})";

  // In 080a001a040a020aff, 08 counts the bytes that follow, 0a00 is the identity and 1a04 opens
  // field 3 with 4 bytes, which hold the id 0aff in field 1. An empty id is left out, giving 1a00.
  // The faulty rows fix the decoding order: for publishing, the hash comes before the room id and
  // the key before the scope; for computing, the room id comes before the scope. An odd length is
  // reported ahead of a bad character, as "z" shows.
  const Row rows[] = {
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"0aFF"}})", "080a001a040a020aff"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":""}})", "040a001a00"},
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
      {R"({"computeInsights":)" + set2 + "}", execute("compute_insights")},
      {R"({"computeAvailableAudiences":)" + set2 + "}", execute("compute_available_audiences")},
      {R"({"computeOverlapStatistics":)" + set2 + "}", execute("compute_overlap_statistics")},
      {R"({"getAudiencesForPublisher":)" + set2 + "}", execute("get_audiences_for_publisher")},
      {R"({"getAudiencesForAdvertiser":)" + set2 + "}", execute("get_audiences_for_advertiser")},
      {R"({"ingestAudiencesReport":)" + set2 + "}", execute("ingest_audiences_report")},
      {R"({"retrieveModelQualityReport":)" + set2 + "}", execute("retrieve_model_quality_report")},
      {R"({"getAudienceUserList":{"dataRoomIdHex":"ab","scopeIdHex":"cd")" + audience,
       execute("get_audience_user_list", parameters)},
      {R"({"getAudienceUserListForAdvertiser":{"dataRoomIdHex":"ab","scopeIdHex":"cd")" + audience,
       execute("get_audience_user_list_for_advertiser", parameters)},
      // Hexadecimal faults, in the kind's decoding order.
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"abc"}})", "Odd number of digits"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"0g"}})", "Invalid character 'g' at position 1"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"z"}})", "Odd number of digits"},
      {R"({"publishSegmentsDataset":{"dataRoomIdHex":"zz","datasetHashHex":"0x","encryptionKeyHex":"","scopeIdHex":""}})",
       "Invalid character 'x' at position 1"},
      {R"({"publishSegmentsDataset":{"dataRoomIdHex":"01","datasetHashHex":"","encryptionKeyHex":"q1","scopeIdHex":"z"}})",
       "Invalid character 'q' at position 0"},
      {R"({"computeInsights":{"dataRoomIdHex":"x1","scopeIdHex":"y"}})", "Invalid character 'x' at position 0"},
      {R"({"computeInsights":{"dataRoomIdHex":"","scopeIdHex":"y"}})", "Odd number of digits"},
      {R"({"getAudienceUserList":["","0",["a","b"]]})", "Odd number of digits"},
  };
  for (const auto& row : rows) EXPECT_EQ(compiled(row.request), row.expected) << row.request;
}

TEST(MediaInsightsRequestCompiler, ExecuteComputeLeavesFlagAndSecondMapEmpty) {
  auto request = MediaInsightsRequest::from_json(
      R"({"getAudienceUserListForAdvertiser":["01","02",["t","a",3]]})");
  ASSERT_TRUE(request.has_value());
  auto translated = data_room::compile_media_insights_request(*request);
  ASSERT_TRUE(translated.has_value());
  // std::get throws if the request was translated to another kind, so the checks below can rely on
  // the type.
  const auto& execute = std::get<proto::ExecuteComputeRequest>(*translated);
  // Exactly one node is asked for, and its name is the snake_case form of the request's tag.
  EXPECT_EQ(execute.compute_node_ids, std::vector<std::string>{"get_audience_user_list_for_advertiser"});
  EXPECT_FALSE(execute.spare_flag);
  EXPECT_TRUE(execute.spare_pairs.empty());
  // The map must hold this single entry. The 3 of the request arrives as 3.0, as in the written
  // form of the audience.
  EXPECT_EQ(execute.parameters,
            (std::map<std::string, std::string>{
                {"requested_audience.json", R"({"audience_type":"t","activation_type":"a","reach":3.0})"}}));
}

TEST(MediaInsightsRequestCompiler, IdentityIsDecodedLastAndReEncoded) {
  const std::string request = R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}})";
  // Empty identity bytes: the decoder's message.
  EXPECT_EQ(compiled(request, ""), "failed to decode Protobuf message: invalid varint");
  // Bytes after the identity are ignored; unknown fields are dropped.
  EXPECT_EQ(compiled(request, std::string("\x00\xff\xff", 3)), "070a001a030a0101");
  // 06 is the length, 0a02 opens field 1 with two bytes, and 0a00 inside it is an empty field 1.
  // 7801 is field 15 as a varint. The size 7 is given because the literal contains a zero byte.
  const std::string pki_and_unknown("\x06\x0a\x02\x0a\x00\x78\x01", 7);  // pki {cert ""}, field 15 = 1
  // The output keeps 0a020a00 and lacks 7801, so the identity is decoded and encoded again and its
  // bytes are not copied. The total drops to 9 bytes: 4 for the identity and 5 for the request.
  EXPECT_EQ(compiled(request, pki_and_unknown), "090a020a001a030a0101");
  // A request that fails is reported whatever the identity holds.
  EXPECT_EQ(compiled(R"({"retrieveDataRoom":{"dataRoomIdHex":"0"}})", ""), "Odd number of digits");
  // Reading the JSON also comes before the identity, so its error is the one reported although the
  // identity is empty.
  EXPECT_EQ(compiled(R"({"retrieveDataRoom":{}})", ""), "missing field `dataRoomIdHex` at line 1 column 22");
}

TEST(MediaInsightsRequestCompiler, PublishDataRoomCarriesTheCompiledRoom) {
  const std::string unknown = R"({"publishDataRoom":{"dataRoom":)" + room("null") +
                              R"(,"showOrganizationLogo":true,"requirePassword":true}})";
  // The identity is empty here too, yet the message is about the room: compiling the room precedes
  // decoding the identity.
  EXPECT_EQ(compiled(unknown, ""), "Unknown media insights computation definition");

  // Both enclave specifications with an empty attestation (the byte 00).
  std::string payload = compute_payload();
  // Both texts are base64 for one byte, 01 and 00. As a length prefix 01 would announce a byte
  // that does not follow, whereas 00 is a complete empty message.
  payload.replace(payload.find("AQ=="), 4, "AA==");
  const std::string room_text = room(versioned("v0", payload));
  auto stored = MediaInsightsDcr::from_json(room_text);
  ASSERT_TRUE(stored.has_value());
  // The room compiled on its own is the reference for the one inside the request, so the test
  // covers the wrapping and not the content of the compiled room.
  auto expected_room = data_room::compile_dcr(*stored);
  ASSERT_TRUE(expected_room.has_value()) << expected_room.error().message;

  struct Row {
    std::string flags;
    std::string metadata_hex;
  };
  // The metadata is itself length-delimited. 02 2004 holds just field 4 with the value 4, because
  // flags that are false are not written. 06 1001 1801 2004 adds fields 2 and 3 with the value 1.
  // The second row names the flags in reverse order, which must make no difference.
  const Row rows[] = {
      {R"("showOrganizationLogo":false,"requirePassword":false)", "022004"},
      {R"("requirePassword":true,"showOrganizationLogo":true)", "06100118012004"},
  };
  for (const auto& row : rows) {
    auto bytes = data_room::compile_media_insights_request_serialized(
        R"({"publishDataRoom":{"dataRoom":)" + room_text + "," + row.flags + "}}", kEmptyAuth);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    // The request is decoded again because its parts are easier to compare than one long hex text,
    // and the metadata bytes can then be checked by themselves.
    auto request = proto::decode_length_delimited<proto::GcgRequest>(*bytes);
    ASSERT_TRUE(request.has_value());
    const auto& create = std::get<proto::CreateDataRoomRequest>(*request->gcg_request);
    EXPECT_TRUE(*create.data_room == *expected_room);
    // The request carries the room as to_json writes it after reading, which the reader of a
    // retrieved room later parses and compiles again.
    EXPECT_EQ(*create.high_level_representation, stored->to_json());
    EXPECT_EQ(codec::hex_encode(*create.data_room_metadata), row.metadata_hex);
  }
}

// --- reading the answers ------------------------------------------------------------------

std::string response_bytes(proto::GcgResponse::Response answer) {
  proto::GcgResponse response;
  response.gcg_response = std::move(answer);
  // The length prefix is part of the format the response reader expects, as the hand-written
  // answers in the rows below also show.
  return proto::encode_length_delimited(response);
}

template <std::size_t Case, typename T>
proto::GcgResponse::Response answer(T value) {
  // The alternative is chosen by index and not by type, because publishing and unpublishing are
  // both answered with an EmptyResponse and the type alone would be ambiguous. Case is given by
  // the caller and T is deduced.
  return proto::GcgResponse::Response{std::in_place_index<Case>, std::move(value)};
}

std::string decompiled(const std::string& request, std::string_view bytes) {
  // The request is needed along with the answer: it decides which kind of answer is acceptable and
  // under which tag the result is written.
  auto r = data_room::decompile_media_insights_response_serialized(request, bytes);
  // The prefix keeps an error with an empty message apart from an empty result.
  return r.has_value() ? *r : "ERROR " + r.error().message;
}

TEST(MediaInsightsResponseReader, ResultsAndChecks) {
  const std::string compute = R"({"computeInsights":{"computeNodeName":"compute_insights","jobIdHex":"01ab"}})";
  // The ids are not valid hex, which shows that reading an answer does not decode the ids of its
  // request.
  const std::string insights = R"({"computeInsights":{"dataRoomIdHex":"zz","scopeIdHex":"zz"}})";
  const std::string segments = R"({"publishSegmentsDataset":["","","",""]})";
  const std::string published = R"({"retrievePublishedDatasets":{"dataRoomIdHex":"01"}})";
  // The compute is null, which compiling would refuse. The rows using this request still get a
  // result, so the room is not compiled when the answer is read.
  const std::string publish_room = R"({"publishDataRoom":{"dataRoom":)" + room("null") +
                                   R"(,"showOrganizationLogo":true,"requirePassword":true}})";
  const std::string retrieve = R"({"retrieveDataRoom":{"dataRoomIdHex":"not hex"}})";

  proto::RetrievePublishedDatasetsResponse datasets;
  auto add = [&](std::string leaf, std::string hash) {
    proto::PublishedDataset d;
    d.leaf_id = std::move(leaf);
    d.dataset_hash = std::move(hash);
    datasets.published_datasets.push_back(d);
  };
  // "segments" is added twice with the hashes 01 and 02, and the later one must win. "Matching"
  // differs from a known leaf in case alone and has to be ignored. The activated audiences
  // configuration has no member in the result and does not appear there.
  add("segments", "\x01");
  add("activated_audiences.json", "\x09");
  add("matching", "\x0a\x0b");
  add("Matching", "\x0c");
  add("segments", "\x02");
  proto::DataRoomValidationError refused;
  refused.message = "M";
  refused.compute_node_id = "N";
  proto::CreateDataRoomResponse created;
  // The string alternative holds the raw bytes of the new room's id. The result shows them as hex,
  // 0a0b.
  created.create_data_room_response = std::string("\x0a\x0b");

  struct Row {
    std::string request;
    std::string response;
    std::string expected;
  };
  // An answer of another kind is refused even when its content has the same type, as with
  // UnpublishDataset for a publishing request. A failure answer yields its own text, even an empty
  // one. The single byte 00 is a valid message without a response, while the empty string has no
  // length prefix to read. In 02 12 00 the length is 2 and field 2 is present but empty, so the
  // kind is known and its content is missing.
  const Row rows[] = {
      {insights, response_bytes(answer<proto::GcgResponse::ExecuteCompute>(proto::ExecuteComputeResponse{"\x01\xab"})),
       compute},
      {R"({"getAudienceUserListForAdvertiser":["","",["a","b"]]})",
       response_bytes(answer<proto::GcgResponse::ExecuteCompute>(proto::ExecuteComputeResponse{""})),
       R"({"getAudienceUserListForAdvertiser":{"computeNodeName":"get_audience_user_list_for_advertiser","jobIdHex":""}})"},
      {segments, response_bytes(answer<proto::GcgResponse::PublishDataset>(proto::EmptyResponse{})),
       R"({"publishSegmentsDataset":{}})"},
      {segments, response_bytes(answer<proto::GcgResponse::UnpublishDataset>(proto::EmptyResponse{})),
       "ERROR Unexpected GcgResponse, cannot decompile as MediaResponse"},
      {R"({"unpublishActivatedAudiencesConfig":["01"]})",
       response_bytes(answer<proto::GcgResponse::UnpublishDataset>(proto::EmptyResponse{})),
       R"({"unpublishActivatedAudiencesConfig":{}})"},
      {retrieve, response_bytes(answer<proto::GcgResponse::Failure>(std::string("boom"))), "ERROR boom"},
      {insights, response_bytes(answer<proto::GcgResponse::Failure>(std::string(""))), "ERROR "},
      {insights, std::string("\x00", 1), "ERROR gcg_response not set"},
      {insights, "", "ERROR failed to decode Protobuf message: invalid varint"},
      {published, response_bytes(answer<proto::GcgResponse::RetrievePublishedDatasets>(proto::RetrievePublishedDatasetsResponse{})),
       R"({"retrievePublishedDatasets":{"advertiserDatasetHashHex":null,"publisherDatasetHashHex":null,)"
       R"("demographicsDatasetHashHex":null,"segmentsDatasetHashHex":null,"embeddingsDatasetHashHex":null}})"},
      {published, response_bytes(answer<proto::GcgResponse::RetrievePublishedDatasets>(datasets)),
       R"({"retrievePublishedDatasets":{"advertiserDatasetHashHex":null,"publisherDatasetHashHex":"0a0b",)"
       R"("demographicsDatasetHashHex":null,"segmentsDatasetHashHex":"02","embeddingsDatasetHashHex":null}})"},
      {publish_room, response_bytes(answer<proto::GcgResponse::CreateDataRoom>(created)),
       R"({"publishDataRoom":{"dataRoomId":"0a0b"}})"},
      {publish_room, std::string("\x02\x12\x00", 3), "ERROR create_data_room_response not set"},
      {publish_room,
       response_bytes(answer<proto::GcgResponse::CreateDataRoom>(
           proto::CreateDataRoomResponse{proto::CreateDataRoomResponse::Response{refused}})),
       "ERROR M, compute_node_id: N"},
      {publish_room, response_bytes(answer<proto::GcgResponse::ExecuteCompute>(proto::ExecuteComputeResponse{})),
       "ERROR Unexpected GcgResponse, cannot decompile as MediaResponse"},
      // The request is read before the answer.
      {R"({"computeInsights":{}})", "", "ERROR missing field `dataRoomIdHex` at line 1 column 21"},
  };
  for (const auto& row : rows) {
    // Both the request and the answer's bytes are printed, since several rows share a request and
    // differ in the answer.
    EXPECT_EQ(decompiled(row.request, row.response), row.expected) << row.request << " / " << hex_of(row.response);
  }
}

TEST(MediaInsightsResponseReader, RetrievedRoomChecks) {
  const std::string retrieve = R"({"retrieveDataRoom":{"dataRoomIdHex":"not hex"}})";
  // The message is filled in step by step, and each check below is reached just because the one
  // before it has been satisfied. The order of these blocks is the order of the reader's checks.
  proto::RetrieveDataRoomResponse retrieved;
  EXPECT_EQ(decompiled(retrieve, response_bytes(answer<proto::GcgResponse::RetrieveDataRoom>(retrieved))),
            "ERROR data_room not set");
  // An empty room is enough to pass the first check, because its content is not compared until the
  // other representation has been read and compiled.
  retrieved.data_room = proto::DataRoom{};
  EXPECT_EQ(decompiled(retrieve, response_bytes(answer<proto::GcgResponse::RetrieveDataRoom>(retrieved))),
            "ERROR High-level representation not set in DCR, cannot interpret as Media DCR");
  // An empty representation counts as set. It passes the presence check and then fails as JSON.
  retrieved.high_level_representation = "";
  EXPECT_EQ(decompiled(retrieve, response_bytes(answer<proto::GcgResponse::RetrieveDataRoom>(retrieved))),
            "ERROR EOF while parsing a value at line 1 column 0");
  // This text is readable, so the error now comes from compiling the room it describes.
  retrieved.high_level_representation = room("null");
  EXPECT_EQ(decompiled(retrieve, response_bytes(answer<proto::GcgResponse::RetrieveDataRoom>(retrieved))),
            "ERROR Unknown media insights computation definition");
  std::string payload = compute_payload();
  payload.replace(payload.find("AQ=="), 4, "AA==");
  const std::string v0_text = room(versioned("v0", payload));
  auto v0 = MediaInsightsDcr::from_json(v0_text);
  ASSERT_TRUE(v0.has_value());
  // The compiled room and the JSON now describe the same room, so compiling the JSON reproduces
  // data_room and the check can succeed.
  retrieved.data_room = *data_room::compile_dcr(*v0);
  // The line breaks around the JSON are accepted and do not reach the result, which is written
  // from the parsed room and not copied from this text.
  retrieved.high_level_representation = "\n" + v0_text + "\n";
  EXPECT_EQ(decompiled(retrieve, response_bytes(answer<proto::GcgResponse::RetrieveDataRoom>(retrieved))),
            R"({"retrieveDataRoom":{"dataRoom":)" + v0->to_json() + "}}");
  // A changed name is enough to make the stored room differ from the recompiled one, although the
  // JSON is untouched.
  retrieved.data_room->name = "Other";
  // The first 98 characters are the fixed part of the message up to the word "DataRoom". What
  // follows is a dump of the rooms, which the test leaves open.
  EXPECT_EQ(decompiled(retrieve, response_bytes(answer<proto::GcgResponse::RetrieveDataRoom>(retrieved)))
                .substr(0, 98),
            "ERROR The recompiled Media DCR representation did not reproduce, verification failed\nGot:\nDataRoom");
  // data_room still has the changed name, yet the JSON error is reported: reading comes before the
  // comparison. The space is at column size + 1 and the x at size + 2.
  retrieved.high_level_representation = room("null") + " x";
  EXPECT_EQ(decompiled(retrieve, response_bytes(answer<proto::GcgResponse::RetrieveDataRoom>(retrieved))),
            "ERROR trailing characters at line 1 column " + std::to_string(room("null").size() + 2));
}

}  // namespace
}  // namespace media_insights_request_test
}  // namespace tamric::media_insights
