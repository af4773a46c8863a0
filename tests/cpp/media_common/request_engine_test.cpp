// The media request engine over a small stand-in family whose rooms always
// compile: publishing a room, verifying a retrieved one, and the reach
// reader the audience records share.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <variant>

#include "codec/hex.h"
#include "media_common/request/engine_impl.h"
#include "proto/text_form.h"

namespace tamric::media_common::request {
namespace media_common_request_engine_test {
namespace {

// A room whose compilation is its id and name (or fails for the id "bad").
struct FakeRoom {
  std::string id;
  std::string name;
  bool operator==(const FakeRoom&) const = default;

  // The three hooks hand over to the generic json functions, so a room read from text, a room read
  // from a parsed value and a written room share the member list in json_schema below.
  static bool read_text(json::Reader& r, FakeRoom& out) { return json::read(r, out); }
  static bool read_value(json::ValueIn& in, const json::Value& v, FakeRoom& out) { return json::read(in, v, out); }
  static void write(std::string& out, const FakeRoom& room) { json::write(out, room); }
  // Bundles the hooks as function pointers in the order text reader, value reader, writer.
  static constexpr json::CustomSchema<FakeRoom> codec() {
    return json::custom<FakeRoom>(&read_text, &read_value, &write);
  }
};
// Member order here is the written order: a room given as name, then id comes back as id, then
// name, and the tests compare that text exactly. Argument-dependent lookup through Tag<FakeRoom>
// finds the function because it shares a namespace with the room type.
constexpr auto json_schema(json::Tag<FakeRoom>) {
  return json::record("FakeRoom", json::member("id", &FakeRoom::id), json::member("name", &FakeRoom::name));
}

struct FakeAudience {
  std::string kind;
  float reach = 0;
  bool operator==(const FakeAudience&) const = default;
};
// The reach goes through reach_f32, which takes any JSON number, writes 5 as 5.0 and writes a
// number beyond the float range as null.
constexpr auto json_schema(json::Tag<FakeAudience>) {
  return json::record("FakeAudience", json::member("kind", &FakeAudience::kind),
                      json::member_with("reach", &FakeAudience::reach, reach_f32()));
}

struct FakeRequest {
  // Alternatives pair by position with the names in json_schema and with the rows of
  // FakeFamily::kinds, so the three lists have to change together. RoomIdSet occurs twice, for
  // retrieveDataRoom and listThings, so those alternatives can only be told apart by index;
  // std::get by that type would not compile.
  std::variant<PublishRoomSet<FakeRoom>, RoomIdSet, DatasetSet, ComputeSet, RequestedAudienceSet<FakeAudience>,
               RoomIdSet>
      value;
};
constexpr auto json_schema(json::Tag<FakeRequest>) {
  return json::tagged_union("FakeRequest", &FakeRequest::value, json::struct_variant("publishDataRoom"),
                            json::struct_variant("retrieveDataRoom"), json::struct_variant("publishThing"),
                            json::struct_variant("runThing"), json::struct_variant("askAudience"),
                            json::struct_variant("listThings"));
}

// Used both as the family's compiler and as the tests' expected value, so a stored room made here
// equals a recompiled one exactly when id and name agree.
proto::DataRoom compiled_room(const FakeRoom& room) {
  proto::DataRoom data_room;
  data_room.id = room.id;
  data_room.name = room.name;
  return data_room;
}

struct FakeFamily {
  using Request = FakeRequest;
  using Dcr = FakeRoom;
  static constexpr std::int32_t kDataRoomKind = 4;
  // Ends the message given for an answer of another kind than the request asks for.
  static constexpr std::string_view kResponseName = "FakeResponse";
  // Names the room in the message given when recompiling does not reproduce the stored room.
  static constexpr std::string_view kVerifiedRoomName = "Fake DCR";
  // Maps a leaf id to the response member that carries its hash. Members are written in this
  // order, and one whose leaf is not listed is written as null.
  static constexpr PublishedDatasets kPublishedDatasets = {
      {{"a", "aHex"}, {"b", "bHex"}, {"c", "cHex"}, {"d", "dHex"}, {"e", "eHex"}}};
  static std::span<const RequestKind> kinds() {
    // The table is static because the returned span only points at it. Row i describes alternative
    // i of FakeRequest: askAudience has index 4, so its compute request names the node "asker".
    static const RequestKind table[] = {{Action::CreateDataRoom, ""},      {Action::RetrieveDataRoom, ""},
                                        {Action::PublishDataset, "leaf"},  {Action::ExecuteCompute, "node"},
                                        {Action::ExecuteCompute, "asker"}, {Action::RetrievePublishedDatasets, ""}};
    return table;
  }
  static json::Result<Dcr> read_dcr(std::string_view bytes) { return json::from_str<FakeRoom>(bytes); }
  static std::string write_dcr(const Dcr& room) { return json::to_string(room); }
  // The only failure is the id "bad". Its message reaches the caller unchanged, both when a room
  // is published and when a retrieved one is verified.
  static Result<proto::DataRoom> compile_dcr(const Dcr& room) {
    if (room.id == "bad") return fail("the room does not compile");
    return compiled_room(room);
  }
};

// The explicit length 1 keeps the zero byte; built from the literal alone, the string would end at
// that byte and be empty. As a length-delimited message this is the length 0 with no body.
const std::string kEmptyAuth("\x00", 1);

// Compiles a request and decodes the framed bytes again, so tests can look at message fields. It
// panics on any failure and so suits only requests expected to compile; refusals call
// compile_request_serialized directly.
proto::GcgRequest compile(const std::string& text, std::string_view auth = kEmptyAuth) {
  auto bytes = compile_request_serialized<FakeFamily>(text, auth);
  if (!bytes.has_value()) panic(bytes.error().message);
  auto request = proto::decode_length_delimited<proto::GcgRequest>(*bytes);
  if (!request.has_value()) panic(request.error().text());
  return *request;
}

TEST(MediaRequestEngine, PublishedRoomCarriesTheWrittenRoomAndTheMetadata) {
  struct Row {
    std::string flags;
    std::string metadata_hex;
  };
  // The metadata is a length-prefixed protobuf message in which a false flag is left out. With
  // both flags false it is 02, then 20 04: two bytes, field 4 holding 4. The logo flag adds 10 01
  // and the password flag 18 01, so both together give length 06. The last row swaps the input
  // order, and the output keeps field order.
  const Row rows[] = {
      {R"("showOrganizationLogo":false,"requirePassword":false)", "022004"},
      {R"("showOrganizationLogo":true,"requirePassword":false)", "04100120" "04"},
      {R"("showOrganizationLogo":false,"requirePassword":true)", "04180120" "04"},
      {R"("requirePassword":true,"showOrganizationLogo":true)", "061001180120" "04"},
  };
  for (const auto& row : rows) {
    // The room is given with odd spacing, an unknown member and name before id, none of which may
    // reach the compiled request.
    auto request = compile(R"({"publishDataRoom":{"dataRoom":{ "name" : "N", "skipped":[1], "id":"i" },)" + row.flags +
                           "}}");
    const auto& create = std::get<proto::CreateDataRoomRequest>(*request.gcg_request);
    EXPECT_EQ(*create.data_room, compiled_room({"i", "N"}));
    // The representation is the writer's text for the room that was read, not a copy of the input.
    EXPECT_EQ(*create.high_level_representation, R"({"id":"i","name":"N"})");
    EXPECT_EQ(codec::hex_encode(*create.data_room_metadata), row.metadata_hex) << row.flags;
    EXPECT_TRUE(request.user_auth.has_value());
  }
  // A room that does not compile is never sent, whatever the identity holds.
  auto refused = compile_request_serialized<FakeFamily>(
      R"({"publishDataRoom":[{"id":"bad","name":""},false,false]})", "");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "the room does not compile");
}

TEST(MediaRequestEngine, ParameterFilesComeFromTheMemberSet) {
  // The array form gives the members by position, with the audience third.
  auto asked = compile(R"({"askAudience":["01","",{"kind":"k","reach":5}]})");
  const auto& execute = std::get<proto::ExecuteComputeRequest>(*asked.gcg_request);
  EXPECT_EQ(execute.compute_node_ids, std::vector<std::string>{"asker"});
  EXPECT_EQ(execute.scope_id, "");
  // The audience is written anew as a parameter file, which is why the reach 5 appears as 5.0.
  EXPECT_EQ(execute.parameters, (ParameterFiles{{"requested_audience.json", R"({"kind":"k","reach":5.0})"}}));
  // ComputeSet has no audience member, so the same action yields no parameter files.
  auto run = compile(R"({"runThing":["01","02"]})");
  EXPECT_TRUE(std::get<proto::ExecuteComputeRequest>(*run.gcg_request).parameters.empty());
}

// Builds the framed answer of a retrieval. The stored room and its high-level text are separate
// arguments so that a test can make them disagree.
std::string retrieve_answer(const proto::DataRoom& stored, std::string high_level) {
  proto::RetrieveDataRoomResponse retrieved;
  retrieved.data_room = stored;
  retrieved.high_level_representation = std::move(high_level);
  proto::GcgResponse response;
  response.gcg_response = proto::GcgResponse::Response{std::in_place_index<proto::GcgResponse::RetrieveDataRoom>,
                                                       std::move(retrieved)};
  return proto::encode_length_delimited(response);
}

TEST(MediaRequestEngine, RetrievedRoomIsRecompiledAndCompared) {
  // The id is not hex and verification still succeeds, so reading an answer does not depend on
  // decoding the request's id.
  const std::string request = R"({"retrieveDataRoom":{"dataRoomIdHex":"not even hex"}})";
  const proto::DataRoom stored = compiled_room({"i", "N"});
  // Read, not compared as text: whitespace, member order and unknown members
  // do not matter, and the writer's form comes back.
  auto verified = decompile_response_serialized<FakeFamily>(
      request, retrieve_answer(stored, " {\"name\": \"N\", \"x\": null, \"id\": \"i\"}\n"));
  ASSERT_TRUE(verified.has_value()) << verified.error().message;
  EXPECT_EQ(*verified, R"({"retrieveDataRoom":{"dataRoom":{"id":"i","name":"N"}}})");

  // The text says "M" while the stored room was compiled from "N", so recompiling gives a
  // different room.
  auto differs = decompile_response_serialized<FakeFamily>(request, retrieve_answer(stored, R"({"id":"i","name":"M"})"));
  ASSERT_FALSE(differs.has_value());
  EXPECT_EQ(differs.error().message,
            "The recompiled Fake DCR representation did not reproduce, verification failed\nGot:\n" +
                proto::debug_text(stored, proto::Layout::MultiLine) + "\nRecompiled:\n" +
                proto::debug_text(compiled_room({"i", "M"}), proto::Layout::MultiLine));
  // The expectation above is built with debug_text itself; this one pins the indentation and
  // quoting of a line literally.
  EXPECT_NE(differs.error().message.find("\n    name: \"M\",\n"), std::string::npos);

  // Recompiling fails before there is anything to compare, so the compiler's own message comes
  // back.
  auto bad = decompile_response_serialized<FakeFamily>(request, retrieve_answer(stored, R"({"id":"bad","name":""})"));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message, "the room does not compile");
}

TEST(MediaRequestEngine, TheFamilysResponseNameAndPublishedMembers) {
  proto::GcgResponse response;
  // An answer to publishing a dataset, paired below with a compute request, so the kinds cannot
  // match.
  response.gcg_response = proto::GcgResponse::Response{std::in_place_index<proto::GcgResponse::PublishDataset>};
  auto wrong = decompile_response_serialized<FakeFamily>(R"({"runThing":["",""]})",
                                                         proto::encode_length_delimited(response));
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().message, "Unexpected GcgResponse, cannot decompile as FakeResponse");

