// Commits, verification, documents and upgrades of versions 6 to 11.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../v4/fixtures.h"
#include "data_science/dispatch.h"
#include "data_science/shared/history_pin.h"
#include "data_science/v6/data_room.h"
#include "data_science/v7/data_room.h"
#include "data_science/v8/data_room.h"
#include "data_science/v9/data_room.h"
#include "data_science/v12/data_room.h"
#include "data_science/v9/shared/node.h"
#include "data_science/v10/data_room.h"
#include "data_science/v11/data_room.h"
#include "data_science/v13/data_room.h"
#include "data_science/v14/data_room.h"
#include "data_science/v15/data_room.h"
#include "proto/codec.h"
#include "proto/text_form.h"

namespace tamric::data_science {
namespace data_science_v6_commit_verify_test {
namespace {

using namespace testing;  // NOLINT
using Strings = std::vector<std::string>;

// The length argument is needed because the first byte is zero: built from the literal alone, the
// string would end there and be empty. With it the id is the two bytes 0x00 and 0x11.
const std::string kRoomId = std::string("\x00\x11", 2);
// The same two bytes as kRoomId in hex, the form in which a commit's text names its room. Both
// constants must change together, since the pins are computed from the bytes and the commits carry
// the hex.
const std::string kRoomHex = "0011";
// Starts with a comma because it is appended after the other members of a configuration. The
// upgrade test also searches for this exact text to replace it, so the order and spacing of the
// flags matter.
const std::string kV6Flags = R"(,"enableAllowEmptyFilesInValidation":false,"enableAirlock":true)";

// The compilers of one version, for tests that run over both.
template <std::size_t Version>
struct V;
// The primary template is declared but not defined, so a test over a version without a
// specialization fails to compile. Each specialization turns description text into that version's
// own type and passes it to that version's namespace, which lets one test body run over several
// versions.
template <>
struct V<6> {
  using Room = DataScienceDataRoomV6;
  using Commit = DataScienceCommitV6;
  static auto compile_room(const std::string& t) { return v6::data_room::compile(read<Room>(t)); }
  // The context comes in by value and is moved on into the compiler. A caller that passes a
  // context it holds therefore gives away a copy, and can compile several commits from the same
  // starting state.
  static auto compile_commit(const std::string& t, CommitCompileContextV6 c) {
    return v6::commit::compile(read<Commit>(t), std::move(c));
  }
  // Takes the compiled commit to check, the description it should come from, and the context as it
  // was before that commit. With a later context the description would be compiled against a
  // history that already holds the commit.
  static auto verify_commit(const proto::ConfigurationCommit& given, const std::string& t, CommitCompileContextV6 c) {
    return v6::commit::verify(given, read<Commit>(t), std::move(c));
  }
  // The compiled room and its commits are checked together against one description, so the number
  // and the order of the commits count as well as their content.
  static auto verify_room(const proto::DataRoom& r, const std::vector<proto::ConfigurationCommit>& c,
                          const std::string& t) {
    return v6::data_room::verify(r, c, read<Room>(t));
  }
};
template <>
struct V<7> {
  using Room = DataScienceDataRoomV7;
  using Commit = DataScienceCommitV7;
  static auto compile_room(const std::string& t) { return v7::data_room::compile(read<Room>(t)); }
  static auto compile_commit(const std::string& t, CommitCompileContextV7 c) {
    return v7::commit::compile(read<Commit>(t), std::move(c));
  }
  static auto verify_commit(const proto::ConfigurationCommit& given, const std::string& t, CommitCompileContextV7 c) {
    return v7::commit::verify(given, read<Commit>(t), std::move(c));
  }
  static auto verify_room(const proto::DataRoom& r, const std::vector<proto::ConfigurationCommit>& c,
                          const std::string& t) {
    return v7::data_room::verify(r, c, read<Room>(t));
  }
};

template <>
struct V<8> {
  using Room = DataScienceDataRoomV8;
  using Commit = DataScienceCommitV8;
  static auto compile_room(const std::string& t) { return v8::data_room::compile(read<Room>(t)); }
  static auto compile_commit(const std::string& t, CommitCompileContextV8 c) {
    return v8::commit::compile(read<Commit>(t), std::move(c));
  }
  static auto verify_commit(const proto::ConfigurationCommit& given, const std::string& t, CommitCompileContextV8 c) {
    return v8::commit::verify(given, read<Commit>(t), std::move(c));
  }
  static auto verify_room(const proto::DataRoom& r, const std::vector<proto::ConfigurationCommit>& c,
                          const std::string& t) {
    return v8::data_room::verify(r, c, read<Room>(t));
  }
};

template <>
struct V<9> {
  using Room = DataScienceDataRoomV9;
  using Commit = DataScienceCommitV9;
  static auto compile_room(const std::string& t) { return v9::data_room::compile(read<Room>(t)); }
  static auto compile_commit(const std::string& t, CommitCompileContextV9 c) {
    return v9::commit::compile(read<Commit>(t), std::move(c));
  }
  static auto verify_commit(const proto::ConfigurationCommit& given, const std::string& t, CommitCompileContextV9 c) {
    return v9::commit::verify(given, read<Commit>(t), std::move(c));
  }
  static auto verify_room(const proto::DataRoom& r, const std::vector<proto::ConfigurationCommit>& c,
                          const std::string& t) {
    return v9::data_room::verify(r, c, read<Room>(t));
  }
};

template <>
struct V<10> {
  using Room = DataScienceDataRoomV10;
  using Commit = DataScienceCommitV10;
  static auto compile_room(const std::string& t) { return v10::data_room::compile(read<Room>(t)); }
  static auto compile_commit(const std::string& t, CommitCompileContextV10 c) {
    return v10::commit::compile(read<Commit>(t), std::move(c));
  }
  static auto verify_commit(const proto::ConfigurationCommit& given, const std::string& t, CommitCompileContextV10 c) {
    return v10::commit::verify(given, read<Commit>(t), std::move(c));
  }
  static auto verify_room(const proto::DataRoom& r, const std::vector<proto::ConfigurationCommit>& c,
                          const std::string& t) {
    return v10::data_room::verify(r, c, read<Room>(t));
  }
};

template <>
struct V<11> {
  using Room = DataScienceDataRoomV11;
  using Commit = DataScienceCommitV11;
  static auto compile_room(const std::string& t) { return v11::data_room::compile(read<Room>(t)); }
  static auto compile_commit(const std::string& t, CommitCompileContextV11 c) {
    return v11::commit::compile(read<Commit>(t), std::move(c));
  }
  static auto verify_commit(const proto::ConfigurationCommit& given, const std::string& t, CommitCompileContextV11 c) {
    return v11::commit::verify(given, read<Commit>(t), std::move(c));
  }
  static auto verify_room(const proto::DataRoom& r, const std::vector<proto::ConfigurationCommit>& c,
                          const std::string& t) {
    return v11::data_room::verify(r, c, read<Room>(t));
  }
};

template <>
struct V<12> {
  using Room = DataScienceDataRoomV12;
  using Commit = DataScienceCommitV12;
  static auto compile_room(const std::string& t) { return v12::data_room::compile(read<Room>(t)); }
  static auto compile_commit(const std::string& t, CommitCompileContextV12 c) {
    return v12::commit::compile(read<Commit>(t), std::move(c));
  }
  static auto verify_commit(const proto::ConfigurationCommit& given, const std::string& t, CommitCompileContextV12 c) {
    return v12::commit::verify(given, read<Commit>(t), std::move(c));
  }
  static auto verify_room(const proto::DataRoom& r, const std::vector<proto::ConfigurationCommit>& c,
                          const std::string& t) {
    return v12::data_room::verify(r, c, read<Room>(t));
  }
};

// The highest version the templated tests can run over. Extending them to a later one needs a
// further specialization here and then a call in each TEST that lists the versions.
template <>
struct V<13> {
  using Room = DataScienceDataRoomV13;
  using Commit = DataScienceCommitV13;
  static auto compile_room(const std::string& t) { return v13::data_room::compile(read<Room>(t)); }
  static auto compile_commit(const std::string& t, CommitCompileContextV13 c) {
    return v13::commit::compile(read<Commit>(t), std::move(c));
  }
  static auto verify_commit(const proto::ConfigurationCommit& given, const std::string& t, CommitCompileContextV13 c) {
    return v13::commit::verify(given, read<Commit>(t), std::move(c));
  }
  static auto verify_room(const proto::DataRoom& r, const std::vector<proto::ConfigurationCommit>& c,
                          const std::string& t) {
    return v13::data_room::verify(r, c, read<Room>(t));
  }
};

// The shared starting state: leaves r and t, and one participant a@x who is data owner of r. Tests
// rely on these ids, for example when a commit adds a second r or when a@x is expected as a change
// and not as an addition. The flags come last, so a further member can be put in just before the
// closing brace.
const std::string kConfiguration =
    configuration("[" + raw_leaf("r", "R") + "," + table_leaf("t", "T") + "]",
                  "[" + participant("a@x", R"([{"dataOwner":{"nodeId":"r"}}])") + "]", kV6Flags);

// Joins the commit texts with commas inside an interactive room; an empty list gives an empty
// commits array. An item may itself hold several commits already joined by commas, since the items
// are only pasted in, and the V6 and V9 upgrade tests use it that way.
std::string interactive(const Strings& commits, const std::string& config = kConfiguration) {
  std::string list;
  for (const auto& c : commits) list += (list.empty() ? "" : ",") + c;
  return R"({"interactive":{"initialConfiguration":)" + config + R"(,"commits":[)" + list +
         R"(],"enableAutomergeFeature":false}})";
}

// Commit texts carry pins as hex while the context keeps digests, so a pin taken from a history
// entry goes through here before it is written into the next commit.
std::string pin_hex(const codec::Sha256Digest& pin) { return hex(data_science::shared::history_pin_bytes(pin)); }

// "A:id" for an addition, "C:id" for a change.
Strings modifications(const proto::ConfigurationCommit& c) {
  Strings out;
  for (const auto& m : c.modifications) {
    if (const auto* add = std::get_if<proto::AddModification>(&*m.modification)) {
      out.push_back("A:" + add->element->id);
    } else {
      out.push_back("C:" + std::get<proto::ChangeModification>(*m.modification).element->id);
    }
  }
  return out;
}

// Builds a chain in which c1 is pinned to the initial state, c2 to the state after c1, and c3
// again to the initial state although two commits already exist. Each step compiles on the context
// returned by the one before. The same three texts are then compiled as one room and must give
// equal commits. It returns void because the ASSERT macros need that.
template <std::size_t N>
void three_commits_one_stale() {
  using Version = V<N>;
  const std::string p0 = initial_pin(kRoomId);
  auto start = Version::compile_room(interactive({}));
  ASSERT_TRUE(start.has_value()) << start.error().message;
  const std::string c1 = commit("c1", kRoomHex, p0, sql_node("s1", "S1", {{"a", "t"}}), R"(["a@x","new@x"])");
  auto first = Version::compile_commit(c1, start->context);
  ASSERT_TRUE(first.has_value()) << first.error().message;
  // The node's element comes first, then the participants. The commit lists a@x before new@x, yet
  // the addition of new@x precedes the change of a@x, so additions are placed ahead of changes
  // whatever the listed order.
  EXPECT_EQ(modifications(first->configuration_commit), (Strings{"A:s1", "A:participant_new@x", "C:participant_a@x"}));
  // Entry 0 of the history holds the pin after c1, so this commit sees both the node s1 it reads
  // from and the participant new@x that c1 added.
  const std::string c2 = commit("c2", kRoomHex, pin_hex(first->context.history[0].history_pin),
                                sqlite_node("s2", "S2", {{"a", "s1"}}), R"(["new@x"])");
  auto second = Version::compile_commit(c2, first->context);
  ASSERT_TRUE(second.has_value()) << second.error().message;
  // One sqlite node gives two elements, a configuration and a container. Here new@x is a change,
  // because the pinned state already includes the addition made by c1.
  EXPECT_EQ(modifications(second->configuration_commit),
            (Strings{"A:s2_configuration", "A:s2_container", "C:participant_new@x"}));
  // Written against the initial state: new@x was no participant then.
  const std::string c3 = commit("c3", kRoomHex, p0, sql_node("s3", "S3", {}), R"(["new@x","a@x"])");
  auto third = Version::compile_commit(c3, second->context);
  ASSERT_TRUE(third.has_value()) << third.error().message;
  EXPECT_EQ(modifications(third->configuration_commit), (Strings{"A:s3", "A:participant_new@x", "C:participant_a@x"}));
  // The compiled commit keeps the pin it was written against and is not moved to the newest one.
  // The history still grows by one entry for it, to three.
  EXPECT_EQ(hex(third->configuration_commit.data_room_history_pin), p0);
  EXPECT_EQ(third->context.history.size(), 3u);
  // The participants as the pins name them.
  const std::string p0_bytes = data_science::shared::history_pin_bytes(
      data_science::shared::initial_history_pin(kRoomId));
  // The lookup takes the raw pin bytes, not their hex. Its result has two levels: the outer one
  // fails when the pin is unknown, the inner one is empty when the pin is known but the
  // participant did not exist at that point. The version 6 function is called for every N, so the
  // later contexts must stay usable with it.
  auto at_p0 = v6::commit::find_participant_at_history_pin(third->context, kRoomId, p0_bytes, "new@x");
  ASSERT_TRUE(at_p0.has_value());
  EXPECT_FALSE(at_p0->has_value());
  const std::string p1_bytes = data_science::shared::history_pin_bytes(third->context.history[0].history_pin);
  auto at_p1 = v6::commit::find_participant_at_history_pin(third->context, kRoomId, p1_bytes, "new@x");
  ASSERT_TRUE(at_p1.has_value() && at_p1->has_value());
  // Only the permission from c1 counts at this pin. The change that c2 makes to new@x comes later
  // in the history and must not show.
  EXPECT_EQ((*at_p1)->permissions.size(), 1u);
  // The value has the 32 bytes of a real pin, so what is refused is its absence from the history
  // and not its length.
  EXPECT_EQ(v6::commit::find_participant_at_history_pin(third->context, kRoomId, std::string(32, 'x'), "new@x")
                .error()
                .message,
            "History pin does not refer to an existing history");

  // The room compiles its commits the same way, and verifies.
  const std::string room = interactive({c1, c2, c3});
  auto whole = Version::compile_room(room);
  ASSERT_TRUE(whole.has_value()) << whole.error().message;
  // Fatal, because the lines below index up to the third commit.
  ASSERT_EQ(whole->commits.size(), 3u);
  EXPECT_TRUE(whole->commits[0] == first->configuration_commit);
  EXPECT_TRUE(whole->commits[1] == second->configuration_commit);
  EXPECT_TRUE(whole->commits[2] == third->configuration_commit);
  auto verified = Version::verify_room(whole->data_room, whole->commits, room);
  ASSERT_TRUE(verified.has_value());
  // Written back as read (version 8 adds its absent spark flag).
  EXPECT_EQ(json::to_string(*verified), json::to_string(read<typename Version::Room>(room)));
  // The same three commits with the first two exchanged. Nothing is missing or altered, so a
  // mismatch here shows that the order is compared.
  std::vector<proto::ConfigurationCommit> swapped{whole->commits[1], whole->commits[0], whole->commits[2]};
  auto mismatch = Version::verify_room(whole->data_room, swapped, room);
  ASSERT_FALSE(mismatch.has_value());
  // The error is a variant whose string alternative holds a mismatch. The expected side prints
  // what was handed in, and the got side prints what the description compiles to.
  EXPECT_EQ(std::get<std::string>(mismatch.error().value),
            "Expected: " + proto::debug_text(whole->data_room, swapped, proto::Layout::SingleLine) + " but got: " +
                proto::debug_text(whole->data_room, whole->commits, proto::Layout::SingleLine));

  // Commit verification on a kept context.
  ASSERT_TRUE(Version::verify_commit(second->configuration_commit, c2, first->context).has_value());
  std::string renamed = c2;
  // Nine is the length of "commit c2", the name the fixture gives this commit. If the fixture's
  // naming changed, find would return npos and replace would throw.
  renamed.replace(renamed.find("commit c2"), 9, "commit cX");
  auto renamed_result = Version::verify_commit(second->configuration_commit, renamed, first->context);
  ASSERT_FALSE(renamed_result.has_value());
  // rfind with position 0 asks whether the text starts with the given prefix. The check stops
  // after the name, where the two sides first differ: the given commit still says c2 and the
  // recompiled one says cX.
  EXPECT_EQ(std::get<std::string>(renamed_result.error().value).rfind(
                "Expected: " + proto::debug_text(second->configuration_commit, proto::Layout::SingleLine) +
                    " but got: ConfigurationCommit { id: \"c2\", name: \"commit cX\"",
                0),
            0u);
}

// A failed ASSERT returns only from the helper and not from this test, so the remaining versions
// still run.
TEST(DataScienceV6Commit, ThreeCommitsOneOnAStalePin) {
  three_commits_one_stale<6>();
  three_commits_one_stale<7>();
  three_commits_one_stale<8>();
  three_commits_one_stale<9>();
  three_commits_one_stale<10>();
  three_commits_one_stale<11>();
  three_commits_one_stale<12>();
  three_commits_one_stale<13>();
}

// Sets up a room with one commit that adds s1, then tries a second commit in several forms. Each
// case starts from the same first context, passed as a copy, so no case depends on an earlier one.
template <std::size_t N>
void commit_failures() {
  using Version = V<N>;
  const std::string p0 = initial_pin(kRoomId);
  auto start = Version::compile_room(interactive({}));
  ASSERT_TRUE(start.has_value());
  auto first = Version::compile_commit(commit("c1", kRoomHex, p0, sql_node("s1", "S1", {}), "[]"), start->context);
  ASSERT_TRUE(first.has_value());
  const std::string p1 = pin_hex(first->context.history[0].history_pin);
  // An empty error means the commit must compile; otherwise the whole message must match exactly.
  struct Case {
    std::string room_hex;
    std::string pin;
    std::string node;
    std::string error;
  };
  // Bad hex is reported first, with positions counted from zero: in "001x" the x is at 3. A pin
  // one byte short or long decodes but matches no history entry. For a node id already in use, the
  // pin picks the message: r is in the initial configuration, yet with the old pin p0 it is a
  // merge conflict, and with the current pin p1 it already exists. The last case shows that the
  // setup itself compiles.
  const std::vector<Case> cases{
      {kRoomHex, "abc", raw_leaf("n", "N"), "Failed to decode history_pin: Odd number of digits"},
      {"001x", p0, raw_leaf("n", "N"), "Failed to decode enclave_data_room_id: Invalid character 'x' at position 3"},
      {kRoomHex, p0.substr(0, 62), raw_leaf("n", "N"), "History pin does not refer to an existing history"},
      {kRoomHex, p1 + "00", raw_leaf("n", "N"), "History pin does not refer to an existing history"},
      {kRoomHex, p0, raw_leaf("s1", "N"), "Merge conflict: Trying to add node that was added previously"},
      {kRoomHex, p0, raw_leaf("r", "N"), "Merge conflict: Trying to add node that was added previously"},
      {kRoomHex, p1, raw_leaf("r", "N"), "Node with id r already exists"},
      {kRoomHex, p1, sql_node("q", "Q", {{"a", "zz"}}), "No node found for 'zz'"},
      {kRoomHex, p1, raw_leaf("n", "N"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room_hex + " " + c.pin + " " + c.node);
    auto out = Version::compile_commit(commit("c2", c.room_hex, c.pin, c.node, "[]"), first->context);
    if (c.error.empty()) {
      ASSERT_TRUE(out.has_value()) << out.error().message;
    } else {
      ASSERT_FALSE(out.has_value());
      EXPECT_EQ(out.error().message, c.error);
    }
  }
}

TEST(DataScienceV6Commit, Failures) {
  commit_failures<6>();
  commit_failures<7>();
  commit_failures<8>();
  commit_failures<9>();
  commit_failures<10>();
  commit_failures<11>();
  commit_failures<12>();
  commit_failures<13>();
}

// Covers what the chained test leaves out: an address listed twice, a commit that brings its own
// specification, a commit without analysts, and the pins computed from the context.
TEST(DataScienceV9Commit, AnalystsAndSpecifications) {
  const std::string p0 = initial_pin(kRoomId);
  auto start = V<9>::compile_room(interactive({}));
  ASSERT_TRUE(start.has_value()) << start.error().message;
  // An address listed twice is processed twice: added, then changed.
  auto twice = V<9>::compile_commit(
      commit("c1", kRoomHex, p0, raw_leaf("n", "N"), R"(["b@x","b@x"])", "[" + spec("extra", 7) + "]"),
      start->context);
  ASSERT_TRUE(twice.has_value()) << twice.error().message;
  // The specification's element comes before the node's, and the participants come last.
  EXPECT_EQ(modifications(twice->configuration_commit),
            (Strings{"A:extra", "A:n", "A:participant_b@x", "C:participant_b@x"}));
  // The number given to spec for "extra" is what the context records as its worker protocol, so
  // later commits on this context can find it.
  EXPECT_EQ(twice->context.worker_protocols.at("extra"), 7u);
  // These are a@x from the configuration and b@x from the commit. The repeated address makes no
  // third participant; its second pass adds a second permission to the entry at index 1.
  ASSERT_EQ(twice->context.participants.size(), 2u);
  EXPECT_EQ(twice->context.participants[1].permissions.size(), 2u);
  // Without analysts only the node's elements (its own and the shared
  // validation elements).
  auto none = V<9>::compile_commit(commit("c2", kRoomHex, pin_hex(twice->context.history[0].history_pin),
                                          table_leaf("u", "U"), "[]"),
                                   twice->context);
  ASSERT_TRUE(none.has_value()) << none.error().message;
  const Strings added = modifications(none->configuration_commit);
  ASSERT_FALSE(added.empty());
  EXPECT_EQ(added.front(), "A:u_leaf");
  // A change starts with "C:" and so fails this check too. An empty analyst list must therefore
  // touch no participant, neither a new one nor a@x.
  for (const auto& m : added) {
    EXPECT_TRUE(m.rfind("A:u_", 0) == 0 || m.rfind("A:__validation", 0) == 0) << m;
  }
  // The known pins of the context: P0, then one per entry.
  const auto pins = v9::shared::known_history_pins(none->context, kRoomId);
  // For two commits these are the initial pin, the pin after c1 and the pin after c2. Entry i of
  // the history therefore matches pin i + 1.
  ASSERT_EQ(pins.size(), 3u);
  EXPECT_EQ(pin_hex(pins[0]), p0);
  EXPECT_EQ(pins[2], none->context.history[1].history_pin);
  // The history passed in must end just before the commit whose pin is wanted. Here it holds only
  // the first commit, and the result equals the pin stored in entry 1 for the second.
  EXPECT_EQ(v9::commit::compute_history_pin(kRoomId, twice->context.history, none->configuration_commit),
            none->context.history[1].history_pin);
}

// Compiles one interactive room with two commits, confirms that it verifies, and then alters one
// aspect at a time: the commits, the order of elements, the policy and the pin. The altered copies
// leave the compiled room as it was for the next check.
TEST(DataScienceV9Verify, RoomsAndCommits) {
  const std::string p0 = initial_pin(kRoomId);
  auto start = V<9>::compile_room(interactive({}));
  ASSERT_TRUE(start.has_value());
  const std::string c1 = commit("c1", kRoomHex, p0, sql_node("s1", "S1", {{"a", "t"}}), R"(["a@x"])");
  auto first = V<9>::compile_commit(c1, start->context);
  ASSERT_TRUE(first.has_value());
  const std::string c2 = commit("c2", kRoomHex, pin_hex(first->context.history[0].history_pin), raw_leaf("n", "N"),
                                R"(["a@x"])");
  const std::string room = interactive({c1, c2});
  auto whole = V<9>::compile_room(room);
  ASSERT_TRUE(whole.has_value()) << whole.error().message;
  ASSERT_EQ(whole->commits.size(), 2u);
  ASSERT_TRUE(V<9>::verify_room(whole->data_room, whole->commits, room).has_value());

  // True only for a comparison that failed, not for a description that did not compile. Success is
  // ruled out first, because error() may only be read on a failed result. The text opens with a
  // parenthesis because the room and its commits are printed as a pair.
  auto is_mismatch = [](const auto& result) {
    return !result.has_value() && !result.error().is_compile() &&
           result.error().text().rfind("Expected: (DataRoom {", 0) == 0;
  };
  const std::vector<proto::ConfigurationCommit> missing_last{whole->commits[0]};
  const std::vector<proto::ConfigurationCommit> reordered{whole->commits[1], whole->commits[0]};
  EXPECT_TRUE(is_mismatch(V<9>::verify_room(whole->data_room, missing_last, room)));
  EXPECT_TRUE(is_mismatch(V<9>::verify_room(whole->data_room, reordered, room)));
  auto swapped_elements = whole->data_room;
  auto& elements = swapped_elements.initial_configuration->elements;
  // The set of elements stays the same and only the first two change places, so this fails purely
  // on order.
  std::swap(elements[0], elements[1]);
  EXPECT_TRUE(is_mismatch(V<9>::verify_room(swapped_elements, whole->commits, room)));
  auto other_policy = whole->data_room;
  // The room is interactive, so its compiled policy is not the static one, and replacing it must
  // show up in the comparison.
  other_policy.governance_protocol->policy = proto::StaticDataRoomPolicy{};
  EXPECT_TRUE(is_mismatch(V<9>::verify_room(other_policy, whole->commits, room)));

  // A static room: no commits pass, one extra fails.
  const std::string static_room = R"({"static":)" + kConfiguration + "}";
  auto alone = V<9>::compile_room(static_room);
  ASSERT_TRUE(alone.has_value());
  EXPECT_TRUE(V<9>::verify_room(alone->data_room, {}, static_room).has_value());
  EXPECT_TRUE(is_mismatch(V<9>::verify_room(alone->data_room, {whole->commits[0]}, static_room)));
  // A description that does not compile gives the compile kind, whatever is given.
  std::string broken = static_room;
  // The replaced text is 24 characters long: 19 for the quoted name, one for the colon and four
  // for null. The exclamation mark lies outside the base64 alphabet, so the description fails
  // while it is being compiled and no comparison is reached.
  broken.replace(broken.find(R"("dcrSecretIdBase64":null)"), 24, R"("dcrSecretIdBase64":"a!")");
  auto failed = V<9>::verify_room(alone->data_room, {}, broken);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().is_compile());
  EXPECT_EQ(failed.error().text().rfind("encoding to encoded type failed: Failed to decode dcr secret id: ", 0), 0u);

  // A commit on the context it was compiled with; another pin fails.
  auto second = V<9>::verify_commit(whole->commits[1], c2, first->context);
  ASSERT_TRUE(second.has_value());
  auto repinned = whole->commits[1];
  // Again 32 bytes, a well-formed pin with another value. The recompilation takes its pin from the
  // text of c2, so the got side prints the original commit and only the expected side shows the
  // changed pin.
  repinned.data_room_history_pin = std::string(32, '\x01');
  auto other_pin = V<9>::verify_commit(repinned, c2, first->context);
  ASSERT_FALSE(other_pin.has_value());
  EXPECT_EQ(other_pin.error().text(), "Expected: " + proto::debug_text(repinned, proto::Layout::SingleLine) +
                                          " but got: " +
                                          proto::debug_text(whole->commits[1], proto::Layout::SingleLine));
}

// --- documents and upgrades ------------------------------------------------------------

std::string without(std::string text, const std::string& part) {
  const auto at = text.find(part);
  if (at == std::string::npos) panic("no " + part);
  return text.erase(at, part.size());
}

// Reads each text through the general entry point and compares either the written form or the
// start of the error. Together the cases fix which members are required, which have a default,
// which are ignored, and how the array form of each struct is counted.
TEST(DataScienceV6Documents, ReadAndWrite) {
  const std::string v6 = kConfiguration;
  // Drops the closing brace, appends the extra flag and closes the object again. This is the form
  // in which versions 8 to 11 are written here.
  const std::string v8 = v6.substr(0, v6.size() - 1) + R"(,"enableForceSparkValidation":false})";
  // Expected messages stop at "column " because errors are compared by prefix; the column itself
  // is not checked.
  struct Case {
    std::string text;
    std::string expected;  // "=" the text itself, else the written form or the reader's message
  };
  // A commit in array form with four items, one fewer than the five that the version 8 to 11
  // readers ask for.
  const std::string c4 = R"(["c","n","00","00"])";
  // In array form only the final spark flag may be left out: for version 8 or 9, 16 items are read
  // and the flag is written as false, while 15 fail. An item too many gives the trailing
  // characters message. Leaving that flag out differs from setting it to null, which is refused as
  // not a boolean. A member given twice is an error even if its first value was null.
  const std::vector<Case> cases{
      {R"({"v6":{"static":)" + v6 + "}}", "="},
      {R"({"v7":{"static":)" + v6 + "}}", "="},
      {R"({"v8":{"static":)" + v8 + "}}", "="},
      // An absent spark flag is read as false and written.
      {R"({"v8":{"static":)" + v6 + "}}", R"({"v8":{"static":)" + v8 + "}}"},
      {R"({"v8":{"static":)" + v8.substr(0, v8.size() - 1) + R"(,"enableAirlock":true})" + "}}",
       "duplicate field `enableAirlock` at line 1 column "},
      {R"({"v7":{"static":{"id":"x"}}})", "missing field `title` at line 1 column "},
      {R"({"v6":{"static":["i","t","d",[],[],false,"p",[],null,false,false,false,false,false,false]}})",
       "invalid length 15, expected struct DataScienceDataRoomConfigurationV6 with 16 elements at line 1 column "},
      {R"({"v8":{"static":["i","t","d",[],[],false,"p",[],null,false,false,false,false,false,false,true]}})",
       R"({"v8":{"static":{"id":"i","title":"t","description":"d","participants":[],"nodes":[],)"
       R"("enableDevelopment":false,"enclaveRootCertificatePem":"p","enclaveSpecifications":[],)"
       R"("dcrSecretIdBase64":null,"enableServersideWasmValidation":false,"enableTestDatasets":false,)"
       R"("enablePostWorker":false,"enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false,)"
       R"("enableAllowEmptyFilesInValidation":false,"enableAirlock":true,"enableForceSparkValidation":false}}})"},
      {R"({"v8":{"interactive":{"initialConfiguration":)" + v8 + R"(,"commits":[)" + c4 +
           R"(],"enableAutomergeFeature":true}}})",
       "invalid length 4, expected struct DataScienceCommitV8 with 5 elements at line 1 column "},
      {R"({"v7":{"interactive":[)" + v6 + R"(,[]]}})",
       "invalid length 2, expected struct InteractiveDataScienceDataRoomV7 with 3 elements at line 1 column "},
      {R"({"v6":{"interactive":{"initialConfiguration":)" + v6 + R"(,"commits":[]}}})",
       "missing field `enableAutomergeFeature` at line 1 column "},
      // No flag has a default; the first missing member in declaration order.
      {R"({"v7":{"static":)" + without(v6, R"(,"enableAirlock":true)") + "}}",
       "missing field `enableAirlock` at line 1 column "},
      {R"({"v6":{"static":{"title":"t"}}})", "missing field `id` at line 1 column "},
      {R"({"v6":{"static":{"nodes":[],"nodes":[]}}})", "duplicate field `nodes` at line 1 column "},
      // Other members are skipped, even twice; an absent secret is written as null.
      {R"({"v7":{"static":{"x":1,"x":[2],)" + without(v6, R"("dcrSecretIdBase64":null,)").substr(1) + "}}",
       R"({"v7":{"static":)" + v6 + "}}"},
      {R"({"v6":{"static":{"x":[1,}}})", "expected value at line 1 column "},
      {R"({"v7":{"Static":)" + v6 + "}}", "unknown variant `Static`, expected `static` or `interactive` at line 1 column "},
      {R"({"v6":{"static":["i","t","d",[],[],false,"p",[],null,false,false,false,false,false,false,true,true]}})",
       "trailing characters at line 1 column "},
      // Version 9: the same members over NodeV9.
      {R"({"v9":{"static":)" + v8 + "}}", "="},
      {R"({"v9":{"static":)" + v6 + "}}", R"({"v9":{"static":)" + v8 + "}}"},
      {R"({"v9":{"static":)" + without(v8, R"("dcrSecretIdBase64":null,)") + "}}", R"({"v9":{"static":)" + v8 + "}}"},
      {R"({"v9":{"static":{"dcrSecretIdBase64":null,"dcrSecretIdBase64":"eA=="}}})",
       "duplicate field `dcrSecretIdBase64` at line 1 column "},
      {R"({"v9":{"static":)" + v8.substr(0, v8.size() - 6) + "null}}}",
       "invalid type: null, expected a boolean at line 1 column "},
      {R"({"v9":{"static":)" + without(v6, R"(,"enableAirlock":true)") + "}}",
       "missing field `enableAirlock` at line 1 column "},
      {R"({"v9":{"static":{"id":"i","description":"d"}}})", "missing field `title` at line 1 column "},
      {R"({"v9":{"static":{"Title":"t","id":"i"}}})", "missing field `title` at line 1 column "},
      {R"({"v9":{"static":{"x":[1,}}})", "expected value at line 1 column "},
      {R"({"v9":{"static":["i","t","d",[],[],false,"p",[],null,false,false,false,false,false,false,true]}})",
       R"({"v9":{"static":{"id":"i","title":"t","description":"d","participants":[],"nodes":[],)"
       R"("enableDevelopment":false,"enclaveRootCertificatePem":"p","enclaveSpecifications":[],)"
       R"("dcrSecretIdBase64":null,"enableServersideWasmValidation":false,"enableTestDatasets":false,)"
       R"("enablePostWorker":false,"enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false,)"
       R"("enableAllowEmptyFilesInValidation":false,"enableAirlock":true,"enableForceSparkValidation":false}}})"},
      {R"({"v9":{"static":["i","t","d",[],[],false,"p",[]]}})",
       "invalid length 8, expected struct DataScienceDataRoomConfigurationV9 with 17 elements at line 1 column "},
      {R"({"v9":{"static":["i","t","d",[],[],false,"p",[],null,false,false,false,false,false,false]}})",
       "invalid length 15, expected struct DataScienceDataRoomConfigurationV9 with 17 elements at line 1 column "},
      {R"({"v9":{"static":["i","t","d",[],[],false,"p",[],null,false,false,false,false,false,false,true,true,1]}})",
       "trailing characters at line 1 column "},
      {R"({"v9":{"static":)" + v8 + R"(,"interactive":{}}})", "expected value at line 1 column "},
      {R"({"v9":"static"})", "invalid type: unit variant, expected newtype variant"},
      {R"({"v9":{"Static":)" + v8 + "}}", "unknown variant `Static`, expected `static` or `interactive` at line 1 column "},
      {R"({"v9":{"interactive":{"initialConfiguration":)" + v8 + R"(,"commits":[],"enableAutomergeFeature":true}}})", "="},
      {R"({"v9":{"interactive":{"initialConfiguration":)" + v8 + R"(,"commits":[]}}})",
       "missing field `enableAutomergeFeature` at line 1 column "},
      {R"({"v9":{"interactive":{"initialConfiguration":)" + v8 + R"(,"commits":[{"id":"c","name":"n",)"
       R"("enclaveDataRoomId":"zz","historyPin":"00"}],"enableAutomergeFeature":true}}})",
       "missing field `kind` at line 1 column "},
      {R"({"v9":{"interactive":{"initialConfiguration":)" + v8 + R"(,"commits":[)" + c4 +
           R"(],"enableAutomergeFeature":true}}})",
       "invalid length 4, expected struct DataScienceCommitV9 with 5 elements at line 1 column "},
  };
  // Versions 10 and 11 read as version 9, under their own names.
  for (const std::string version : {"10", "11"}) {
    const std::string key = R"({"v)" + version + R"(":)";
    // The smallest complete document, with empty strings and lists. It round-trips unchanged, so
    // empty values are written and not dropped.
    const std::string v8_empty = R"({"id":"r","title":"","description":"","participants":[],"nodes":[],)"
                                 R"("enableDevelopment":false,"enclaveRootCertificatePem":"","enclaveSpecifications":[],)"
                                 R"("dcrSecretIdBase64":null,"enableServersideWasmValidation":false,"enableTestDatasets":false,)"
                                 R"("enablePostWorker":false,"enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false,)"
                                 R"("enableAllowEmptyFilesInValidation":false,"enableAirlock":false,"enableForceSparkValidation":false})";
    const std::string name = "DataScienceDataRoomConfigurationV" + version;
    // Member names are case-sensitive: "ID" is skipped as an unknown member, nested values and
    // all, and id is then reported missing. The struct names in the messages must carry the
    // version of the document and not that of version 9.
    const std::vector<Case> more{
        {key + R"({"static":)" + v8_empty + "}}", "="},
        {key + R"({"static":{}}})", "missing field `id` at line 1 column "},
        {key + R"({"static":)" + without(without(v8_empty, R"("dcrSecretIdBase64":null,)"),
                                         R"(,"enableForceSparkValidation":false)") + "}}",
         key + R"({"static":)" + v8_empty + "}}"},
        {key + R"({"static":)" + v8.substr(0, v8.size() - 6) + "null}}}",
         "invalid type: null, expected a boolean at line 1 column "},
        {key + R"({"static":{"id":"a","id":"a"}}})", "duplicate field `id` at line 1 column "},
        {key + R"({"static":{"id":"a","description":"d"}}})", "missing field `title` at line 1 column "},
        {key + R"({"static":{"ID":"a","x":{"y":[1]}}}})", "missing field `id` at line 1 column "},
        {key + R"({"static":["i","t","d",[],[],false,"p",[],null,false,false,false,false,false,false]}})",
         "invalid length 15, expected struct " + name + " with 17 elements at line 1 column "},
        {key + R"({"static":["i","t","d",[],[],false,"p",[],null,false,false,false,false,false,false,true,true,1]}})",
         "trailing characters at line 1 column "},
        {key + R"({"static":"x"}})", "invalid type: string \"x\", expected struct " + name + " at line 1 column "},
        {key + R"("static"})", "invalid type: unit variant, expected newtype variant"},
        {key + R"({"Static":)" + v8 + "}}", "unknown variant `Static`, expected `static` or `interactive` at line 1 column "},
        {key + R"({"static":)" + v8 + R"(,"interactive":{}}})", "expected value at line 1 column "},
        {key + R"({"interactive":{"initialConfiguration":)" + v8 + R"(,"commits":[],"enableAutomergeFeature":false}}})", "="},
        {key + R"({"interactive":{"initialConfiguration":)" + v8 + R"(,"commits":[]}}})",
         "missing field `enableAutomergeFeature` at line 1 column "},
        {key + R"({"interactive":[)" + v8 + R"(,[]]}})",
         "invalid length 2, expected struct InteractiveDataScienceDataRoomV" + version + " with 3 elements at line 1 column "},
        {key + R"({"interactive":{"initialConfiguration":)" + v8 + R"(,"commits":[)" + c4 +
             R"(],"enableAutomergeFeature":true}}})",
         "invalid length 4, expected struct DataScienceCommitV" + version + " with 5 elements at line 1 column "},
        {key + R"({"interactive":{"initialConfiguration":)" + v8 + R"(,"commits":[{"id":"c","name":"n",)"
             R"("enclaveDataRoomId":"zz","historyPin":"00"}],"enableAutomergeFeature":true}}})",
         "missing field `kind` at line 1 column "},
    };
    for (const auto& c : more) {
      SCOPED_TRACE(c.text);
      auto room = DataScienceDataRoom::from_json(c.text);
      // A case that lands in the wrong branch still fails: a written document never equals an
      // error message, and neither "=" nor a document is the start of one.
      if (room.has_value()) {
        EXPECT_EQ(room->to_json(), c.expected == "=" ? c.text : c.expected);
      } else {
        EXPECT_EQ(room.error().display().rfind(c.expected, 0), 0u) << room.error().display();
      }
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto room = DataScienceDataRoom::from_json(c.text);
    // Writing is compared as whole text, so the order of members and the defaults filled in are
    // checked along with the values.
    if (room.has_value()) {
      EXPECT_EQ(room->to_json(), c.expected == "=" ? c.text : c.expected);
    } else {
      EXPECT_EQ(room.error().display().rfind(c.expected, 0), 0u) << room.error().display();
    }
  }
}

// Follows one body step by step from version 6 to 8, then sends the shared configuration through
// the dispatcher under each version key. The second commit carries a pin that is not hex, which
// shows that reading and upgrading leave pins undecoded; that happens when a commit is compiled.
TEST(DataScienceV6Upgrade, V6ToV7ToV8MovesMembers) {
  const std::string p0 = initial_pin(kRoomId);
  const std::string commits = commit("c1", kRoomHex, p0, raw_leaf("n", "N"), R"(["b@x"])") + "," +
                              commit("c2", kRoomHex, "not a pin", raw_leaf("o", "O"), "[]");
  for (const std::string& body : {R"({"static":)" + kConfiguration + "}",
                                   interactive({commits}),
                                   interactive({})}) {
    SCOPED_TRACE(body);
    const auto v7 = v6::data_room::upgrade(read<DataScienceDataRoomV6>(body));
    // Versions 6 and 7 have the same written form, so the first step must not change a character.
    EXPECT_EQ(json::to_string(v7), body);
    const auto v8 = v7::data_room::upgrade(v7);
    std::string expected = body;
    const std::string airlock = "\"enableAirlock\":true";
    // The new flag goes right after enableAirlock, where the version 8 writer puts it. In an
    // interactive body that is inside the initial configuration, ahead of the commits.
    expected.insert(expected.find(airlock) + airlock.size(), ",\"enableForceSparkValidation\":false");
    EXPECT_EQ(json::to_string(v8), expected);
  }
  // Through the dispatcher every version reaches version 16; the flags a
  // version does not read come in as the steps set them (false), and a
  // second upgrade changes nothing.
  auto flags = [](bool allow_empty, bool airlock) {
    return std::string(R"(,"enableAllowEmptyFilesInValidation":)") + (allow_empty ? "true" : "false") +
           R"(,"enableAirlock":)" + (airlock ? "true" : "false") + R"(,"enableForceSparkValidation":false)";
  };
  for (const char* tag : {"v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11", "v12", "v13", "v14", "v15", "v16"}) {
    SCOPED_TRACE(tag);
    auto room = DataScienceDataRoom::from_json(std::string(R"({")") + tag + R"(":{"static":)" +
                                               kConfiguration + "}}");
    ASSERT_TRUE(room.has_value()) << tag << room.error().display();
    auto upgraded = upgrade_data_science_data_room_to_latest(std::move(*room));
    ASSERT_TRUE(upgraded.has_value()) << upgraded.error().message;
    const bool v4 = std::string_view(tag) == "v4";
    const bool v5 = std::string_view(tag) == "v5";
    std::string expected = kConfiguration;
    // The text says enableAirlock is true under every key, but versions 4 and 5 do not read that
    // member, so it comes out false for them. From version 6 on it is read and stays true.
    expected.replace(expected.find(kV6Flags), kV6Flags.size(), flags(false, !v4 && !v5));
    EXPECT_EQ(upgraded->to_json(), R"({"v16":{"static":)" + expected + "}}");
    // Passed without std::move, because the first result is compared with the second one below.
    auto again = upgrade_data_science_data_room_to_latest(*upgraded);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *upgraded);
  }
}

// The values are chosen to differ from what a reader fills in, with a secret set and the spark
// flag true, so a member lost in any step would change the text.
TEST(DataScienceV9Upgrade, V9ToV16MovesEveryMember) {
  // The same text under each version key, commits and pins as written.
  std::string configuration9 = kConfiguration;
  // Inserting at size minus one puts the flag just before the closing brace.
  configuration9.insert(configuration9.size() - 1, R"(,"enableForceSparkValidation":true)");
  configuration9.replace(configuration9.find(R"("dcrSecretIdBase64":null)"), 24, R"("dcrSecretIdBase64":"eA==")");
  // Neither pin names an existing state, and one is not even hex, yet both must come out as
  // written. The second commit also carries a specification, so that list is followed through the
  // steps as well.
  const std::string commits = commit("c1", kRoomHex, "not a pin", raw_leaf("n", "N"), R"(["b@x"])") + "," +
                              commit("c2", kRoomHex, "00", raw_leaf("o", "O"), "[]", "[" + spec("e", 3) + "]");
  for (const std::string& body : {R"({"static":)" + configuration9 + "}",
                                   interactive({commits}, configuration9)}) {
    SCOPED_TRACE(body);
    const auto v10 = v9::data_room::upgrade(read<DataScienceDataRoomV9>(body));
    EXPECT_EQ(json::to_string(v10), body);
    // The steps from 9 to 10, 10 to 11 and 11 to 12 all go through the version 9 namespace. From
    // version 12 on, each step has its function in the namespace of the version it starts from.
    const auto v11 = v9::data_room::upgrade(v10);
    EXPECT_EQ(json::to_string(v11), body);
    const auto v12 = v9::data_room::upgrade(v11);
    EXPECT_EQ(json::to_string(v12), body);
    const auto v13 = v12::data_room::upgrade(v12);
    EXPECT_EQ(json::to_string(v13), body);
    // Reading the body directly as version 13 must give the same text as reaching version 13 by
    // upgrades.
    EXPECT_EQ(json::to_string(read<DataScienceDataRoomV13>(body)), body);
    const auto v14 = v13::data_room::upgrade(v13);
    EXPECT_EQ(json::to_string(v14), body);
    const auto v15 = v14::data_room::upgrade(v14);
    EXPECT_EQ(json::to_string(v15), body);
    const auto v16 = v15::data_room::upgrade(v15);
    EXPECT_EQ(json::to_string(v16), body);
    EXPECT_EQ(json::to_string(read<DataScienceDataRoomV16>(body)), body);
    // Versions 9, 10 and 11 give one version 16 text.
    for (const char* tag : {"v9", "v10", "v11", "v15"}) {
      auto room = DataScienceDataRoom::from_json(std::string(R"({")") + tag + R"(":)" + body + "}");
      ASSERT_TRUE(room.has_value());
      auto upgraded = upgrade_data_science_data_room_to_latest(std::move(*room));
      ASSERT_TRUE(upgraded.has_value()) << upgraded.error().message;
      EXPECT_EQ(upgraded->to_json(), R"({"v16":)" + body + "}");
    }
  }
  // The documents of versions 12 to 16 name their own type in reader messages.
  for (const char* tag : {"V12", "V13", "V14", "V15", "V16"}) {
    // Adding one to the pointer skips the capital V, so "V12" gives the key v12 while the full tag
    // is still used for the type name. The empty array is too short for the configuration, which
    // makes the reader name its struct.
    const std::string text = std::string(R"({"v)") + (tag + 1) + R"(":{"static":[]}})";
    auto room = DataScienceDataRoom::from_json(text);
    ASSERT_FALSE(room.has_value());
    EXPECT_NE(room.error().display().find(std::string("DataScienceDataRoomConfiguration") + tag), std::string::npos)
        << room.error().display();
  }
}

// Uses one python and one r scripting node, because only the python one changes form between the
// two versions. The expected text is derived from the version 8 text by as_v9, so it shows exactly
// what may differ.
TEST(DataScienceV8Upgrade, V8ToV9) {
  // Every member carries over, nodes take their V9 form, the spark flag is
  // dropped; pins stay as written.
  const std::string python = scripting_node("p", "P", "python", "[]", "[]");
  const std::string r = scripting_node("q", "Q", "r", "[]", "[]");
  const std::string nodes = "[" + raw_leaf("r", "R") + "," + table_leaf("t", "T") + "," + python + "," + r + "]";
  std::string configuration8 = configuration(nodes, "[" + participant("a@x", R"([{"dataOwner":{"nodeId":"r"}}])") +
                                                        "]",
                                             kV6Flags + R"(,"enableForceSparkValidation":true)");
  // Turns two flags on so that their values are not all false; otherwise a step that reset them
  // would go unnoticed.
  for (const char* flag : {"enableServersideWasmValidation", "enableSqliteWorker"}) {
    const std::string from = std::string("\"") + flag + "\":false";
    configuration8.replace(configuration8.find(from), from.size(), std::string("\"") + flag + "\":true");
  }
  // The pin is 64 hex digits starting with capitals. Decoding it and writing it again in lower
  // case would change the text, so this shows that it is carried over as a string.
  const std::string commit8 = commit("c1", kRoomHex, "AB" + std::string(62, 'c'), python, R"(["a@x","b@x"])");
  auto as_v9 = [](std::string text) {
    const std::string spark = R"("enableForceSparkValidation":true)";
    // The guard is needed because a single commit has no spark flag, and this helper is also
    // applied to commit8 on its own.
    if (const auto at = text.find(spark); at != std::string::npos) {
      text.replace(at, spark.size(), R"("enableForceSparkValidation":false)");
    }
    // A python scripting node gains its options; r stays r.
    for (std::size_t at = text.find(R"("scriptingLanguage":"python")"); at != std::string::npos;
         at = text.find(R"("scriptingLanguage":"python")", at)) {
      text.replace(at, 28, R"("scriptingLanguage":{"python":{"customVirtualEnvironmentId":null}})");
    }
    return text;
  };
  for (const std::string& body : {R"({"static":)" + configuration8 + "}",
                                   interactive({commit8, commit8}, configuration8)}) {
    SCOPED_TRACE(body);
    const auto v9 = v8::data_room::upgrade(read<DataScienceDataRoomV8>(body));
    EXPECT_EQ(json::to_string(v9), as_v9(body));
    // Also compares with the expected text read as version 9, so that text is shown to be a valid
    // document of that version and not just a matching string.
    EXPECT_EQ(json::to_string(v9), json::to_string(read<DataScienceDataRoomV9>(as_v9(body))));
  }
  // A single commit has its own upgrade function, and it must change the commit exactly as the
  // room upgrade changes it inside the list.
  EXPECT_EQ(json::to_string(v8::data_room::upgrade_commit(read<DataScienceCommitV8>(commit8))), as_v9(commit8));
  // Through the dispatcher the upgraded room is the version 9 room under
  // the latest version's key.
  auto room = DataScienceDataRoom::from_json(R"({"v8":)" + interactive({commit8, commit8}, configuration8) + "}");
  ASSERT_TRUE(room.has_value());
  auto upgraded = upgrade_data_science_data_room_to_latest(std::move(*room));
  ASSERT_TRUE(upgraded.has_value()) << upgraded.error().message;
  EXPECT_EQ(upgraded->to_json(), R"({"v16":)" + as_v9(interactive({commit8, commit8}, configuration8)) + "}");
}

// Shows a limit of the upgrade: a room that compiles in version 6 may fail in version 7. An
// upgrade copies pins as text, while the pin after a commit depends on the elements that commit
// compiles to.
TEST(DataScienceV6Upgrade, PinsStayAsWrittenSoTableCommitsMayNotCarryOver) {
  // The second commit is pinned after a commit that adds a table leaf; its
  // elements differ in version 7, and so does the pin after it.
  const std::string p0 = initial_pin(kRoomId);
  auto start = v6::data_room::compile(read<DataScienceDataRoomV6>(interactive({})));
  ASSERT_TRUE(start.has_value());
  const std::string c1 = commit("c1", kRoomHex, p0, table_leaf("u", "U"), "[]");
  auto first = v6::commit::compile(read<DataScienceCommitV6>(c1), start->context);
  ASSERT_TRUE(first.has_value());
  // This pin is computed by version 6 over the elements it makes for the table leaf u, and it is
  // fixed in the text from here on.
  const std::string c2 = commit("c2", kRoomHex, pin_hex(first->context.history[0].history_pin), raw_leaf("n", "N"), "[]");
  const std::string room = interactive({c1, c2});
  // The control case: the same text compiles under version 6, so the failure below comes from the
  // change of version.
  ASSERT_TRUE(v6::data_room::compile(read<DataScienceDataRoomV6>(room)).has_value());
  auto as_v7 = v7::data_room::compile(v6::data_room::upgrade(read<DataScienceDataRoomV6>(room)));
  ASSERT_FALSE(as_v7.has_value());
  // The message is about c2. The pin of c1 is the initial one, which is derived from the room id
  // alone and so is the same in both versions. Version 7 then computes another pin after c1, and
  // the one written in c2 matches no entry.
  EXPECT_EQ(as_v7.error().message, "History pin does not refer to an existing history");
}

}  // namespace
}  // namespace data_science_v6_commit_verify_test
}  // namespace tamric::data_science
