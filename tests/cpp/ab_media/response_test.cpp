// AB media driver answers read back for the request that was sent: the
// case each kind expects, published datasets, a created room, and a
// retrieved room that must reproduce when compiled again.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ab_media/data_room/operations.h"
#include "ab_media/data_room/request.h"
#include "ab_media/request_samples.h"
#include "proto/gcg_response.h"
#include "proto/text_form.h"
#include "support/gcg_bytes.h"

namespace tamric::ab_media {
namespace ab_media_response_test {
namespace {

using namespace test;

TEST(AbMediaResponseReader, UnexpectedResponseNamesTheFamily) {
  // An unpublish answer to a publish request.
  auto r = data_room::decompile_ab_media_response_serialized(
      "{\"publishAudiencesJson\":" + kDataset + "}",
      test_support::response_bytes(test_support::answer<proto::GcgResponse::UnpublishDataset>(proto::EmptyResponse{})));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "Unexpected GcgResponse, cannot decompile as AbMediaResponse");
}

using test_support::answer;
using test_support::response_bytes;

// The prefix "ERROR " keeps a failure from being mistaken for a JSON result, since both come back
// as a string.
std::string decompiled(const std::string& request, std::string_view bytes) {
  auto r = data_room::decompile_ab_media_response_serialized(request, bytes);
  return r.has_value() ? *r : "ERROR " + r.error().message;
}

// This room can be read but does not compile. That is enough here, because an answer to a publish
// request needs only the request's kind, and CreatedRoom gets a result with it.
std::string publish_room_request() {
  return R"({"publishDataRoom":{"dataRoom":)" + room("null") + R"(,"showOrganizationLogo":true,"requirePassword":true}})";
}

// Gives each kind the same set of answers and accepts only the one that matches its driver case. A
// failure answer is handled before that match, so its text comes through for each kind.
TEST(AbMediaResponseReader, EveryKindExpectsItsOwnCase) {
  // Length 6, then field 1 with the four bytes of "boom". The literal is split because b is a hex
  // digit and would otherwise be taken into the escape before it.
  const std::string failure("\x06\x0a\x04" "boom", 7);
  const std::string published("\x02\x42\x00", 3);
  const std::string unpublished("\x02\x52\x00", 3);
  // Field 11 (5a) holds a compute answer whose field 1 is the job identifier, the bytes 01 ab.
  const std::string job("\x06\x5a\x04\x0a\x02\x01\xab", 7);
  const std::string unexpected = "ERROR Unexpected GcgResponse, cannot decompile as AbMediaResponse";
  EXPECT_EQ(decompiled(publish_room_request(), failure), "ERROR boom");
  for (const auto& row : kinds()) {
    const std::string request = sample_of(row);
    EXPECT_EQ(decompiled(request, failure), "ERROR boom") << request;
    EXPECT_EQ(decompiled(request, std::string("\x00", 1)), "ERROR gcg_response not set") << request;
    // Publish and unpublish answers carry no data, so the result is just the request's tag with an
    // empty object.
    const std::string empty_record = "{\"" + row.tag + "\":{}}";
    EXPECT_EQ(decompiled(request, published), row.driver == Case::Publish ? empty_record : unexpected) << request;
    EXPECT_EQ(decompiled(request, unpublished), row.driver == Case::Unpublish ? empty_record : unexpected)
        << request;
    // The bytes contain only the job identifier; the node name in the result is derived from the
    // request.
    EXPECT_EQ(decompiled(request, job),
              row.driver == Case::Execute
                  ? "{\"" + row.tag + R"(":{"computeNodeName":")" + row.target + R"(","jobIdHex":"01ab"}})"
                  : unexpected)
        << request;
  }
  // The room identifier "zz" would not compile, yet the answer is read: this path does not decode
  // the request's identifiers. An answer without a job gives an empty jobIdHex, not an error.
  EXPECT_EQ(decompiled(R"({"computeInsights":{"dataRoomIdHex":"zz","scopeIdHex":""}})",
                       response_bytes(answer<proto::GcgResponse::ExecuteCompute>(proto::ExecuteComputeResponse{}))),
            R"({"computeInsights":{"computeNodeName":"compute_insights","jobIdHex":""}})");
  EXPECT_EQ(decompiled(R"({"computeInsights":{"dataRoomIdHex":"01","scopeIdHex":"02"}})", ""),
            "ERROR failed to decode Protobuf message: invalid varint");
  // The request is read first, whatever the bytes.
  EXPECT_EQ(decompiled(R"({"computeInsights":{}})", ""), "ERROR missing field `dataRoomIdHex` at line 1 column 21");
}