  proto::RetrievePublishedDatasetsResponse listed;
  // Listed out of table order and with a leaf "z" that the table lacks: the result puts aHex
  // before eHex and drops "z".
  for (const auto& [leaf, hash] : {std::pair{"e", "\xff"}, std::pair{"a", "\x01"}, std::pair{"z", "\x02"}}) {
    proto::PublishedDataset d;
    d.leaf_id = leaf;
    d.dataset_hash = hash;
    listed.published_datasets.push_back(d);
  }
  response.gcg_response =
      proto::GcgResponse::Response{std::in_place_index<proto::GcgResponse::RetrievePublishedDatasets>, listed};
  auto result = decompile_response_serialized<FakeFamily>(R"({"listThings":[""]})",
                                                          proto::encode_length_delimited(response));
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(*result, R"({"listThings":{"aHex":"01","bHex":null,"cHex":null,"dHex":null,"eHex":"ff"}})");
}

TEST(MediaRequestEngine, RequiredReachTakesAnyNumber) {
  struct Row {
    std::string input;
    std::string expected;
  };
  // A float ends near 3.4e38, so 1e20 survives while 1e39 and -1e39 become infinite and are
  // written as null. Columns count from 1: in ["k","3"] the closing quote of "3" is character 8.
  const Row rows[] = {
      {R"({"kind":"k","reach":3})", R"({"kind":"k","reach":3.0})"},
      {R"({"kind":"k","reach":3.0})", R"({"kind":"k","reach":3.0})"},
      {R"(["k",0.25])", R"({"kind":"k","reach":0.25})"},
      {R"(["k",1e20])", R"({"kind":"k","reach":1e20})"},
      {R"(["k",1e39])", R"({"kind":"k","reach":null})"},
      {R"(["k",-1e39])", R"({"kind":"k","reach":null})"},
      {R"(["k","3"])", "invalid type: string \"3\", expected f32 at line 1 column 8"},
      {R"(["k",null])", "invalid type: null, expected f32 at line 1 column 9"},
      {R"({"kind":"k"})", "missing field `reach` at line 1 column 12"},
      {R"(["k"])", "invalid length 1, expected struct FakeAudience with 2 elements at line 1 column 5"},
  };
  for (const auto& row : rows) {
    auto r = json::from_str<FakeAudience>(row.input);
    // One expected column serves both outcomes: the written record on success, otherwise the
    // message with its position.
    EXPECT_EQ(r.has_value() ? json::to_string(*r) : r.error().display(), row.expected) << row.input;
    // Dereferenced below without a check, so each row has to be well-formed JSON even when it is
    // no valid audience.
    auto v = json::parse_value(row.input);
    auto from_value = json::from_value<FakeAudience>(*v);
    // Only successes are compared between the two readers, as the expected error texts hold text
    // positions. Equal infinities compare equal, so the 1e39 rows pass too.
    if (r.has_value()) {
      EXPECT_EQ(*from_value, *r) << row.input;
    }
  }
}

}  // namespace
}  // namespace media_common_request_engine_test
}  // namespace tamric::media_common::request
