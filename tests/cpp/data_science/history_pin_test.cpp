/*
 * Checks the pins that identify each state of a data room's commit history. A pin is a SHA-256
 * digest over the room id and the digests of the commits so far; append builds histories with such
 * pins, and the tests compare them with known values, look states up by pin and resolve users in
 * those states. Decoding of the hexadecimal forms and the use of stored digests in place of whole
 * commits are covered too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/hex.h"
#include "data_science/commit_compile_context.h"
#include "data_science/shared/history_pin.h"
#include "data_science/v10/commit/history_pin.h"
#include "data_science/v4/commit/history_pin.h"
#include "data_science/v9/commit/history_pin.h"
#include "proto/codec.h"

namespace tamric::data_science {
namespace data_science_history_pin_test {
namespace {

// The explicit length is needed because the first byte is zero; without it the string would end
// there and be empty.
const std::string kRoom("\x00\x11", 2);
// Expected pins for kRoom: kP0 before any commit, kP1 after the single commit with id "c".
const char* kP0 = "2ed348343ad2d93bbbfc7316cde45c693a36a3d4fde8b39b1449067b1603b90d";
const char* kP1 = "0738c9ace7056cf128a141ddf5efd7d9c2c58bdd625cb2f7ed3111c433c96085";

std::string hex(const codec::Sha256Digest& d) { return codec::hex_encode(shared::history_pin_bytes(d)); }

// Fields other than these two keep their defaults, which keeps the encoding short enough to write
// out by hand in the tests.
proto::ConfigurationCommit commit(std::string id, std::string pin = "") {
  proto::ConfigurationCommit c;
  c.id = std::move(id);
  c.data_room_history_pin = std::move(pin);
  return c;
}

// A history built the way the commit compilers build it: each entry stores
// the pin computed over everything before it and itself.
template <typename Context>
void append(Context& context, std::string_view room, proto::ConfigurationCommit c) {
  // The pin must be computed before the commit is moved into the entry and before the entry joins
  // the history, because the function takes the earlier entries and the new commit separately.
  // Doing it later would hash a moved-from commit or count it twice.
  auto pin = v4::commit::compute_history_pin(room, context.history, c);
  typename Context::history_entry_type entry;
  entry.configuration_commit = std::move(c);
  entry.history_pin = pin;
  entry.participants_by_user = context.participants_by_user;
  context.history.push_back(std::move(entry));
}

TEST(HistoryPin, WorkedExamples) {
  EXPECT_EQ(hex(shared::initial_history_pin(kRoom)), kP0);
  // The commit with id "c" and nothing else encodes to 0a 01 63.
  const std::vector<CommitHistoryEntryV16> empty;
  // All three version namespaces must agree on the pin, although their history entry types may
  // differ.
  EXPECT_EQ(hex(v9::commit::compute_history_pin(kRoom, empty, commit("c"))), kP1);
  EXPECT_EQ(hex(v10::commit::compute_history_pin(kRoom, empty, commit("c"))), kP1);
  EXPECT_EQ(hex(v4::commit::compute_history_pin(kRoom, std::vector<CommitHistoryEntryV4>{}, commit("c"))), kP1);
}

TEST(HistoryPin, EveryPinCoversTheWholeSequenceFromTheRoomId) {
  CommitCompileContextV9 context;
  append(context, kRoom, commit("c"));
  append(context, kRoom, commit("d"));
  // P2 = SHA-256(R ‖ digest(c1) ‖ digest(c2)), not a chain over P1.
  auto d1 = codec::sha256(codec::hex_decode("0a0163").value());
  // In these bytes 0a marks field 1 as length-delimited, 01 is the length and 64 is the letter
  // "d"; only the last byte differs from the first commit.
  auto d2 = codec::sha256(codec::hex_decode("0a0164").value());
  // The hashed input is the raw room id followed by both 32-byte digests, here 2 + 32 + 32 = 66
  // bytes, with no separators or lengths in between.
  EXPECT_EQ(hex(context.history[1].history_pin),
            hex(codec::sha256(kRoom + shared::history_pin_bytes(d1) + shared::history_pin_bytes(d2))));

  // Changing an earlier commit, even only its own pin, changes every later pin.
  CommitCompileContextV9 changed;
  // Only the commit's own pin field differs from the first history. The second commit is the same
  // in both, so its changed pin shows that earlier commits flow into later pins.
  append(changed, kRoom, commit("c", "x"));
  append(changed, kRoom, commit("d"));
  EXPECT_NE(hex(changed.history[0].history_pin), hex(context.history[0].history_pin));
  EXPECT_NE(hex(changed.history[1].history_pin), hex(context.history[1].history_pin));

  // Another room id gives other pins for the same commits.
  CommitCompileContextV9 other;
  append(other, std::string("\x00\x12", 2), commit("c"));
  EXPECT_NE(hex(other.history[0].history_pin), hex(context.history[0].history_pin));
}

TEST(HistoryPin, StatesThatAPinNames) {
  CommitCompileContextV16 context;
  append(context, kRoom, commit("c"));
  append(context, kRoom, commit("d"));
  // The result counts the commits applied: 0 is the state before any commit, and the pin stored in
  // history[i] names state i + 1.
  auto state = [&](const std::string& pin) { return shared::find_history_state(kRoom, context.history, pin); };
  EXPECT_EQ(*state(shared::history_pin_bytes(shared::initial_history_pin(kRoom))), 0u);
  EXPECT_EQ(*state(shared::history_pin_bytes(context.history[0].history_pin)), 1u);
  EXPECT_EQ(*state(shared::history_pin_bytes(context.history[1].history_pin)), 2u);

  // P0 follows the room id of the commit being compiled; stored pins do not.
  auto other_room = std::string("\x00\x12", 2);
  EXPECT_FALSE(shared::find_history_state(other_room, context.history,
                                          shared::history_pin_bytes(shared::initial_history_pin(kRoom)))
                   .has_value());
  EXPECT_EQ(*shared::find_history_state(other_room, context.history,
                                        shared::history_pin_bytes(context.history[1].history_pin)),
            2u);

  // Well-formed but not a pin of this history: 31 bytes, 33 bytes, unknown.
  const std::string p0 = shared::history_pin_bytes(shared::initial_history_pin(kRoom));
  // The 31-byte and 33-byte pins share their leading bytes with the valid p0, so a lookup that
  // compared only a common prefix would wrongly accept them.
  for (const std::string& pin : {p0.substr(0, 31), p0 + "x", std::string(32, 'z'), std::string()}) {
    auto result = state(pin);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "History pin does not refer to an existing history");
  }
}

TEST(HistoryPin, HexadecimalMembers) {
  auto pin31 = shared::decode_history_pin(std::string(62, 'a'));
  ASSERT_TRUE(pin31.has_value());  // decodes; the state lookup refuses it
  EXPECT_EQ(pin31->size(), 31u);
  struct Row {
    std::string hex, message;
  };
  // The expected text for "zz" takes its ending from the codec itself, so this row fixes the
  // prefix and not the codec's wording. The v9 formatter must produce the same full message.
  for (const Row& row : std::vector<Row>{
           {std::string(63, 'a'), "Failed to decode history_pin: Odd number of digits"},
           {"zz", "Failed to decode history_pin: " + codec::hex_decode("zz").error().message},
       }) {
    auto result = shared::decode_history_pin(row.hex);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, row.message);
    EXPECT_EQ(v9::commit::format_history_pin_decode_error(codec::hex_decode(row.hex).error()), row.message);
  }
  auto room = shared::decode_enclave_data_room_id("0");
  ASSERT_FALSE(room.has_value());
  EXPECT_EQ(room.error().message, "Failed to decode enclave_data_room_id: Odd number of digits");
  EXPECT_EQ(*shared::decode_enclave_data_room_id("0011"), kRoom);
}

TEST(ResolveHistoryPin, FindsUsersAsTheyStoodInThePinnedState) {
  CommitCompileContextV4 context;
  Participant before{"a@x", {}};
  Participant after{"a@x", {ParticipantPermission{AnalystPermission{"n"}}}};
  shared::index_participants_by_user({before}, context.participants_by_user);
  append(context, kRoom, commit("c"));
  // Replaces the snapshot that append took, so that the two states differ: the context itself
  // still holds only `before`, while the state after the commit has `after` and the extra user
  // b@x.
  context.history[0].participants_by_user = {{"a@x", after}, {"b@x", Participant{"b@x", {}}}};

  const std::string p0 = shared::history_pin_bytes(shared::initial_history_pin(kRoom));
  const std::string p1 = shared::history_pin_bytes(context.history[0].history_pin);
  // The dereference unwraps the lookup result; what remains is an optional participant, because a
  // missing user and an unknown pin are reported differently.
  EXPECT_EQ(*v4::commit::resolve_history_pin(context, kRoom, p0, "a@x"), std::optional<Participant>(before));
  EXPECT_EQ(*v4::commit::resolve_history_pin(context, kRoom, p1, "a@x"), std::optional<Participant>(after));
  // A user absent from the state gives nothing and no error.
  EXPECT_EQ(*v4::commit::resolve_history_pin(context, kRoom, p0, "b@x"), std::nullopt);
  auto unknown = v4::commit::resolve_history_pin(context, kRoom, p0.substr(1), "a@x");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().message, "History pin does not refer to an existing history");
}

TEST(HistoryPin, KeptAndLengthDelimitedDigestsMatchTheEncoding) {
  // Bodies whose length takes one, two and three varint bytes.
  for (std::size_t size : {3u, 200u, 20000u}) {
    SCOPED_TRACE(size);
    const auto c = commit(std::string(size, 'c'));
    const auto digest = shared::commit_digest(c);
    std::string body;
    proto::encode(c, body);
    EXPECT_EQ(hex(digest), hex(codec::sha256(body)));
    // The length-delimited form starts with the body's length, which must be left out of the hash
    // for the digests to agree.
    EXPECT_EQ(hex(shared::length_delimited_commit_digest(proto::encode_length_delimited(c))), hex(digest));

    // A kept digest stands for its commit's encoding in every later pin.
    CommitCompileContextV4 context;
    append(context, kRoom, c);
    auto kept = context;
    kept.history[0].commit_digest = digest;
    // Emptying the commit proves that the digest alone is used: if the entry were encoded again,
    // the pin would differ from that of the untouched history.
    kept.history[0].configuration_commit = {};
    EXPECT_EQ(hex(shared::compute_history_pin(kRoom, kept.history, commit("d"))),
              hex(shared::compute_history_pin(kRoom, context.history, commit("d"))));
  }
}

}  // namespace
}  // namespace data_science_history_pin_test
}  // namespace tamric::data_science
