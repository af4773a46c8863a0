// Commit compilation, verification and the upgrade steps of versions 4 and 5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/sha256.h"
#include "data_science/v4/data_room.h"
#include "fixtures.h"
#include "data_science/shared/history_pin.h"
#include "data_science/v5/data_room.h"
#include "proto/codec.h"
#include "proto/text_form.h"

namespace tamric::data_science {
namespace data_science_v4_commit_verify_test {
namespace {

using namespace testing;  // NOLINT
using Strings = std::vector<std::string>;
using v4::CommitCompileContextV4;
using v4::DataScienceCommitV4;
using v4::DataScienceDataRoomV4;

// The length is given because the first byte is zero: built from the literal alone, the string
// would end there and be empty.
const std::string kRoomId = std::string("\x00\x11", 2);
const std::string kRoomHex = "0011";


// A room with a raw leaf r owned by a@x and a table leaf t.
CommitCompileContextV4 initial_context() {
  const std::string nodes = "[" + raw_leaf("r", "R") + "," + table_leaf("t", "T") + "]";
  const std::string participants = "[" + participant("a@x", R"([{"dataOwner":{"nodeId":"r"}}])") + "]";
  auto compiled = v4::data_room::compile_configuration(
      read<v4::DataScienceDataRoomConfigurationV4>(configuration(nodes, participants)), true);
  if (!compiled.has_value()) panic(compiled.error().message);
  // The second half of the result is the context that commits compile against. A call builds a
  // fresh one, so the tests do not share any history.
  return std::move(compiled->second);
}

// The node id doubles as the node name. In the dependency pair the second text is the node id, so
// the new node reads from r, which the initial room holds.
DataScienceCommitV4 make_commit(const std::string& id, const std::string& pin, const std::string& node_id,
                                const std::string& analysts) {
  return read<DataScienceCommitV4>(commit(id, kRoomHex, pin, sql_node(node_id, node_id, {{"t", "r"}}), analysts));
}

// "A:id" for an addition, "C:id" for a change.
Strings modifications(const proto::ConfigurationCommit& c) {
  Strings out;
  for (const auto& m : c.modifications) {
    if (const auto* add = std::get_if<proto::AddModification>(&*m.modification)) {
      out.push_back("A:" + add->element->id);
    } else {
      // What is not an addition must be a change here; on a delete std::get throws
      // std::bad_variant_access and the test fails.
      out.push_back("C:" + std::get<proto::ChangeModification>(*m.modification).element->id);
    }
  }
  return out;
}

// Returns a reference into the given modification, which therefore has to outlive it. The element
// must be a user permission, or the std::get at the end throws.
const proto::UserPermission& user_of(const proto::ConfigurationModification& m) {
  const auto& element = std::visit(
      [](const auto& k) -> const proto::ConfigurationElement& {
        // The branch is chosen at compile time, so the access to element is not compiled for a
        // delete; meeting one at run time panics.
        if constexpr (std::is_same_v<std::decay_t<decltype(k)>, proto::DeleteModification>) {
          panic("delete");
        } else {
          return *k.element;
        }
      },
      *m.modification);
  return std::get<proto::UserPermission>(*element.element);
}

Strings node_grants(const proto::UserPermission& u) {
  Strings out;
  for (const auto& p : u.permissions) {
    // Permissions of other kinds are passed over and the stored order is kept, so an expected list
    // such as r, s1 checks the grants for nodes without the rest.
    if (const auto* e = std::get_if<proto::ExecuteComputePermission>(&*p.permission)) out.push_back(e->compute_node_id);
  }
  return out;
}

// A template so that history entries of version 4 and version 5 contexts can both be handed in.
// The result is raw bytes and goes through hex() before it can stand in a commit's JSON.
template <typename Entry>
std::string pin_of(const Entry& entry) {
  return data_science::shared::history_pin_bytes(entry.history_pin);
}

// Gives the 32 raw bytes and not hex digits, because a pin is a hash over such bytes joined to the
// room id.
std::string digest_bytes(const std::string& bytes) {
  const auto d = codec::sha256(bytes);
  return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

TEST(DataScienceV4Commit, MergeCases) {
  const std::string p0 = initial_pin(kRoomId);
  // c1 is pinned to the initial state, which knows a@x but not new@x. One analyst therefore
  // becomes a change and the other an addition.
  auto first = v4::commit::compile(make_commit("c1", p0, "s1", R"(["a@x","new@x"])"), initial_context());
  ASSERT_TRUE(first.has_value()) << first.error().message;
  // Additions first, whatever the order of the analysts.
  EXPECT_EQ(modifications(first->configuration_commit), (Strings{"A:s1", "A:participant_new@x", "C:participant_a@x"}));
  // An added user gets the new node alone, while a changed one keeps earlier grants: new@x has s1,
  // and a@x has r from owning the leaf, then s1.
  EXPECT_EQ(node_grants(user_of(first->configuration_commit.modifications[1])), (Strings{"s1"}));
  EXPECT_EQ(node_grants(user_of(first->configuration_commit.modifications[2])), (Strings{"r", "s1"}));
  EXPECT_EQ(user_of(first->configuration_commit.modifications[1]).permissions.size(), 9u + 2u);
  EXPECT_EQ(first->configuration_commit.id, "c1");
  EXPECT_EQ(first->configuration_commit.name, "commit c1");
  EXPECT_EQ(first->configuration_commit.data_room_id, kRoomId);
  // The commit carries the pin it was built on, p0, and not the pin that results from it.
  EXPECT_EQ(hex(first->configuration_commit.data_room_history_pin), p0);
  // One commit gives one entry, so the initial pin is not in this list, though commits can refer
  // to it.
  ASSERT_EQ(first->context.history.size(), 1u);
  std::string encoded;
  proto::encode(first->configuration_commit, encoded);
  // The pin is the hash of the room id followed by the digest of the encoded commit, so a change
  // in the encoding of a commit changes the pin after it.
  const std::string p1 = digest_bytes(kRoomId + digest_bytes(encoded));
  EXPECT_EQ(pin_of(first->context.history[0]), p1);
  EXPECT_EQ(first->context.participants.back().user, "new@x");

  // A second commit on the initial state merges: the pinned state's grants,
  // and a user who joined later is added afresh with the same element id.
  auto second = v4::commit::compile(make_commit("c2", p0, "s2", R"(["new@x","a@x"])"), first->context);
  // The context now holds c1, but c2 is pinned to p0 and is built from that state: s1 appears in
  // neither user's grants below.
  ASSERT_TRUE(second.has_value()) << second.error().message;
  EXPECT_EQ(modifications(second->configuration_commit), (Strings{"A:s2", "A:participant_new@x", "C:participant_a@x"}));
  EXPECT_EQ(node_grants(user_of(second->configuration_commit.modifications[1])), (Strings{"s2"}));
  EXPECT_EQ(node_grants(user_of(second->configuration_commit.modifications[2])), (Strings{"r", "s2"}));
  EXPECT_EQ(hex(second->configuration_commit.data_room_history_pin), p0);
  std::string encoded2;
  proto::encode(second->configuration_commit, encoded2);
  // The digests of both commits are joined behind the room id, in the order they were compiled. c1
  // is part of the hash although c2 names p0 as its base, and p1 itself is not hashed again.
  EXPECT_EQ(pin_of(second->context.history[1]),
            digest_bytes(kRoomId + digest_bytes(encoded) + digest_bytes(encoded2)));
  // The context holds every grant.
  const auto& participants = second->context.participants;
  // While a commit shows the pinned state plus its own additions, the context adds everything up:
  // a@x has its data owner permission, s1 and s2, which makes 3, and new@x has s1 and s2.
  ASSERT_EQ(participants.size(), 2u);
  EXPECT_EQ(participants[0].permissions.size(), 3u);
  EXPECT_EQ(participants[1].permissions.size(), 2u);
  // The initial participants never change.
  EXPECT_EQ(second->context.participants_by_user.at("a@x").permissions.size(), 1u);

  // On P1 the state knows new@x with s1.
  auto third = v4::commit::compile(make_commit("c3", hex(p1), "s3", R"(["new@x"])"), second->context);
  // Pinned to p1, the commit sees c1 and not c2: new@x is now a change, and its grants are s1 and
  // s3 without s2.
  ASSERT_TRUE(third.has_value()) << third.error().message;
  EXPECT_EQ(modifications(third->configuration_commit), (Strings{"A:s3", "C:participant_new@x"}));
  EXPECT_EQ(node_grants(user_of(third->configuration_commit.modifications[1])), (Strings{"s1", "s3"}));

  // The same new id twice on an older state; an existing id on the latest.
  auto conflict = v4::commit::compile(make_commit("c3", p0, "s2", "[]"), second->context);
  // s2 is unknown at p0 but has been added by c2 since, so the clash is a merge conflict. The next
  // case pins the latest state, where r is already visible, and gets the other message.
  ASSERT_FALSE(conflict.has_value());
  EXPECT_EQ(conflict.error().message, "Merge conflict: Trying to add node that was added previously");
  auto exists = v4::commit::compile(make_commit("c3", hex(pin_of(second->context.history[1])), "r", "[]"),
                                    second->context);
  ASSERT_FALSE(exists.has_value());
  EXPECT_EQ(exists.error().message, "Node with id r already exists");
}

TEST(DataScienceV4Commit, PinsAndIds) {
  const std::string p0 = initial_pin(kRoomId);
  struct Case {
    std::string room_hex;
    std::string pin;
    std::string error;  // empty: compiles
  };
  std::string upper = p0;
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF.
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Text that decodes but matches no state gives the history message: 62 digits are 31 bytes, and
  // two digits more than 64 make 33. Text that cannot be decoded, such as the three digits of
  // "abc", gives the decoder's message. An empty room id compiles with its own initial pin, so
  // that pin follows from the commit's room id and not from the context.
  const std::vector<Case> cases{
      {kRoomHex, upper, ""},
      {"", initial_pin(""), ""},
      {kRoomHex, p0.substr(0, 62), "History pin does not refer to an existing history"},
      {kRoomHex, p0 + "00", "History pin does not refer to an existing history"},
      {kRoomHex, "", "History pin does not refer to an existing history"},
      {kRoomHex, std::string(64, '0'), "History pin does not refer to an existing history"},
      {kRoomHex, "abc", "Failed to decode history_pin: Odd number of digits"},
      {"z011", p0, "Failed to decode enclave_data_room_id: Invalid character 'z' at position 0"},
      // The room id is decoded before the pin.
      {"001", "abc", "Failed to decode enclave_data_room_id: Odd number of digits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room_hex + " / " + c.pin);
    // The context is built anew for each case, so node n of one row cannot clash with that of the
    // next.
    auto out = v4::commit::compile(
        read<DataScienceCommitV4>(commit("c", c.room_hex, c.pin, raw_leaf("n", "N"), "[]")), initial_context());
    if (c.error.empty()) {
      ASSERT_TRUE(out.has_value()) << out.error().message;
      EXPECT_EQ(modifications(out->configuration_commit), (Strings{"A:n"}));
    } else {
      ASSERT_FALSE(out.has_value());
      EXPECT_EQ(out.error().message, c.error);
    }
  }
}

TEST(DataScienceV4Commit, SpecificationsAndNodeFailures) {
  const std::string p0 = initial_pin(kRoomId);
  // The commit's specifications come first and serve its node.
  auto with_spec = v4::commit::compile(
      read<DataScienceCommitV4>(commit("c", kRoomHex, p0, sql_node("s", "S", {}, "null", "new"), "[]",
                                       "[" + spec("new", 5) + "]")),
      initial_context());
  ASSERT_TRUE(with_spec.has_value()) << with_spec.error().message;
  EXPECT_EQ(modifications(with_spec->configuration_commit), (Strings{"A:new", "A:s"}));
  // The specification is also recorded in the returned context, the one a further commit would
  // start from.
  EXPECT_EQ(with_spec->context.worker_protocols.at("new"), 5u);
  // Without the specification the same node fails, which shows that the initial context did not
  // supply "new".
  auto missing = v4::commit::compile(
      read<DataScienceCommitV4>(commit("c", kRoomHex, p0, sql_node("s", "S", {}, "null", "new"), "[]")),
      initial_context());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "No enclave specification found for 'new'");
}

TEST(DataScienceV4Verify, RoomAndCommits) {
  const std::string p0 = initial_pin(kRoomId);
  const std::string nodes = "[" + raw_leaf("r", "R") + "," + table_leaf("t", "T") + "]";
  const std::string participants = "[" + participant("a@x", R"([{"dataOwner":{"nodeId":"r"}}])") + "]";
  const std::string c1 = commit("c1", kRoomHex, p0, sql_node("s1", "S1", {{"t", "t"}}), R"(["a@x"])");
  // Both commits pin p0, so compiling the room has to merge c2 over c1. It does so here although
  // enableAutomergeFeature is false in the text.
  const std::string c2 = commit("c2", kRoomHex, p0, sql_node("s2", "S2", {}), R"(["b@x"])");
  // Members stand in the order of the writer and without spaces, since the room that verify
  // returns is compared with this text as a string.
  const std::string text = R"({"interactive":{"initialConfiguration":)" + configuration(nodes, participants) +
                           R"(,"commits":[)" + c1 + "," + c2 + R"(],"enableAutomergeFeature":false}})";
  auto compiled = v4::data_room::compile(read<DataScienceDataRoomV4>(text));
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message;
  ASSERT_EQ(compiled->commits.size(), 2u);

  // The compiled room verifies against its own JSON, through its encodings.
  const auto room = *proto::decode_length_delimited<proto::DataRoom>(proto::encode_length_delimited(compiled->data_room));
  auto ok = v4::data_room::verify(room, compiled->commits, read<DataScienceDataRoomV4>(text));
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(json::to_string(*ok), text);

  using Commits = std::vector<proto::ConfigurationCommit>;
  // Gives the mismatch message, or an empty string when verify succeeds or fails in another way,
  // so that the comparison at the call fails instead of reading a value that is not there. The
  // error holds either a string, for a mismatch, or a CompileError.
  auto mismatch = [&](const proto::DataRoom& given_room, const Commits& given_commits, const std::string& high) {
    auto r = v4::data_room::verify(given_room, given_commits, read<DataScienceDataRoomV4>(high));
    EXPECT_FALSE(r.has_value());
    if (r.has_value()) return std::string();
    const auto* message = std::get_if<std::string>(&r.error().value);
    EXPECT_NE(message, nullptr);
    return message ? *message : std::string();
  };
  // The side called "Expected" is the encoding that was handed in; "but got" is what the
  // high-level text compiles to.
  const std::string expected_text = "Expected: " + proto::debug_text(room, compiled->commits, proto::Layout::SingleLine);
  // Commits reordered, one missing.
  std::vector<proto::ConfigurationCommit> swapped{compiled->commits[1], compiled->commits[0]};
  EXPECT_EQ(mismatch(room, swapped, text),
            "Expected: " + proto::debug_text(room, swapped, proto::Layout::SingleLine) + " but got: " +
                proto::debug_text(compiled->data_room, compiled->commits, proto::Layout::SingleLine));
  // Searching backwards from position 0 can match at the start alone, so this is a test for a
  // prefix.
  EXPECT_EQ(mismatch(room, {compiled->commits[0]}, text).rfind("Expected: (DataRoom { ", 0), 0u);
  auto no_governance = room;
  no_governance.governance_protocol.reset();
  EXPECT_NE(mismatch(no_governance, compiled->commits, text).find("governance_protocol: None"), std::string::npos);
  // One byte changed on the high-level side: the title.
  std::string retitled = text;
  retitled.replace(retitled.find("\"Room\""), 6, "\"Roon\"");
  const std::string changed = mismatch(room, compiled->commits, retitled);
  EXPECT_EQ(changed.rfind(expected_text + " but got: (DataRoom { id: \"room\", name: \"Roon\"", 0), 0u) << changed;
  // One byte changed on the low-level side: a node name inside a commit's encoding.
  std::string commit_bytes = proto::encode_length_delimited(compiled->commits[0]);
  // Changing the 1 of S1 to 9 keeps the length, so the length prefixes around the name still fit
  // and the bytes decode. The capital S finds the node's name and not its id s1.
  commit_bytes[commit_bytes.find("S1") + 1] = '9';
  auto altered = *proto::decode_length_delimited<proto::ConfigurationCommit>(commit_bytes);
  const std::string m = mismatch(room, {altered, compiled->commits[1]}, text);
  EXPECT_EQ(m.rfind("Expected: (DataRoom { ", 0), 0u);
  // S9 is found in front of the divider, on the side handed in, and S1 behind it, on the compiled
  // side.
  EXPECT_LT(m.find("node_name: \"S9\""), m.find(" but got: "));
  EXPECT_GT(m.find("node_name: \"S1\""), m.find(" but got: "));
  // A failing second commit fails the whole room.
  std::string second_fails = text;
  // The replacement reuses the id s1, which c1 has already added on the same pin, so it is the
  // second commit that runs into the conflict.
  second_fails.replace(second_fails.find(c2), c2.size(),
                       commit("c2", kRoomHex, p0, sql_node("s1", "S2", {}), R"(["b@x"])"));
  auto failing = v4::data_room::compile(read<DataScienceDataRoomV4>(second_fails));
  ASSERT_FALSE(failing.has_value());
  EXPECT_EQ(failing.error().message, "Merge conflict: Trying to add node that was added previously");
  // A room that does not compile: a compile failure, nothing compared.
  std::string broken = text;
  // 28 is the length of {"dataOwner":{"nodeId":"r"}}. The participant then owns q, an id that no
  // node in the room has.
  broken.replace(broken.find(R"({"dataOwner":{"nodeId":"r"}})"), 28, R"({"dataOwner":{"nodeId":"q"}})");
  auto failed = v4::data_room::verify(room, compiled->commits, read<DataScienceDataRoomV4>(broken));
  ASSERT_FALSE(failed.has_value());
  // The type held by the error tells a room that fails to compile from one that compiles to
  // something else.
  ASSERT_TRUE(std::holds_alternative<CompileError>(failed.error().value));
  EXPECT_EQ(std::get<CompileError>(failed.error().value).message, "No node found for 'q'");
}

TEST(DataScienceV4Verify, Commit) {
  const std::string p0 = initial_pin(kRoomId);
  // The calls below start from this state, in which s1 does not exist yet. Had one of them left c1
  // behind in it, the next would fail on a node id already in use.
  const auto context = initial_context();
  const std::string text = commit("c1", kRoomHex, p0, sql_node("s1", "S1", {}), R"(["a@x"])");
  auto compiled = v4::commit::compile(read<DataScienceCommitV4>(text), context);
  ASSERT_TRUE(compiled.has_value());
  for (int i = 0; i < 2; ++i) {  // twice with copies of one context
    auto ok = v4::commit::verify(compiled->configuration_commit, read<DataScienceCommitV4>(text), context);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(json::to_string(*ok), text);
  }
  std::string renamed = text;
  renamed.replace(renamed.find("commit c1"), 9, "commit c2");
  auto mismatch = v4::commit::verify(compiled->configuration_commit, read<DataScienceCommitV4>(renamed), context);
  ASSERT_FALSE(mismatch.has_value());
  // The renamed commit is compiled separately to get the text of the "but got" side.
  auto recompiled = v4::commit::compile(read<DataScienceCommitV4>(renamed), context);
  EXPECT_EQ(std::get<std::string>(mismatch.error().value),
            "Expected: " + proto::debug_text(compiled->configuration_commit, proto::Layout::SingleLine) +
                " but got: " + proto::debug_text(recompiled->configuration_commit, proto::Layout::SingleLine));
  // A pin the context does not know.
  std::string other = text;
  // 64 times the digit a is well-formed hex for 32 bytes, so decoding passes and the lookup fails.
  // The result is a compile error, and no texts are compared.
  other.replace(other.find(p0), 64, std::string(64, 'a'));
  auto unknown = v4::commit::verify(compiled->configuration_commit, read<DataScienceCommitV4>(other), context);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(std::get<CompileError>(unknown.error().value).message, "History pin does not refer to an existing history");
}

TEST(DataScienceV5Verify, RoomThroughV5) {
  const std::string p0 = initial_pin(kRoomId);
  // The third argument of configuration appends the member that version 5 adds. It is set to true,
  // so the text comparison below would show a value lost on the way.
  const std::string text = R"({"interactive":{"initialConfiguration":)" +
                           configuration("[" + table_leaf("t", "T") + "]", "[]", R"(,"enableAllowEmptyFilesInValidation":true)") +
                           R"(,"commits":[)" + commit("c1", kRoomHex, p0, sql_node("s", "S", {{"a", "t"}}), R"(["a@x"])") +
                           R"(],"enableAutomergeFeature":true}})";
  auto compiled = v5::data_room::compile(read<v5::DataScienceDataRoomV5>(text));
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message;
  auto ok = v5::data_room::verify(compiled->data_room, compiled->commits, read<v5::DataScienceDataRoomV5>(text));
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(json::to_string(*ok), text);
  // The context continues with a further commit.
  auto next = v5::commit::compile(
      read<v5::DataScienceCommitV5>(commit("c2", kRoomHex, hex(pin_of(compiled->context.history[0])),
                                           raw_leaf("n", "N"), "[]")),
      compiled->context);
  // The commit names the pin of history[0], the state after c1, turned from bytes into hex for the
  // JSON.
  ASSERT_TRUE(next.has_value()) << next.error().message;
}

TEST(DataScienceUpgrade, V4ToV5ToV6) {
  const std::string p0 = initial_pin(kRoomId);
  // Upgrading converts the form without compiling: this node depends on one that does not exist
  // and is listed twice, and the pins pin1 and pin2 are not hex, yet all of it is carried over.
  const std::string post = R"({"id":"p","name":"P","kind":{"computation":{"kind":{"post":{"specificationId":"x",)"
                           R"("dependency":"missing","useMockBackend":true}}}}})";
  const std::string nodes = "[" + table_leaf("t", "T") + "," + post + "," + post + "]";
  const std::string v4_text = R"({"interactive":{"initialConfiguration":)" + configuration(nodes, "[]") +
                              R"(,"commits":[)" + commit("c1", kRoomHex, "pin1", table_leaf("u", "U"), R"(["a@x"])") +
                              "," + commit("c2", kRoomHex, "pin2", post, "[]") +
                              R"(],"enableAutomergeFeature":true}})";
  const auto v5_room = v4::data_room::upgrade(read<DataScienceDataRoomV4>(v4_text));
  std::string v5_expected = v4_text;
  // The new flag of version 5 is written right behind this member, so the expected text is the
  // version 4 text with one insertion.
  const std::string last = "\"enableSafePythonWorkerStacktrace\":false";
  v5_expected.insert(v5_expected.find(last) + last.size(), ",\"enableAllowEmptyFilesInValidation\":false");
  EXPECT_EQ(json::to_string(v5_room), v5_expected);

  // Whatever version 5 held, version 6 starts with the flag false.
  std::string v5_true = v5_expected;
  v5_true.replace(v5_true.find("\"enableAllowEmptyFilesInValidation\":false"), 41,
                  "\"enableAllowEmptyFilesInValidation\":true");
  for (const std::string& source : {v5_expected, v5_true}) {
    const auto v6_room = v5::data_room::upgrade(read<v5::DataScienceDataRoomV5>(source));
    // The expected text starts from the false form for both sources, so the true in v5_true has to
    // be dropped. enableAirlock follows the flag and is false as well.
    std::string v6_expected = v5_expected;
    const std::string flag = "\"enableAllowEmptyFilesInValidation\":false";
    v6_expected.insert(v6_expected.find(flag) + flag.size(), ",\"enableAirlock\":false");
    EXPECT_EQ(json::to_string(v6_room), v6_expected);
  }

  const std::string static_v4 = R"({"static":)" + configuration("[]", "[]") + "}";
  const auto static_v5 = v4::data_room::upgrade(read<DataScienceDataRoomV4>(static_v4));
  ASSERT_EQ(static_v5.value.index(), 0u);
  const auto& configuration_v5 = std::get<0>(static_v5.value);
  // The casts pick the members that both versions share, so the comparison leaves out the new
  // flag, which the next line checks.
  EXPECT_EQ(static_cast<const v4::ConfigurationMembers&>(configuration_v5),
            static_cast<const v4::ConfigurationMembers&>(std::get<0>(read<DataScienceDataRoomV4>(static_v4).value)));
  EXPECT_FALSE(configuration_v5.enable_allow_empty_files_in_validation);
}

}  // namespace
}  // namespace data_science_v4_commit_verify_test
}  // namespace tamric::data_science
