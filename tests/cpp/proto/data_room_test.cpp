/*
 * Pins the wire bytes of the DataRoom message and the error texts of failed decodes. Rooms built
 * in code are encoded and compared as hex, and several are decoded again and compared with the
 * original. The two parameterized suites start from hex input instead: one decodes, encodes again
 * and compares the body, the other compares the error text. Two tests then follow a decode error
 * as it becomes a CompileError, and the last settles when rooms are equal. Length-delimited inputs
 * begin with a varint of the body length, which has to be adjusted whenever such a case is edited.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "proto/data_room.h"
#include "proto_test_util.h"

namespace tamric::proto {
namespace proto_data_room_test {
namespace {

DataRoom static_room_r() {
  DataRoom room;
  room.id = "r";
  // The policy has no content, yet choosing it still writes a key and a zero length: 22 02 0a 00
  // is field 4 holding two bytes, which are field 1 with an empty body.
  room.governance_protocol.emplace().policy.emplace(StaticDataRoomPolicy{});
  room.initial_configuration.emplace();
  return room;
}

// The body splits into 0a 01 72 for the id, 22 02 0a 00 for the governance protocol and 2a 00 for
// the empty configuration: 3 + 4 + 2 = 9 bytes. Nine fits in one varint byte, so the prefix makes
// it ten.
TEST(DataRoom, WorkedExampleBodyAndLengthDelimited) {
  DataRoom room = static_room_r();
  EXPECT_EQ(body_hex(room), "0a 01 72 22 02 0a 00 2a 00");
  EXPECT_EQ(encoded_size(room), 9u);
  std::string ld = encode_length_delimited(room);
  EXPECT_EQ(spaced_hex(ld), "09 0a 01 72 22 02 0a 00 2a 00");
  EXPECT_EQ(ld.size(), 10u);
  auto back = decode_length_delimited<DataRoom>(ld);
  ASSERT_TRUE(back.has_value()) << back.error().text();
  EXPECT_EQ(*back, room);
}

// encode keeps what the buffer already holds, here 78 79, and adds the body without a length
// prefix.
TEST(DataRoom, EncodeAppendsToTheBuffer) {
  std::string out = "xy";
  encode(static_room_r(), out);
  EXPECT_EQ(spaced_hex(out), "78 79 0a 01 72 22 02 0a 00 2a 00");
}

// With nothing set the body is empty and just the prefix 00 remains. An empty input is different:
// it has no prefix to read and fails to decode.
TEST(DataRoom, EmptyRoomIsTheSingleByteZero) {
  DataRoom empty;
  EXPECT_EQ(spaced_hex(encode_length_delimited(empty)), "00");
  auto back = decode_length_delimited<DataRoom>(unhex("00"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, empty);
}

// Three states must stay distinct on the wire: no protocol writes nothing, a protocol without a
// policy writes 22 00, and a policy case adds its own key and zero length inside.
TEST(DataRoom, GovernanceProtocolStates) {
  DataRoom room;
  room.governance_protocol.emplace();
  EXPECT_EQ(body_hex(room), "22 00");
  auto back = decode_length_delimited<DataRoom>(unhex("02 22 00"));
  ASSERT_TRUE(back.has_value());
  ASSERT_TRUE(back->governance_protocol.has_value());
  EXPECT_FALSE(back->governance_protocol->policy.has_value());
  EXPECT_NE(*back, DataRoom{});

  room.governance_protocol->policy.emplace(AffectedDataOwnersApprovePolicy{});
  EXPECT_EQ(body_hex(room), "22 02 12 00");
}

TEST(DataRoom, EmptyElementInsideTheConfiguration) {
  DataRoom room;
  room.initial_configuration.emplace();
  EXPECT_EQ(body_hex(room), "2a 00");
  room.initial_configuration->elements.emplace_back();
  EXPECT_EQ(body_hex(room), "2a 02 0a 00");
}

// A message's length comes before its content, so the encoder must first add up the elements
// together with their own keys and length prefixes. The sum here is above 127, which makes the
// configuration's prefix two bytes long.
TEST(DataRoom, ConfigurationSizeSumsItsElements) {
  DataRoom room;
  auto& elements = room.initial_configuration.emplace().elements;
  ConfigurationElement a;
  a.id = "a";
  a.element.emplace(std::in_place_index<0>, ComputeNode{});
  elements.push_back(a);
  ConfigurationElement b;
  // A length of 200 takes two varint bytes (c8 01), so the id field is 1 + 2 + 200 = 203 bytes.
  // The element's own key and two-byte length bring it to 206.
  b.id = std::string(200, 'b');
  elements.push_back(b);
  std::string body;
  encode(room, body);
  // 2a, varint(7 + 206 = 213 -> d5 01), then element a: 0a 05 0a 01 61 12 00
  EXPECT_EQ(spaced_hex(body.substr(0, 10)), "2a d5 01 0a 05 0a 01 61 12 00");
  EXPECT_EQ(body.size(), 3u + 213u);
  auto back = decode<DataRoom>(body);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, room);
}

// The freeing encoder gives the plain encoder's bytes for rooms with and
// without a configuration, empty and nested elements, and lengths over one
// varint byte; the room is left without its configuration.
TEST(DataRoom, FreeingEncodeGivesThePlainBytes) {
  std::vector<DataRoom> rooms;
  rooms.emplace_back();
  rooms.push_back(static_room_r());
  DataRoom full = static_room_r();
  full.name = "name";
  full.description = std::string(300, 'd');
  auto& elements = full.initial_configuration->elements;
  elements.emplace_back();
  ConfigurationElement node;
  node.id = std::string(200, 'n');
  // emplace returns a reference to the new case, so the calls walk inward from ComputeNode to its
  // branch. branch refers into node and has to be filled before node is copied into the list,
  // because later changes would not reach the copy.
  auto& branch = std::get<ComputeNodeBranch>(
      std::get<ComputeNode>(node.element.emplace(std::in_place_type<ComputeNode>)).node.emplace(
          std::in_place_type<ComputeNodeBranch>));
  branch.config = "config";
  branch.dependencies = {"a", "b"};
  elements.push_back(node);
  ConfigurationElement user;
  user.id = "participant_u";
  user.element.emplace(std::in_place_type<UserPermission>, UserPermission{"u", {}, "auth"});
  elements.push_back(user);
  rooms.push_back(full);
  DataRoom without_configuration = full;
  without_configuration.initial_configuration.reset();
  rooms.push_back(without_configuration);

  for (DataRoom& room : rooms) {
    // The expected bytes must be taken before the move, because the freeing encoder strips the
    // configuration from the room.
    const std::string expected = encode_length_delimited(room);
    EXPECT_EQ(spaced_hex(encode_length_delimited_freeing(std::move(room))), spaced_hex(expected));
    EXPECT_FALSE(room.initial_configuration.has_value());  // NOLINT(bugprone-use-after-move): left defined
  }
}

struct MergeCase {
  const char* what;
  const char* input;     // length-delimited
  const char* expected;  // body after decode and encode
};

class DataRoomMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(DataRoomMerge, DecodesAndReencodes) {
  const auto& c = GetParam();
  EXPECT_EQ(reencode<DataRoom>(c.input), c.expected) << c.what;
}

// Field 7 is unknown and appears under each wire type: key 38 is a varint (7 * 8 + 0), 39 a
// fixed64, 3a length-delimited, 3d a fixed32, and 3b to 3c a group whose content is skipped with
// it. Repeated messages merge while a repeated text is overwritten: two configurations of five
// bytes become one of ten (2a 0a) with both elements. 81 00 is a longer spelling of 1 and is
// written back as 01.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataRoomMerge,
    testing::Values(
        MergeCase{"bytes after the declared length are ignored", "09 0a 01 72 22 02 0a 00 2a 00 ff ff",
                  "0a 01 72 22 02 0a 00 2a 00"},
        MergeCase{"unknown field 7 is dropped", "05 0a 01 72 38 05", "0a 01 72"},
        MergeCase{"unknown fields of every wire type", "18 0a 01 72 39 01 02 03 04 05 06 07 08 3a 01 00 3d 01 02 03 04 3b 38 01 3c",
                  "0a 01 72"},
        MergeCase{"second governance protocol merges: another case replaces", "08 22 02 0a 00 22 02 12 00",
                  "22 02 12 00"},
        MergeCase{"second configuration appends its elements", "0e 2a 05 0a 03 0a 01 61 2a 05 0a 03 0a 01 62",
                  "2a 0a 0a 03 0a 01 61 0a 03 0a 01 62"},
        MergeCase{"a text field keeps its last value", "06 0a 01 61 0a 01 62", "0a 01 62"},
        MergeCase{"non-minimal varints are read", "04 0a 81 00 72", "0a 01 72"}));

struct ErrorCase {
  const char* what;
  const char* input;
  const char* text;
};

// Nine varint bytes carry 63 bits, so a tenth may add only one more and 02 there is refused. Keys
// are held to 32 bits: 80 80 80 80 80 01 is 1 << 35, or 34359738368. A group must be closed by its
// own number, so 3b (start of 7) followed by 44 (end of 8) fails.
class DataRoomDecodeError : public testing::TestWithParam<ErrorCase> {};

TEST_P(DataRoomDecodeError, FailsWithText) {
  const auto& c = GetParam();
  EXPECT_EQ(decode_error_text<DataRoom>(c.input), c.text) << c.what;
}

// A path starts at the innermost field and works outward to DataRoom. Two overruns are kept apart.
// Buffer underflow means the input itself ends too soon, as when 0a 09 announces nine bytes and
// two follow. Delimited length exceeded means the bytes exist but lie beyond the enclosing length,
// as when 0a 02 72 72 stands in a message declared as two bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataRoomDecodeError,
    testing::Values(
        ErrorCase{"empty input", "", "failed to decode Protobuf message: invalid varint"},
        ErrorCase{"declared length beyond the input", "05 0a 01", "failed to decode Protobuf message: buffer underflow"},
        ErrorCase{"invalid UTF-8 in name", "03 12 01 ff",
                  "failed to decode Protobuf message: DataRoom.name: invalid string value: data is not UTF-8 encoded"},
        ErrorCase{"governance protocol with wire type 0", "02 20 00",
                  "failed to decode Protobuf message: DataRoom.governance_protocol: invalid wire type: Varint "
                  "(expected LengthDelimited)"},
        ErrorCase{"invalid UTF-8 in a node name deep inside",
                  "0b 2a 09 0a 07 12 05 0a 03 61 c0 80",
                  "failed to decode Protobuf message: ComputeNode.node_name: ConfigurationElement.element: "
                  "DataRoomConfiguration.elements: DataRoom.initial_configuration: invalid string value: data is "
                  "not UTF-8 encoded"},
        ErrorCase{"a key above 32 bits", "06 80 80 80 80 80 01",
                  "failed to decode Protobuf message: invalid key value: 34359738368"},
        ErrorCase{"wire type 6", "01 0e", "failed to decode Protobuf message: invalid wire type value: 6"},
        ErrorCase{"wire type 7", "01 0f", "failed to decode Protobuf message: invalid wire type value: 7"},
        ErrorCase{"field number 0", "02 00 00", "failed to decode Protobuf message: invalid tag value: 0"},
        ErrorCase{"a varint of eleven bytes", "0c 38 ff ff ff ff ff ff ff ff ff 80 01",
                  "failed to decode Protobuf message: invalid varint"},
        ErrorCase{"a tenth varint byte above 1", "0b 38 ff ff ff ff ff ff ff ff ff 02",
                  "failed to decode Protobuf message: invalid varint"},
        ErrorCase{"a varint cut off by the end of the input", "03 38 ff ff",
                  "failed to decode Protobuf message: invalid varint"},
        ErrorCase{"a length prefix cut off", "ff", "failed to decode Protobuf message: invalid varint"},
        ErrorCase{"a text running past the input", "04 0a 09 72 72",
                  "failed to decode Protobuf message: DataRoom.id: buffer underflow"},
        ErrorCase{"a field running past the declared length", "02 0a 02 72 72",
                  "failed to decode Protobuf message: delimited length exceeded"},
        ErrorCase{"an embedded field running past its message", "06 22 01 0a 00 0a 00",
                  "failed to decode Protobuf message: DataRoom.governance_protocol: delimited length exceeded"},
        ErrorCase{"a fixed64 cut off", "03 39 01 02", "failed to decode Protobuf message: buffer underflow"},
        ErrorCase{"a fixed32 cut off", "03 3d 01 02", "failed to decode Protobuf message: buffer underflow"},
        ErrorCase{"an end group outside any group", "01 3c",
                  "failed to decode Protobuf message: unexpected end group tag"},
        ErrorCase{"a group closed by another number", "02 3b 44",
                  "failed to decode Protobuf message: unexpected end group tag"},
        ErrorCase{"a group never closed", "01 3b", "failed to decode Protobuf message: invalid varint"},
        ErrorCase{"an unknown field inside an element fails there", "05 2a 03 0a 01 ff",
                  "failed to decode Protobuf message: DataRoomConfiguration.elements: DataRoom.initial_configuration: "
                  "invalid varint"},
        ErrorCase{"a start group on a known field", "01 23",
                  "failed to decode Protobuf message: DataRoom.governance_protocol: invalid wire type: StartGroup "
                  "(expected LengthDelimited)"}));

// On failure TRY returns from this function early, with the decode error converted to the error
// type of Result.
Result<std::string> room_id(std::string_view bytes) {
  DataRoom room = TRY(decode_length_delimited<DataRoom>(bytes));
  return room.id;
}

TEST(DecodeError, PropagatesThroughTryAsACompileError) {
  EXPECT_EQ(*room_id(unhex("03 0a 01 72")), "r");
  auto failed = room_id(unhex("03 12 01 ff"));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message,
            "failed to decode Protobuf message: DataRoom.name: invalid string value: data is not UTF-8 encoded");
}

// A decode error keeps its path and description as separate parts beside the text it renders; the
// CompileError made from it carries that text as its message.
TEST(DecodeError, ConvertsToCompileErrorWithItsText) {
  auto r = decode_length_delimited<DataRoom>(unhex("03 12 01 ff"));
  ASSERT_FALSE(r.has_value());
  CompileError e = r.error();
  EXPECT_EQ(e.message, r.error().text());
  ASSERT_EQ(r.error().path.size(), 1u);
  EXPECT_STREQ(r.error().path[0].first, "DataRoom");
  EXPECT_STREQ(r.error().path[0].second, "name");
  EXPECT_EQ(r.error().description, "invalid string value: data is not UTF-8 encoded");
}

TEST(DataRoom, EqualityFollowsPresenceAndOrder) {
  DataRoom a = static_room_r();
  DataRoom b = a;
  EXPECT_EQ(a, b);
  b.governance_protocol->policy.emplace(AffectedDataOwnersApprovePolicy{});
  EXPECT_NE(a, b);
  b = a;
  // a still has an engaged but empty configuration, so this compares present and empty with
  // absent.
  b.initial_configuration.reset();
  EXPECT_NE(a, b);
  ConfigurationElement x;
  x.id = "x";
  ConfigurationElement y;
  y.id = "y";
  a.initial_configuration->elements = {x, y};
  b = a;
  b.initial_configuration->elements = {y, x};
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace proto_data_room_test
}  // namespace tamric::proto