TEST(AbMediaResponseReader, PublishedDatasets) {
  // Builds the answer in the order given, duplicates included, since order matters for the
  // repeated leaf below.
  auto listed = [](std::vector<std::pair<std::string, std::string>> datasets) {
    proto::RetrievePublishedDatasetsResponse response;
    for (auto& [leaf, hash] : datasets) {
      proto::PublishedDataset d;
      d.leaf_id = leaf;
      d.dataset_hash = hash;
      response.published_datasets.push_back(d);
    }
    return decompiled(R"({"retrievePublishedDatasets":{"dataRoomIdHex":"01"}})",
                      response_bytes(answer<proto::GcgResponse::RetrievePublishedDatasets>(response)));
  };
  // Arguments are JSON fragments pasted in as they are, so a hash has to bring its own quotes
  // while null goes without.
  auto result = [](const std::string& audiences, const std::string& matching, const std::string& demographics,
                   const std::string& segments, const std::string& embeddings) {
    return R"({"retrievePublishedDatasets":{"audiencesDatasetHashHex":)" + audiences +
           R"(,"matchingDatasetHashHex":)" + matching + R"(,"demographicsDatasetHashHex":)" + demographics +
           R"(,"segmentsDatasetHashHex":)" + segments + R"(,"embeddingsDatasetHashHex":)" + embeddings + "}}";
  };
  EXPECT_EQ(decompiled(R"({"retrievePublishedDatasets":{"dataRoomIdHex":"01"}})",
                       std::string("\x12\x4a\x10\x0a\x0e\x0a\x08" "matching" "\x22\x02\x0a\x0b", 19)),
            result("null", R"("0a0b")", "null", "null", "null"));
  // All five members are written even when nothing is published, with null for each.
  EXPECT_EQ(listed({}), result("null", "null", "null", "null", "null"));
  // Leaf names must match exactly, including case. Others, such as audiences.json, are passed over
  // without an error.
  EXPECT_EQ(listed({{"Matching", "\x01"}, {"audiences.json", "\x02"}}), result("null", "null", "null", "null", "null"));
  // The later of two segments entries wins, giving "02". An empty hash becomes an empty string,
  // which stays distinct from the null of the unpublished matching dataset.
  EXPECT_EQ(listed({{"segments", "\x01"}, {"audiences", ""}, {"embeddings", "\xff"}, {"segments", "\x02"},
                    {"demographics", "\x0c"}}),
            result(R"("")", "null", R"("0c")", R"("02")", R"("ff")"));
}

