// Requests on v0 and format v3 compute v1 to v3 lookalike media rooms: a
// published room carries the compiled room and its canonical JSON, and a
// retrieved room verifies only when it recompiles to the stored bytes.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "lookalike_media/compiler/operations.h"
#include "lookalike_media/compiler/request.h"
#include "lookalike_media/fixtures.h"
#include "proto/gcg_request.h"
#include "proto/gcg_response.h"
#include "support/gcg_bytes.h"

namespace tamric::lookalike_media {
namespace lookalike_media_v0_requests_test {
namespace {

using namespace test;
using test_support::answer;
using test_support::hex_of;
using test_support::response_bytes;

// The explicit length of 1 is needed: built from the literal alone, the string would stop at the
// zero byte and come out empty.
const std::string kEmptyAuth("\x00", 1);

// A v0 room whose enclave specifications both hold an empty attestation, with
// whitespace and member order a writer would not give.
std::string v0_room_text() {
  // Both changes lie in the record itself, so the wrapper added below stays the place where the
  // spacing is odd.
  std::string record =
      room_record({{"pythonEnclaveSpecification", kDriver}, {"hashMatchingIdWith", R"("SHA256_HEX")"}});
  // The line break and the spaces matter to the publish test, which checks that no line break is
  // left in the representation it sends.
  return "{ \"v0\" :\n" + record + " }";
}

// The function returns a value, so it cannot use an ASSERT macro. A failed compile is recorded as
// a test failure and an empty room is returned, which lets the caller run on to its own
// comparisons.
proto::DataRoom compiled_room(const LookalikeMediaDcr& room) {
  auto compiled = compiler::compile_dcr(room);
  if (!compiled.has_value()) ADD_FAILURE() << compiled.error().message;
  return compiled.has_value() ? *compiled : proto::DataRoom{};
}

TEST(LookalikeMediaV0Requests, PublishDataRoomCarriesTheCompiledRoom) {
  auto stored = LookalikeMediaDcr::from_json(v0_room_text());
  ASSERT_TRUE(stored.has_value()) << stored.error().display();
  const proto::DataRoom expected = compiled_room(*stored);
  // The flags are spliced into the request as raw JSON members, and the expected metadata is
  // compared as hex text.
  struct Row {
    std::string flags;
    std::string metadata_hex;
  };
  // The rows also swap the order of the two flags, so the result must not depend on member order.
  // With both false the metadata is three bytes long, with both true it is seven.
  const Row rows[] = {
      {R"("showOrganizationLogo":false,"requirePassword":false)", "022003"},
      {R"("requirePassword":true,"showOrganizationLogo":true)", "06100118012003"},
  };
  for (const auto& row : rows) {
    auto bytes = compiler::compile_lookalike_media_request_serialized(
        R"({"publishDataRoom":{"dataRoom":)" + v0_room_text() + "," + row.flags + "}}", kEmptyAuth);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    // The serialized request carries a length prefix, so it has to be read with the
    // length-delimited decoder.
    auto request = proto::decode_length_delimited<proto::GcgRequest>(*bytes);
    ASSERT_TRUE(request.has_value());
    // std::get throws if the request holds another alternative, so this line also checks that
    // publishing turns into a create request.
    const auto& create = std::get<proto::CreateDataRoomRequest>(*request->gcg_request);
    EXPECT_TRUE(*create.data_room == expected);
    // The request was given the loosely spaced text, yet the representation must equal what
    // to_json writes for the parsed room.
    EXPECT_EQ(*create.high_level_representation, stored->to_json());
    EXPECT_EQ(create.high_level_representation->find('\n'), std::string::npos);
    EXPECT_EQ(hex_of(*create.data_room_metadata), row.metadata_hex);
  }
  // A room that breaks the participant rules is not published.
  auto bad = compiler::compile_lookalike_media_request_serialized(
      R"({"publishDataRoom":{"dataRoom":{"v0":)" + room_record({{"pythonEnclaveSpecification", kDriver},
                                                                 {"advertiserEmails", "[]"}}) +
          R"(},"showOrganizationLogo":false,"requirePassword":false}})",
      kEmptyAuth);
  ASSERT_FALSE(bad.has_value());
  // The room still names adv@x as main advertiser while its list is empty, and the message prints
  // that list as JSON, hence the closing brackets.
  EXPECT_EQ(bad.error().message,
            "User adv@x is set as the main advertiser, however is not listed in the advertiser list []");
}

TEST(LookalikeMediaV0Requests, RetrievedRoomVerifies) {
  auto stored = LookalikeMediaDcr::from_json(v0_room_text());
  ASSERT_TRUE(stored.has_value());
  const std::string retrieve = R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}})";
  proto::RetrieveDataRoomResponse retrieved;
  retrieved.data_room = compiled_room(*stored);
  retrieved.high_level_representation = v0_room_text();
  // The lambda captures by reference, so each call serializes the current state of the response.
  // The edits to the room and to the text further down therefore take effect without building it
  // again.
  const auto decompiled = [&] {
    auto r = compiler::decompile_lookalike_media_response_serialized(
        retrieve, response_bytes(answer<proto::GcgResponse::RetrieveDataRoom>(retrieved)));
    // A failure becomes a string with a fixed prefix, so success and failure can be checked
    // through the same return value.
    return r.has_value() ? *r : "ERROR " + r.error().message;
  };
  // The response holds the loosely spaced text, but the answer must hold the canonical JSON of the
  // same room.
  EXPECT_EQ(decompiled(), R"({"retrieveDataRoom":{"dataRoom":)" + stored->to_json() + "}}");