TEST(AbMediaResponseReader, CreatedRoom) {
  proto::DataRoomValidationError refused;
  refused.message = "M";
  refused.compute_node_id = "N";
  struct Row {
    std::string response;
    std::string expected;
  };
  // The first row is field 2 with 5 bytes that hold the three-byte room identifier 0a0b0c. In the
  // second the create answer is present but neither outcome is set. The third is a refusal, whose
  // message and node are joined into one error, and the fourth answers with a different case.
  const Row rows[] = {
      {std::string("\x07\x12\x05\x0a\x03\x0a\x0b\x0c", 8), R"({"publishDataRoom":{"dataRoomId":"0a0b0c"}})"},
      {std::string("\x02\x12\x00", 3), "ERROR create_data_room_response not set"},
      {response_bytes(answer<proto::GcgResponse::CreateDataRoom>(
           proto::CreateDataRoomResponse{proto::CreateDataRoomResponse::Response{refused}})),
       "ERROR M, compute_node_id: N"},
      {std::string("\x02\x1a\x00", 3), "ERROR Unexpected GcgResponse, cannot decompile as AbMediaResponse"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(decompiled(publish_room_request(), row.response), row.expected) << test_support::hex_of(row.response);
  }
}

// Changes one answer step by step, so the order of the statements matters: each expectation
// depends on what was set before it. The steps show the order of checks as well: room present,
// text present, text readable, text compiles, and last the comparison.
TEST(AbMediaResponseReader, RetrievedRoomIsRecompiledAndMustReproduce) {
  const std::string retrieve = R"({"retrieveDataRoom":{"dataRoomIdHex":"not hex"}})";
  proto::RetrieveDataRoomResponse retrieved;
  // Captures retrieved by reference, so each call encodes its current state.
  auto answered = [&] {
    return decompiled(retrieve, response_bytes(answer<proto::GcgResponse::RetrieveDataRoom>(retrieved)));
  };
  EXPECT_EQ(answered(), "ERROR data_room not set");
  // Text without a room still gives the same error, which shows that the room is looked for first.
  retrieved.high_level_representation = compiling_room();
  EXPECT_EQ(answered(), "ERROR data_room not set");
  retrieved.high_level_representation.reset();
  retrieved.data_room = proto::DataRoom{};
  EXPECT_EQ(answered(), "ERROR High-level representation not set in DCR, cannot interpret as Media DCR");
  // An empty text counts as set, so it gets past the presence check and fails in the JSON reader
  // instead.
  retrieved.high_level_representation = "";
  EXPECT_EQ(answered(), "ERROR EOF while parsing a value at line 1 column 0");
  retrieved.high_level_representation = room("null");
  EXPECT_EQ(answered(), "ERROR Unknown media insights computation definition");

  auto stored = AbMediaDcr::from_json(compiling_room());
  ASSERT_TRUE(stored.has_value());
  auto compiled = data_room::compile_dcr(stored->inner());
  ASSERT_TRUE(compiled.has_value());
  // From here the answer holds the room that its text is expected to compile to. It is a copy,
  // which leaves compiled unchanged for the comparison at the end.
  retrieved.data_room = *compiled;
  // Whitespace, member order and skipped members do not matter: the text is
  // read, and written again compactly.
  const std::string payload = compute_payload({{"pythonEnclaveSpecification", media_insights::test::kDriver}});
  // Differs from compiling_room in layout, member order and an additional skipped member, but
  // describes the same room, so the result equals stored->to_json().
  retrieved.high_level_representation = "\n { \"v0\" : {\"compute\":" + versioned("v0", payload) +
                                        R"(,"skipped":[{}],"consumes":)" + media_insights::test::kConsumes +
                                        R"(,"features":["ENABLE_INSIGHTS"]} } )";
  EXPECT_EQ(answered(), R"({"retrieveDataRoom":{"dataRoom":)" + stored->to_json() + "}}");

  // Two configuration elements swapped.
  auto& elements = retrieved.data_room->initial_configuration->elements;
  // Stops before the swap if there are fewer than two elements, because indexing past the end
  // would be undefined.
  ASSERT_GE(elements.size(), 2u);
  // The reference points into retrieved, so the swap alters the next answer. The same elements in
  // another order are enough to fail, so the comparison is sensitive to order.
  std::swap(elements[0], elements[1]);
  // The error prints both rooms in full, the received one under "Got" and the one compiled from
  // its text under "Recompiled".
  EXPECT_EQ(answered(),
            "ERROR The recompiled Audience Builder DCR representation did not reproduce, verification failed\nGot:\n" +
                proto::debug_text(*retrieved.data_room, proto::Layout::MultiLine) + "\nRecompiled:\n" +
                proto::debug_text(*compiled, proto::Layout::MultiLine));
}

}  // namespace
}  // namespace ab_media_response_test
}  // namespace tamric::ab_media