  // One element changed: the script of a computation.
  auto& elements = retrieved.data_room->initial_configuration->elements;
  // The loop goes through a reference into the response, so the change reaches the next call of
  // the lambda. Taking the last dependency off score_users is enough to make the stored room
  // differ from the recompiled one.
  for (auto& element : elements) {
    if (element.id == "score_users") {
      auto& branch = std::get<proto::ComputeNodeBranch>(*std::get<proto::ComputeNode>(*element.element).node);
      branch.dependencies.pop_back();
    }
  }
  const std::string failed = decompiled();
  const std::string head =
      "ERROR The recompiled Media DCR representation did not reproduce, verification failed\nGot:\nDataRoom";
  // The message goes on with both rooms printed in full, so the comparison covers just its fixed
  // head, and the next check looks for the second section.
  EXPECT_EQ(failed.substr(0, head.size()), head);
  EXPECT_NE(failed.find("\nRecompiled:\n"), std::string::npos);

  // A switch that the compiler ignores still belongs to the stored room: the
  // room is recompiled from the text, so it verifies.
  retrieved.data_room = compiled_room(*stored);
  std::string flipped = v0_room_text();
  // The count 30 is the length of the member with false in it. The replacement ends in a space to
  // reach 30 as well, so the text keeps its length.
  flipped.replace(flipped.find(R"("enableDownloadByAgency":false)"), 30, R"("enableDownloadByAgency":true )");
  retrieved.high_level_representation = flipped;
  auto flipped_room = LookalikeMediaDcr::from_json(flipped);
  ASSERT_TRUE(flipped_room.has_value());
  // The expected JSON comes from the flipped text, so the answer must show the switch as the
  // stored text has it and not as the first room had it.
  EXPECT_EQ(decompiled(), R"({"retrieveDataRoom":{"dataRoom":)" + flipped_room->to_json() + "}}");
}


TEST(LookalikeMediaV3ComputeRequests, ComputeV1ToV3RoomsPublishAndVerify) {
  const std::string retrieve = R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}})";
  for (const char* version : {"v1", "v2", "v3"}) {
    // Debug mode is set twice here, in the payload and in the feature list. The last part of this
    // test changes the payload switch and leaves the list alone.
    const std::string text = v3_room(
        versioned(version, compute_payload({{"pythonEnclaveSpecification", kDriver}, {"enableDebugMode", "true"}})),
        R"(["ENABLE_DEBUG_MODE","ENABLE_MODEL_PERFORMANCE_EVALUATION"])");
    auto stored = LookalikeMediaDcr::from_json(text);
    ASSERT_TRUE(stored.has_value()) << stored.error().display();
    const proto::DataRoom expected = compiled_room(*stored);

    auto bytes = compiler::compile_lookalike_media_request_serialized(
        R"({"publishDataRoom":{"dataRoom":)" + text + R"(,"showOrganizationLogo":false,"requirePassword":false}})",
        kEmptyAuth);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    auto request = proto::decode_length_delimited<proto::GcgRequest>(*bytes);
    ASSERT_TRUE(request.has_value());
    const auto& create = std::get<proto::CreateDataRoomRequest>(*request->gcg_request);
    // The room decoded from the request must equal the one compiled directly, so publishing adds
    // nothing of its own to the room.
    EXPECT_TRUE(*create.data_room == expected) << version;
    EXPECT_EQ(*create.high_level_representation, stored->to_json());

    proto::RetrieveDataRoomResponse retrieved;
    retrieved.data_room = expected;
    retrieved.high_level_representation = text;
    const auto decompiled = [&] {
      auto r = compiler::decompile_lookalike_media_response_serialized(
          retrieve, response_bytes(answer<proto::GcgResponse::RetrieveDataRoom>(retrieved)));
      return r.has_value() ? *r : "ERROR " + r.error().message;
    };
    EXPECT_EQ(decompiled(), R"({"retrieveDataRoom":{"dataRoom":)" + stored->to_json() + "}}") << version;
    // The stored text says debug mode is on; a room compiled with it off does
    // not verify.
    std::string off = text;
    // The count 22 covers the member with true; the new text is one character longer. The compiled
    // room in the response stays as it was, so stored text and room now disagree about the switch.
    off.replace(off.find(R"("enableDebugMode":true)"), 22, R"("enableDebugMode":false)");
    retrieved.high_level_representation = off;
    EXPECT_TRUE(decompiled().starts_with("ERROR The recompiled Media DCR representation did not reproduce")) << version;
  }
}

}  // namespace
}  // namespace lookalike_media_v0_requests_test
}  // namespace tamric::lookalike_media
