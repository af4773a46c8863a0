// Node, participant and room compilation of versions 6 to 9: the kinds they
// share with versions 4 and 5 compile to the same elements, versions 7 and 8
// differ only in the table validation sub-graph, version 9 in its
// participants' grants.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../v4/fixtures.h"
#include "data_science/v5/data_room.h"
#include "data_science/v6/data_room.h"
#include "data_science/v6/shared/participant.h"
#include "data_science/v7/data_room.h"
#include "data_science/v7/shared/node.h"
#include "data_science/v7/shared/participant.h"
#include "data_science/v8/data_room.h"
#include "data_science/v8/shared/node.h"
#include "data_science/v8/shared/participant.h"
#include "data_science/v9/data_room.h"
#include "data_science/v10/data_room.h"
#include "data_science/v11/data_room.h"
#include "data_science/v12/data_room.h"
#include "data_science/v13/data_room.h"
#include "data_science/v14/data_room.h"
#include "data_science/v15/data_room.h"
#include "data_science/v16/data_room.h"
#include "data_science/v16/shared/node.h"
#include "data_science/v9/shared/participant.h"
#include "proto/codec.h"
#include "proto/text_form.h"
#include "templates/embedded.h"

namespace tamric::data_science {
namespace data_science_v6_room_compile_test {
namespace {

using namespace testing;  // NOLINT
using Strings = std::vector<std::string>;

// The text starts with a comma because it is spliced in after members that are already written.
// Version 5 rooms below take only the first of the two flags, so their text is spelled out
// separately.
const std::string kV6Flags = R"(,"enableAllowEmptyFilesInValidation":false,"enableAirlock":false)";
// The second argument of each specification is its worker protocol. The six numbers differ, so an
// element that picked up the wrong specification's protocol would show in a comparison.
const std::string kAllSpecs = "[" + spec("static", 1) + "," + spec("python", 2) + "," + spec("sql", 3) + "," +
                              spec("sqlite", 4) + "," + spec("synth", 5) + "," + spec("s3", 6) + "]";

// Wraps a configuration as the non-interactive form of a room. Tests that need commits or the
// automerge flag build the "interactive" wrapper themselves.
std::string static_room(const std::string& configuration) { return R"({"static":)" + configuration + "}"; }

// Order and repeats are kept, so comparing two results checks the sequence of elements as well as
// which ids occur. The repeated id test for version 9 relies on this.
Strings ids(const std::vector<proto::ConfigurationElement>& elements) {
  Strings out;
  for (const auto& e : elements) out.push_back(e.id);
  return out;
}

// Every kind that NodeV2 knows and that compiles, over a table leaf t and a
// raw leaf r; with a data owner, an analyst on each computation and a manager.
const std::string kNodes =
    "[" + table_leaf("t", "T") + "," + raw_leaf("r", "R") + "," + sql_node("q", "Q", {{"a", "t"}}) + "," +
    sqlite_node("l", "L", {{"a", "t"}, {"b", "q"}}) + "," +
    scripting_node("p", "P", "python", kFeatures, R"(["t","l"])") + "," + synthetic_node("y", "Y", "t") + "," +
    s3_node("s", "r", "p", "Aws", "eu") + "," + match_node("m", "M", R"(["t","r"])", R"({"query":)" + kQuery + "}") +
    "]";
// The order matters to a test below: a@x is listed last, so "participant_a@x" is expected as the
// last element of the compiled room.
const std::string kParticipants =
    "[" + participant("o@x", R"([{"dataOwner":{"nodeId":"t"}},{"dataOwner":{"nodeId":"r"}}])") + "," +
    participant("a@x", R"([{"analyst":{"nodeId":"q"}},{"analyst":{"nodeId":"l"}},{"analyst":{"nodeId":"p"}},)"
                       R"({"analyst":{"nodeId":"y"}},{"analyst":{"nodeId":"s"}},{"analyst":{"nodeId":"m"}},)"
                       R"({"manager":{}}])") +
    "]";

// The defaults let a test swap only the nodes or the participants while flags, specifications and
// secret stay the same. The text has no "enableForceSparkValidation", so reading it as version 8
// also covers a room without that flag.
std::string v6_configuration(const std::string& nodes = kNodes, const std::string& participants = kParticipants) {
  return configuration(nodes, participants, kV6Flags, kAllSpecs, R"("c2VjcmV0")");
}

// Lets one test body run against several versions. The last branch takes every type other than
// versions 6 and 7 as version 8, so a further version needs a branch of its own before it can be
// used here.
template <typename Room>
auto compile_room(const std::string& text) {
  // The choice has to be made at compile time. With a plain if, all three calls would have to be
  // valid for the one Room type given, and the deduced return type would have to agree between
  // them.
  if constexpr (std::is_same_v<Room, DataScienceDataRoomV6>) {
    return v6::data_room::compile(read<Room>(text));
  } else if constexpr (std::is_same_v<Room, DataScienceDataRoomV7>) {
    return v7::data_room::compile(read<Room>(text));
  } else {
    return v8::data_room::compile(read<Room>(text));
  }
}

// Calling rfind with position 0 tests for a prefix only, since no later match is considered.
// "t_validation_check" and "__validation_script" are in, while "t_leaf" is out and is therefore
// compared along with the ordinary elements. The table id t is fixed here; in_table_subgraph_of
// takes it as an argument.
bool in_table_subgraph(const std::string& id) {
  return id.rfind("t_validation", 0) == 0 || id.rfind("__validation", 0) == 0;
}

// One source text is carried from version 5 up to version 8 by the upgrade functions and compiled
// at each step. Elements are then split into those of the table sub-graph and the rest: the rest
// must match in full, while the sub-graphs are compared by id only, because their contents are
// allowed to differ.
TEST(DataScienceV6Compile, SharedKindsAsVersion5AndVersion7OnlyChangesTableSubgraphs) {
  const std::string v5_text = static_room(configuration(kNodes, kParticipants,
                                                        R"(,"enableAllowEmptyFilesInValidation":false)", kAllSpecs,
                                                        R"("c2VjcmV0")"));
  auto v5_room = v5::data_room::compile(read<DataScienceDataRoomV5>(v5_text));
  ASSERT_TRUE(v5_room.has_value()) << v5_room.error().message;
  // Versions 5 and 6 build tables with the same validation builder: the
  // upgraded room compiles to the very same bytes.
  auto upgraded = v5::data_room::upgrade(read<DataScienceDataRoomV5>(v5_text));
  // The room is passed without a move because it is still needed afterwards, for the comparison
  // with the returned room and for the next upgrade.
  auto v6_room = v6::data_room::compile(upgraded);
  ASSERT_TRUE(v6_room.has_value()) << v6_room.error().message;
  EXPECT_EQ(proto::encode_length_delimited(v6_room->data_room), proto::encode_length_delimited(v5_room->data_room));
  // The result carries the room it was compiled from, unchanged. The step to version 8 below
  // depends on that, as it upgrades the returned room and not a copy kept aside.
  EXPECT_EQ(json::to_string(v6_room->room), json::to_string(upgraded));

  // This gives up the version 6 room, so each check that reads it has to come before this line.
  auto v7_room = v7::data_room::compile(v6::data_room::upgrade(std::move(upgraded)));
  ASSERT_TRUE(v7_room.has_value()) << v7_room.error().message;
  std::vector<proto::ConfigurationElement> v6_rest;
  std::vector<proto::ConfigurationElement> v7_rest;
  Strings v6_table;
  Strings v7_table;
  // Both halves keep the room's order, so the vector comparison of the remaining elements also
  // fails when two of them change places.
  for (const auto& e : v6_room->data_room.initial_configuration->elements) {
    if (in_table_subgraph(e.id)) v6_table.push_back(e.id); else v6_rest.push_back(e);
  }
  for (const auto& e : v7_room->data_room.initial_configuration->elements) {
    if (in_table_subgraph(e.id)) v7_table.push_back(e.id); else v7_rest.push_back(e);
  }
  EXPECT_TRUE(v6_rest == v7_rest);
  // Specifications open the element list and participants close it. Checking both ends also shows
  // that the split did not leave an empty list, for which the equality above would hold without
  // proving anything.
  EXPECT_EQ(ids(v6_rest).front(), "static");
  EXPECT_EQ(ids(v6_rest).back(), "participant_a@x");
  EXPECT_NE(v6_table, v7_table);
  // The log element tells the two sub-graphs apart: version 6 has none and version 7 has exactly
  // one. Counting, instead of searching, would also catch a duplicate.
  EXPECT_EQ(std::count(v6_table.begin(), v6_table.end(), "t_validation_log"), 0);
  EXPECT_EQ(std::count(v7_table.begin(), v7_table.end(), "t_validation_log"), 1);

  // Version 8 places the same sub-graph (its own script) and changes nothing
  // else; the upgraded room does not force Spark.
  auto v8_room = v8::data_room::compile(v7::data_room::upgrade(v7_room->room));
  ASSERT_TRUE(v8_room.has_value()) << v8_room.error().message;
  std::vector<proto::ConfigurationElement> v8_rest;
  Strings v8_table;
  for (const auto& e : v8_room->data_room.initial_configuration->elements) {
    if (in_table_subgraph(e.id)) v8_table.push_back(e.id); else v8_rest.push_back(e);
  }
  // Equality is asked of versions 7 and 8 directly, and together with the check above it ties
  // version 8 to version 6 too. For the table only the ids are compared, since the script inside
  // one of those elements differs.
  EXPECT_TRUE(v7_rest == v8_rest);
  EXPECT_EQ(v7_table, v8_table);
}

// The command and protocol of each branch of a table's sub-graph.
struct TableBranches {
  // Filled from the element whose id is exactly "t_validation" and left empty when there is none.
  // Calling back() on it is only valid once that element has been found.
  Strings validation_command;
  std::vector<std::pair<std::string, std::uint32_t>> protocols;  // (id, protocol) of every branch
};

// Walks the elements and keeps those that are compute nodes of the branch kind. Leaves,
// participants and the other element kinds fail one of the two get_if steps and are skipped, so a
// whole room can be passed in as well as the output of a single node.
TableBranches table_branches(const std::vector<proto::ConfigurationElement>& elements) {
  TableBranches out;
  for (const auto& e : elements) {
    const auto* node = std::get_if<proto::ComputeNode>(&*e.element);
    // The first lookup yields null for an element that is not a compute node, so it has to be
    // tested before its inner variant is read.
    const auto* branch = node == nullptr ? nullptr : std::get_if<proto::ComputeNodeBranch>(&*node->node);
    if (branch == nullptr) continue;
    out.protocols.emplace_back(e.id, branch->protocol->version);
    // The config bytes hold a different message for each kind of branch: static content elsewhere,
    // a container configuration here. Decoding is limited to the one id known to be a container,
    // since the bytes do not say which type they are.
    if (e.id == "t_validation") {
      out.validation_command = proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(branch->config)->task->command;
    }
  }
  return out;
}

TEST(DataScienceV8Compile, TableLeaves) {
  // The driver side runs on the static content specification's own
  // protocol (1), the validation on the python one (2); Spark is forced
  // exactly when the room asks, and never for a table leaf a commit adds.
  const v6::shared::NodeTableV6 nodes{{"t", read<NodeV6>(table_leaf("t", "T"))}};
  // Two different protocols make it visible which specification each branch took. With equal
  // numbers the checks on the driver side below would pass for either choice.
  const v6::shared::WorkerProtocols protocols{{"static", 1}, {"python", 2}};
  TableBranches forced;
  TableBranches plain;
  // The same leaf is compiled once without and once with the flag, each time into a fresh element
  // list, so the second result holds nothing left over from the first.
  for (bool force : {false, true}) {
    v6::shared::Elements elements;
    ASSERT_TRUE(v8::shared::compile_node(nodes.at("t"), elements, protocols, nodes, force).has_value());
    EXPECT_EQ(elements.front().id, "t_leaf");
    (force ? forced : plain) = table_branches(elements);
  }
  ASSERT_FALSE(plain.validation_command.empty());
  // Checked separately from the comparison below, which by itself would also accept a plain
  // command that already ended in the flag and a forced one that had it twice.
  EXPECT_NE(plain.validation_command.back(), "--force-spark");
  // The forced command must be the plain one with a single argument added at the end. A flag put
  // elsewhere, or any other changed argument, fails the comparison.
  Strings with_flag = plain.validation_command;
  with_flag.push_back("--force-spark");
  EXPECT_EQ(forced.validation_command, with_flag);
  EXPECT_EQ(forced.protocols, plain.protocols);
  // Adding a bool counts one for each branch found on the driver side. The count is what makes the
  // protocol check meaningful: without driver elements the loop would only ever compare against 2.
  std::size_t driver_side = 0;
  for (const auto& [id, protocol] : plain.protocols) {
    SCOPED_TRACE(id);
    // These are the three ids expected on protocol 1. Any other branch of the sub-graph, including
    // one added later, is held to protocol 2.
    const bool on_driver = id == "__validation_script" || id == "__validation_check" || id == "t_validation_config";
    driver_side += on_driver;
    EXPECT_EQ(protocol, on_driver ? 1u : 2u);
  }
  // A lower bound and not the exact number: at least two of the three ids named above have to turn
  // up.
  EXPECT_GE(driver_side, 2u);
  // Version 7 runs both sides on the python protocol and writes the same ids.
  v6::shared::Elements v7_elements;
  ASSERT_TRUE(v7::shared::compile_node(nodes.at("t"), v7_elements, protocols, nodes).has_value());
  const auto v7 = table_branches(v7_elements);
  // This must stop the test on a mismatch, because the loop below indexes both lists with the same
  // position.
  ASSERT_EQ(v7.protocols.size(), plain.protocols.size());
  for (std::size_t i = 0; i < v7.protocols.size(); ++i) {
    EXPECT_EQ(v7.protocols[i].first, plain.protocols[i].first);
    EXPECT_EQ(v7.protocols[i].second, 2u);
  }

  // Failures, python specification first; the "_leaf" element stays behind.
  struct Case {
    // The leaf is kept as text and read inside the loop, so the text can also serve as the trace
    // label when a case fails.
    std::string leaf;
    v6::shared::WorkerProtocols protocols;
    std::string error;
  };
  // The third case settles the order of the two lookups: neither specification is known, and the
  // error names the python one. Looking up the driver's first would report 'static' there, while
  // the first two cases would still pass.
  const std::vector<Case> cases{
      {table_leaf("t", "T"), {{"python", 2}}, "No driver enclave specification found for 'static'"},
      {table_leaf("t", "T", "nopython"), {{"static", 1}}, "No python enclave specification found for 'nopython'"},
      {table_leaf("t", "T", "nopython"), {}, "No python enclave specification found for 'nopython'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.leaf);
    const v6::shared::NodeTableV6 table{{"t", read<NodeV6>(c.leaf)}};
    v6::shared::Elements elements;
    // On failure the element list is not rolled back, as the check at the end of the loop shows. A
    // caller must look at the result before it uses the list, and must not take a filled list as a
    // sign of success.
    auto out = v8::shared::compile_node(table.at("t"), elements, c.protocols, table, true);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message, c.error);
    EXPECT_EQ(ids(elements), (Strings{"t_leaf"}));
  }
}

// Checks the spark flag at room level. Two rooms that differ only in the flag are compared element
// by element, and then a commit is added to a forcing room to show that the flag stops at the
// initial configuration.
TEST(DataScienceV8Compile, RoomForcesSparkCommitsNever) {
  const std::string nodes = "[" + table_leaf("t", "T") + "]";
  const std::string participants = "[" + participant("o@x", R"([{"dataOwner":{"nodeId":"t"}}])") + "]";
  // The parameter is the JSON literal itself, "true" or "false", because it is pasted straight
  // into the text.
  auto room = [&](const char* force) {
    return static_room(configuration(nodes, participants, kV6Flags + R"(,"enableForceSparkValidation":)" + force,
                                     kAllSpecs));
  };
  auto on = v8::data_room::compile(read<DataScienceDataRoomV8>(room("true")));
  auto off = v8::data_room::compile(read<DataScienceDataRoomV8>(room("false")));
  // Both results are tested before either is dereferenced, as everything that follows reads the
  // two rooms side by side.
  ASSERT_TRUE(on.has_value() && off.has_value());
  const auto on_branches = table_branches(on->data_room.initial_configuration->elements);
  const auto off_branches = table_branches(off->data_room.initial_configuration->elements);
  EXPECT_EQ(on_branches.validation_command.back(), "--force-spark");
  EXPECT_NE(off_branches.validation_command.back(), "--force-spark");
  // The flag changes nothing but that command.
  auto on_elements = on->data_room.initial_configuration->elements;
  auto off_elements = off->data_room.initial_configuration->elements;
  ASSERT_EQ(on_elements.size(), off_elements.size());
  for (std::size_t i = 0; i < on_elements.size(); ++i) {
    // Works in both directions: "t_validation" has to differ and any other element has to be
    // equal. A flag that leaked into a second element fails here, and so does one that had no
    // effect at all.
    EXPECT_EQ(on_elements[i] == off_elements[i], on_elements[i].id != "t_validation") << on_elements[i].id;
  }
  // Forcing spark must not move a branch to another enclave, so the list of ids and protocols has
  // to stay the same.
  EXPECT_EQ(table_branches(on_elements).protocols, table_branches(off_elements).protocols);

  // A table leaf added by a commit of a forcing room is compiled without it.
  const std::string room_id = std::string("\x00\x11", 2);
  // The commit names its room in hex: "0011" is the two bytes of room_id. That string is built
  // with an explicit length because its first byte is zero, which would otherwise end it at once
  // and leave it empty.
  const std::string interactive = R"({"interactive":{"initialConfiguration":)" +
                                  configuration(nodes, participants,
                                                kV6Flags + R"(,"enableForceSparkValidation":true)", kAllSpecs) +
                                  R"(,"commits":[)" +
                                  commit("c1", "0011", initial_pin(room_id), table_leaf("u", "U"), R"(["o@x"])") +
                                  R"(],"enableAutomergeFeature":false}})";
  auto with_commit = v8::data_room::compile(read<DataScienceDataRoomV8>(interactive));
  ASSERT_TRUE(with_commit.has_value()) << with_commit.error().message;
  ASSERT_EQ(with_commit->commits.size(), 1u);
  std::vector<proto::ConfigurationElement> added;
  // A commit stores changes and not a finished element list. Only additions carry an element, so
  // other modifications are passed over, and the added ones are copied out for the search below.
  for (const auto& m : with_commit->commits[0].modifications) {
    if (const auto* add = std::get_if<proto::AddModification>(&*m.modification)) added.push_back(*add->element);
  }
  Strings commit_command;
  for (const auto& e : added) {
    // table_branches cannot help here, since it reads the command of "t_validation" only and the
    // leaf added by the commit is u.
    if (e.id != "u_validation") continue;
    const auto& branch = std::get<proto::ComputeNodeBranch>(*std::get<proto::ComputeNode>(*e.element).node);
    commit_command = proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(branch.config)->task->command;
  }
  // Needed before back(): the command stays empty if the commit added no "u_validation", and
  // back() on an empty vector is undefined.
  ASSERT_FALSE(commit_command.empty());
  EXPECT_NE(commit_command.back(), "--force-spark");
  // The room's own table is checked in the same compile result, so the absent argument in the
  // commit cannot be put down to the room flag having been lost while reading.
  EXPECT_EQ(table_branches(with_commit->data_room.initial_configuration->elements).validation_command.back(),
            "--force-spark");
}

// Compiles several variations of one room and expects the same data room from each. Seven flags
// are switched on together, dropInvalidRows is set on the table, and the interactive form is tried
// with automerge on and off.
template <typename Room>
void expect_flags_change_nothing() {
  const std::string plain = v6_configuration();
  std::string flagged = plain;
  for (const char* flag : {"enableServersideWasmValidation", "enableTestDatasets", "enablePostWorker",
                           "enableSqliteWorker", "enableSafePythonWorkerStacktrace",
                           "enableAllowEmptyFilesInValidation", "enableAirlock"}) {
    // Relies on each flag being present in the text as false. If one is not, find returns npos and
    // replace throws std::out_of_range, so a flag dropped from the fixture text fails the test and
    // does not go untested.
    const std::string from = std::string("\"") + flag + "\":false";
    flagged.replace(flagged.find(from), from.size(), std::string("\"") + flag + "\":true");
  }
  // dropInvalidRows is read and carried, never compiled.
  std::string dropping = plain;
  // The second closing brace belongs to the object around "validation". Matching it too lets the
  // new member be placed just before that brace, giving "validation":{},"dropInvalidRows":true}
  // with the braces still balanced. Only the first occurrence is replaced, and the node list has
  // one table leaf.
  const std::string validation = R"("validation":{}})";
  dropping.replace(dropping.find(validation), validation.size(), R"("validation":{},"dropInvalidRows":true})");
  auto interactive = [](const std::string& c, bool automerge) {
    return R"({"interactive":{"initialConfiguration":)" + c + R"(,"commits":[],"enableAutomergeFeature":)" +
           (automerge ? "true" : "false") + "}}";
  };
  auto base = compile_room<Room>(static_room(plain));
  ASSERT_TRUE(base.has_value()) << base.error().message;
  // Each variation is compared with the plain static room on its own, so a failure prints the text
  // that caused it.
  for (const auto& text : {static_room(flagged), static_room(dropping)}) {
    auto other = compile_room<Room>(text);
    ASSERT_TRUE(other.has_value()) << other.error().message;
    EXPECT_TRUE(base->data_room == other->data_room) << text;
  }
  // The two interactive rooms differ in both the automerge flag and the seven carried flags. One
  // comparison therefore covers them together, and a failure here does not say which of them was
  // responsible.
  auto on = compile_room<Room>(interactive(plain, true));
  auto off = compile_room<Room>(interactive(flagged, false));
  ASSERT_TRUE(on.has_value() && off.has_value());
  EXPECT_TRUE(on->data_room == off->data_room);
  // The compiled room does not reveal the automerge flag, but the context does record whether the
  // room was interactive.
  EXPECT_TRUE(on->context.interactive);
  EXPECT_FALSE(base->context.interactive);
}

// The same checks run for three versions through the template. Version 9 has a test of its own,
// because it refuses dropInvalidRows where these versions ignore it.
TEST(DataScienceV6Compile, CarriedFlagsChangeNothing) {
  expect_flags_change_nothing<DataScienceDataRoomV6>();
  expect_flags_change_nothing<DataScienceDataRoomV7>();
  expect_flags_change_nothing<DataScienceDataRoomV8>();
}

// Compiles a room with one table leaf and its owner, and returns the owner's permissions as text,
// one line each and in compiled order. The texts can be compared across versions without naming
// any permission type.
template <typename Room>
std::vector<std::string> owner_grants() {
  auto out = compile_room<Room>(
      static_room(v6_configuration("[" + table_leaf("t", "T") + "]",
                                   "[" + participant("u1", R"([{"dataOwner":{"nodeId":"t"}}])") + "]")));
  // The error message is returned as the only entry. A caller that checks the size or compares two
  // lists then fails, and the comparison prints the reason.
  if (!out.has_value()) return {out.error().message};
  Strings grants;
  for (const auto& e : out->data_room.initial_configuration->elements) {
    if (e.id != "participant_u1") continue;
    for (const auto& p : std::get<proto::UserPermission>(*e.element).permissions) {
      grants.push_back(proto::debug_text(p, proto::Layout::SingleLine));
    }
  }
  return grants;
}

TEST(DataScienceV6Compile, DataOwnerOfATableLeaf) {
  const auto v6 = owner_grants<DataScienceDataRoomV6>();
  // Fourteen is seven base permissions, three for the table itself and four for its check and
  // report elements. The test has to stop on another size, because fixed positions are read below.
  ASSERT_EQ(v6.size(), 14u);
  // The id is searched for together with its quotes. Without them "t_validation" would also be
  // found in a grant on "t_validation_check" or "t_validation_report".
  auto has = [](const std::string& text, const char* kind, const char* id) {
    return text.find(kind) != std::string::npos && text.find(std::string("\"") + id + "\"") != std::string::npos;
  };
  // Seven base permissions, then the role, then the validation grants with
  // RetrieveComputeResult first.
  EXPECT_NE(v6[0].find("RetrieveDataRoomStatus"), std::string::npos) << v6[0];
  EXPECT_NE(v6[6].find("ReadAuxiliaryState"), std::string::npos) << v6[6];
  EXPECT_TRUE(has(v6[7], "LeafCrud", "t_leaf")) << v6[7];
  // The grants on "t_validation" come from the role and have execute before retrieve. The check
  // and report pairs that follow have the opposite order, so the sequence is not uniform and the
  // positions have to be pinned one by one.
  EXPECT_TRUE(has(v6[8], "ExecuteCompute", "t_validation")) << v6[8];
  EXPECT_TRUE(has(v6[9], "RetrieveComputeResult", "t_validation")) << v6[9];
  EXPECT_TRUE(has(v6[10], "RetrieveComputeResult", "t_validation_check")) << v6[10];
  EXPECT_TRUE(has(v6[11], "ExecuteCompute", "t_validation_check")) << v6[11];
  EXPECT_TRUE(has(v6[12], "RetrieveComputeResult", "t_validation_report")) << v6[12];
  EXPECT_TRUE(has(v6[13], "ExecuteCompute", "t_validation_report")) << v6[13];
  // Versions 7 and 8 are compared with the version 6 list as a whole, which covers the text and
  // the order of all fourteen entries.
  EXPECT_EQ(owner_grants<DataScienceDataRoomV7>(), v6);
  EXPECT_EQ(owner_grants<DataScienceDataRoomV8>(), v6);
}

// A computation node of the given kind index; the payload's members are
// never looked at by the lookups below.
template <std::size_t I>
NodeV6 computation(const std::string& id) {
  // The name is the id followed by " name", so a lookup that returned the id in place of the name
  // would be noticed. The check of node_name_by_id relies on it.
  NodeV6 node{id, id + " name", {}};
  ComputationNodeV6 c;
  c.kind.value.template emplace<I>();
  node.kind.value = std::move(c);
  return node;
}

// Pins how a node id turns into element ids, for each node kind: the element a dependent reads,
// any further elements it must wait for, and the element on which permissions are granted.
TEST(DataScienceV6Nodes, TargetsAndGrantsOfEveryKind) {
  // output is the element whose result a dependent reads, extra lists the dependencies that come
  // with it, and compute is the element that grants refer to. For most kinds output and compute
  // are the same.
  struct Row {
    NodeV6 node;
    std::string output;
    Strings extra;
    std::string compute;
  };
  // Two rows stand out. A table leaf is the one kind with an extra dependency, its validation
  // check. A match node is the one kind where output and compute differ: dependents read
  // "n_match_node", while permissions are granted on "n_match_filter_node".
  const std::vector<Row> rows{
      {read<NodeV6>(raw_leaf("n", "N")), "n", {}, "n"},
      {read<NodeV6>(table_leaf("n", "N")), "n_validation", {"n_validation_check"}, "n_validation"},
      {computation<0>("n"), "n", {}, "n"},                                  // sql
      {computation<1>("n"), "n_container", {}, "n_container"},              // sqlite
      {computation<2>("n"), "n_container", {}, "n_container"},              // scripting
      {computation<3>("n"), "n_container", {}, "n_container"},              // syntheticData
      {computation<4>("n"), "n", {}, "n"},                                  // s3Sink
      {computation<5>("n"), "n_match_node", {}, "n_match_filter_node"},     // match
      {computation<6>("n"), "n", {}, "n"},                                  // post
      {computation<7>("n"), "n", {}, "n"},                                  // preview
      {computation<8>("n"), "n", {}, "n"},                                  // importConnector
      {computation<9>("n"), "n", {}, "n"},                                  // exportConnector
      {computation<10>("n"), "n", {}, "n"},                                 // datasetSink
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(json::to_string(row.node));
    // The lookups of versions 6, 7 and 8 go by several names and have to agree on each row. Code
    // in one version can then refer to elements compiled by another version's functions.
    const auto target = v6::shared::dependency_target(row.node);
    EXPECT_EQ(target.output, row.output);
    EXPECT_EQ(target.extra_dependencies, row.extra);
    EXPECT_EQ(v6::shared::compute_node_id(row.node), row.compute);
    EXPECT_EQ(v7::shared::compute_node_id(row.node), row.compute);
    EXPECT_EQ(v8::shared::permission_target_id(row.node), row.compute);
    EXPECT_EQ(v8::shared::node_output(row.node), target);
  }
  // A table leaf, a raw leaf and a computation: the three outcomes that the lookup of a leaf's
  // data element has to tell apart.
  const v6::shared::NodeTableV6 nodes{{"t", read<NodeV6>(table_leaf("t", "T"))},
                                      {"r", read<NodeV6>(raw_leaf("r", "R"))},
                                      {"q", computation<8>("q")}};
  // A table leaf keeps its data in "t_leaf", a raw leaf in the element with its own id, and a
  // computation has no data element. "T" is the name of the table and not its id, so it finds
  // nothing: the lookup goes by id only.
  EXPECT_EQ(v6::shared::leaf_node_data_id("t", nodes), std::optional<std::string>("t_leaf"));
  EXPECT_EQ(v6::shared::leaf_node_data_id("r", nodes), std::optional<std::string>("r"));
  EXPECT_EQ(v6::shared::leaf_node_data_id("q", nodes), std::nullopt);
  EXPECT_EQ(v6::shared::leaf_node_data_id("T", nodes), std::nullopt);
  Strings dependencies;
  // Adds the output and its extra dependencies to the list but returns just the output, which is
  // the id a node reads from. The check has to be listed as well although nothing is read from it.
  EXPECT_EQ(v6::shared::add_dependency(*v6::shared::find_dependency_target("t", nodes), dependencies), "t_validation");
  EXPECT_EQ(dependencies, (Strings{"t_validation", "t_validation_check"}));
  EXPECT_FALSE(v6::shared::find_dependency_target("missing", nodes).has_value());
  EXPECT_EQ(*v6::shared::node_name_by_id("q", nodes), "q name");
  // The lookup by name reports a fixed text without the id, unlike the error built by
  // node_not_found_error on the next line.
  EXPECT_EQ(v6::shared::node_name_by_id("missing", nodes).error().message, "Node not found");
  // An id is put between the quotes as it stands. A quote inside it is not escaped, and the
  // expected message shows that.
  EXPECT_EQ(v6::shared::node_not_found_error("a'b"), "No node found for 'a'b'");
  EXPECT_EQ(v6::shared::enclave_specification_not_found_error("e"), "No enclave specification found for 'e'");
}

TEST(DataScienceV6Nodes, GrantsOnTheNewKindsAndTheirOwners) {
  // Analysts of the kinds NodeV6 adds are granted on the node id; such a
  // node has no data owner.
  const v6::shared::NodeTableV6 nodes{{"i", computation<8>("i")}};
  v6::shared::Elements elements;
  // The base permissions are left empty, so the two grants counted below can only come from the
  // analyst role.
  ASSERT_TRUE(v6::shared::compile_participant(Participant{"a@x", {{AnalystPermission{"i"}}}}, {}, elements, nodes)
                  .has_value());
  const auto& granted = std::get<proto::UserPermission>(*elements.back().element).permissions;
  ASSERT_EQ(granted.size(), 2u);
  EXPECT_EQ(std::get<proto::ExecuteComputePermission>(*granted[0].permission).compute_node_id, "i");
  EXPECT_EQ(std::get<proto::RetrieveComputeResultPermission>(*granted[1].permission).compute_node_id, "i");
  // The element list of the successful call is reused on purpose: the size check at the end shows
  // that a refused participant adds nothing to it.
  auto owner = v7::shared::compile_participant(Participant{"a@x", {{DataOwnerPermission{"i"}}}}, {}, elements, nodes);
  ASSERT_FALSE(owner.has_value());
  // A node that exists but is not a leaf gives an owner the same message as an id that is not in
  // the table.
  EXPECT_EQ(owner.error().message, "No node found for 'i'");
  EXPECT_EQ(elements.size(), 1u);
}

// The safety rules of the shared node compilers hold in version 7 as well.
TEST(DataScienceV7Compile, SharedSafetyRules) {
  // Runs rooms that must be refused through version 7 and compares the full message. One complete
  // room then follows, to check which match script was embedded.
  struct Case {
    std::string nodes;
    std::string error;
  };
  // In the first case the fault is in the leaf's name, but the leaf is reached as a dependency of
  // the sqlite node, where that name would become a file name. The second needs no dependency,
  // since a negative row count is refused by itself.
  const std::vector<Case> cases{
      {"[" + sqlite_node("q", "Q", {{"a", "r"}}) + "," + raw_leaf("r", "../etc") + "]",
       "Invalid name '../etc': it cannot be used as a file name"},
      {"[" + sql_node("s", "S", {}, R"({"minimumRowsCount":-3})") + "]",
       "Invalid minimumRowsCount '-3': it cannot be negative"},
      {"[" + table_leaf("t", "T", "nopython") + "]", "No python enclave specification found for 'nopython'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodes);
    // With no participants the node phase is the last that can fail for these rooms, so the
    // message is known to come from a node.
    auto out = v7::data_room::compile(read<DataScienceDataRoomV7>(static_room(v6_configuration(c.nodes, "[]"))));
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message, c.error);
  }
  // The match node runs the one shared match.py.
  auto out = v7::data_room::compile(read<DataScienceDataRoomV7>(static_room(v6_configuration())));
  ASSERT_TRUE(out.has_value()) << out.error().message;
  // Without this flag the loop would pass for a room that has no "m_script" element at all.
  bool found = false;
  for (const auto& e : out->data_room.initial_configuration->elements) {
    if (e.id != "m_script") continue;
    // The script travels as a static content branch. Its config is a serialized message of its own
    // and has to be decoded before the bytes of the file can be compared.
    const auto& branch = std::get<proto::ComputeNodeBranch>(*std::get<proto::ComputeNode>(*e.element).node);
    const auto content = *proto::decode_length_delimited<proto::StaticContentConfiguration>(branch.config);
    EXPECT_EQ(std::get<proto::StaticContent>(*content.configuration).content,
              templates::get("data_science/shared/match.py"));
    found = true;
  }
  EXPECT_TRUE(found);
}

TEST(DataScienceV6Compile, TableLeafRunsOnThePythonProtocol) {
  // The static content specification need not be known: the builder gets
  // its id and the python specification's protocol for both enclaves.
  const v6::shared::NodeTableV6 nodes{{"t", read<NodeV6>(table_leaf("t", "T"))}};
  // Works because both functions have the same signature, so the list deduces one pointer type.
  // The function of version 8 takes an additional force argument and could not join it.
  for (auto compile : {&v6::shared::compile_node, &v7::shared::compile_node}) {
    v6::shared::Elements elements;
    // Only the python specification is given, with a protocol used nowhere else in these tests. A
    // branch that reports 7 must have taken it from here.
    ASSERT_TRUE(compile(nodes.at("t"), elements, {{"python", 7}}, nodes).has_value());
    EXPECT_EQ(elements.front().id, "t_leaf");
    for (const auto& e : elements) {
      // Everything that a table leaf compiles to is a compute node, and std::get throws if an
      // element is of another kind. The leaf element itself is not a branch and has no protocol to
      // check, so the inner lookup passes over it.
      const auto& node = std::get<proto::ComputeNode>(*e.element);
      if (const auto* branch = std::get_if<proto::ComputeNodeBranch>(&*node.node)) {
        EXPECT_EQ(branch->protocol->version, 7u) << e.id;
      }
    }
  }
}

// Covers the limits of a room: nothing in it, a secret that cannot be decoded, nodes listed in the
// wrong order, and one id used by two nodes.
TEST(DataScienceV6Compile, RoomShapes) {
  auto empty = v6::data_room::compile(read<DataScienceDataRoomV6>(
      static_room(configuration("[]", "[]", kV6Flags, "[]"))));
  ASSERT_TRUE(empty.has_value());
  // A room without specifications, nodes and participants still gets its authentication method, so
  // the element list of a compiled room is not empty even then.
  EXPECT_EQ(ids(empty->data_room.initial_configuration->elements), (Strings{"authentication_method"}));
  EXPECT_TRUE(std::holds_alternative<proto::StaticDataRoomPolicy>(*empty->data_room.governance_protocol->policy));
  auto bad_secret = v7::data_room::compile(read<DataScienceDataRoomV7>(
      static_room(configuration("[]", "[]", kV6Flags, "[]", R"("a!")"))));
  ASSERT_FALSE(bad_secret.has_value());
  // Only the start of the message is compared, because the rest comes from the decoder.
  EXPECT_EQ(bad_secret.error().message.rfind("Failed to decode dcr secret id: ", 0), 0u);
  // A node may name one listed after it; the later of two equal ids wins the table.
  const std::string nodes = "[" + sql_node("s", "S", {{"a", "n"}}) + "," + raw_leaf("n", "First") + "," +
                            table_leaf("n", "Second") + "]";
  // The query s names "n" before either node of that id is listed. This compiles only if the table
  // of all nodes is complete before the first node is compiled.
  auto later = v6::data_room::compile(read<DataScienceDataRoomV6>(static_room(configuration(nodes, "[]", kV6Flags))));
  ASSERT_TRUE(later.has_value()) << later.error().message;
  // The query is the first node listed, so what stands before it are the elements of the default
  // specifications. If their number changes, the position moves, and the id is therefore checked
  // before the element is used.
  const auto& s = later->data_room.initial_configuration->elements[4];
  ASSERT_EQ(s.id, "s");
  // These dependencies are those of a table leaf, so the second "n" was used. Had the raw leaf
  // won, the list would hold just "n".
  EXPECT_EQ(std::get<proto::ComputeNodeBranch>(*std::get<proto::ComputeNode>(*s.element).node).dependencies,
            (Strings{"n_validation", "n_validation_check"}));
}

// --- version 9 ------------------------------------------------------------------------

std::string environment_v9(const std::string& id) {
  // Text of a python environment node, to be read as NodeV9. It refers to both the "static" and
  // the "python" specification, so a room that holds it has to declare those two ids.
  return R"({"id":")" + id + R"(","name":"Env","kind":{"computation":{"kind":{"environment":{"kind":{"python":)"
         R"({"staticContentSpecificationId":"static","scriptingSpecificationId":"python",)"
         R"("requirementsTxtContent":"pandas==2.0\n"}}}}}}})";
}

// "Kind id" per permission of the participant's element, "Kind" for those
// without an id.
Strings grants_of(const proto::ConfigurationElement& element) {
  // Indexed by the position of the permission in its variant, so these names must stay in the
  // order of the alternatives: 0 is ExecuteCompute, 11 is RetrieveComputeResult. An alternative
  // inserted before the end would mislabel those after it, and one beyond the fourteenth would be
  // read past the array.
  static constexpr const char* kNames[] = {
      "ExecuteCompute",         "LeafCrud",          "RetrieveDataRoom",          "RetrieveAuditLog",
      "RetrieveDataRoomStatus", "UpdateDataRoomStatus", "RetrievePublishedDatasets", "DryRun",
      "GenerateMergeSignature", "ExecuteDevelopmentCompute", "MergeConfigurationCommit", "RetrieveComputeResult",
      "CasAuxiliaryState",      "ReadAuxiliaryState"};
  Strings out;
  // Expects the element of a participant: std::get throws for any other kind, so callers pick the
  // element out first.
  for (const auto& p : std::get<proto::UserPermission>(*element.element).permissions) {
    std::string text = kNames[p.permission->index()];
    // Three kinds of permission carry an id, and a permission holds one kind at a time. At most
    // one of the three lookups adds to the text.
    if (const auto* e = std::get_if<proto::ExecuteComputePermission>(&*p.permission)) text += " " + e->compute_node_id;
    if (const auto* r = std::get_if<proto::RetrieveComputeResultPermission>(&*p.permission)) {
      text += " " + r->compute_node_id;
    }
    if (const auto* l = std::get_if<proto::LeafCrudPermission>(&*p.permission)) text += " " + l->leaf_node_id;
    out.push_back(std::move(text));
  }
  return out;
}

// Two permissions that are easy to recognise stand in for the real base list. The test can then
// show that the compiler puts whatever list it is given in front of the role grants.
std::vector<proto::Permission> shared_base() {
  return {proto::Permission{proto::RetrieveDataRoomStatusPermission{}}, proto::Permission{proto::DryRunPermission{}}};
}

// Compiles one participant per row against a fixed table of nodes and compares the complete list
// of grants, including order and repeats.
TEST(DataScienceV9Participants, GrantsOfEveryRole) {
  // One node of each kind that is granted differently: two sorts of leaf, a plain computation, a
  // match node and an environment.
  const v9::shared::NodeTableV9 nodes{{"t", read<NodeV9>(table_leaf("t", "T"))},
                                      {"r", read<NodeV9>(raw_leaf("r", "R"))},
                                      {"q", read<NodeV9>(sql_node("q", "Q", {{"a", "t"}}))},
                                      {"m", read<NodeV9>(match_node("m", "M", R"(["t","r"])", "{}"))},
                                      {"e", read<NodeV9>(environment_v9("e"))}};
  struct Row {
    std::string permissions;
    Strings v9;  // after the base permissions; empty with an error
    std::string error;
  };
  // The environment row is the widest analyst role: one permission gives four grants, a pair for
  // "e_env_create" and a pair for "e_env_report". In the last two rows an owner of a computation
  // is refused, and so is an analyst whose node id is not in the table.
  const std::vector<Row> rows{
      {"[]", {}, ""},
      {R"([{"manager":{}}])", {"UpdateDataRoomStatus"}, ""},
      {R"([{"dataOwner":{"nodeId":"r"}}])", {"LeafCrud r", "ExecuteCompute r", "RetrieveComputeResult r"}, ""},
      // The validation grants follow their table's own, before the next role.
      {R"([{"dataOwner":{"nodeId":"t"}},{"dataOwner":{"nodeId":"r"}}])",
       {"LeafCrud t_leaf", "ExecuteCompute t_validation", "RetrieveComputeResult t_validation",
        "RetrieveComputeResult t_validation_check", "ExecuteCompute t_validation_check",
        "RetrieveComputeResult t_validation_report", "ExecuteCompute t_validation_report", "LeafCrud r",
        "ExecuteCompute r", "RetrieveComputeResult r"},
       ""},
      // An analyst of a table leaf gets no validation check or report.
      {R"([{"analyst":{"nodeId":"t"}}])", {"ExecuteCompute t_validation", "RetrieveComputeResult t_validation"}, ""},
      {R"([{"analyst":{"nodeId":"m"}}])",
       {"ExecuteCompute m_match_filter_node", "RetrieveComputeResult m_match_filter_node"}, ""},
      {R"([{"analyst":{"nodeId":"e"}}])",
       {"ExecuteCompute e_env_create", "RetrieveComputeResult e_env_create", "ExecuteCompute e_env_report",
        "RetrieveComputeResult e_env_report"},
       ""},
      // A role listed twice grants twice.
      {R"([{"analyst":{"nodeId":"q"}},{"analyst":{"nodeId":"q"}}])",
       {"ExecuteCompute q", "RetrieveComputeResult q", "ExecuteCompute q", "RetrieveComputeResult q"}, ""},
      {R"([{"dataOwner":{"nodeId":"q"}}])", {}, "No node found for 'q'"},
      {R"([{"analyst":{"nodeId":"r"}},{"analyst":{"nodeId":"zz"}}])", {}, "No node found for 'zz'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.permissions);
    v9::shared::Elements elements;
    auto out = v9::shared::compile_participant(read<Participant>(participant("Mixed@Case.x", row.permissions)),
                                               shared_base(), elements, nodes);
    if (!row.error.empty()) {
      ASSERT_FALSE(out.has_value());
      EXPECT_EQ(out.error().message, row.error);
      // The last row makes this check count: its first role, an analyst of "r", is valid and only
      // the second fails. The list is still empty, so the element is added after all roles have
      // been resolved.
      EXPECT_TRUE(elements.empty());
      continue;
    }
    ASSERT_TRUE(out.has_value()) << out.error().message;
    ASSERT_EQ(elements.size(), 1u);
    // The user id goes into the element id as written, with its upper case letters kept.
    EXPECT_EQ(elements[0].id, "participant_Mixed@Case.x");
    // Must repeat shared_base in the same order, as the expected grants are put together from the
    // base list followed by the row's own.
    Strings expected{"RetrieveDataRoomStatus", "DryRun"};
    expected.insert(expected.end(), row.v9.begin(), row.v9.end());
    EXPECT_EQ(grants_of(elements[0]), expected);
  }
}

// Adds the spark flag, set to false, to the flags of version 6. A later test searches for exactly
// that text to switch it on. The secret is passed as JSON, so a string needs its own quotes and
// null stands for none.
std::string v9_configuration(const std::string& nodes, const std::string& participants,
                             const std::string& specs = kAllSpecs, const std::string& secret = "null",
                             bool development = false) {
  return configuration(nodes, participants, kV6Flags + R"(,"enableForceSparkValidation":false)", specs, secret,
                       development);
}

TEST(DataScienceV9Compile, RoomFrame) {
  // The empty room: one element, the static policy.
  auto empty = v9::data_room::compile(read<DataScienceDataRoomV9>(static_room(v9_configuration("[]", "[]", "[]"))));
  // The remaining checks of this block read through the result, so a failed compile has to end the
  // test here.
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(ids(empty->data_room.initial_configuration->elements), (Strings{"authentication_method"}));
  EXPECT_TRUE(std::holds_alternative<proto::StaticDataRoomPolicy>(*empty->data_room.governance_protocol->policy));
  EXPECT_TRUE(empty->commits.empty());
  EXPECT_FALSE(empty->context.interactive);

  // Interactive with no commits: the policy and two more base grants differ.
  const std::string nodes = "[" + table_leaf("t", "T") + "," + environment_v9("e") + "]";
  const std::string people = "[" + participant("o@x", R"([{"dataOwner":{"nodeId":"t"}}])") + "," +
                             participant("a@x", R"([{"analyst":{"nodeId":"e"}}])") + "]";
  // Development mode adds one base grant and so moves the position of the merge grants. Both
  // settings are run to pin that position in each case.
  for (bool development : {false, true}) {
    const std::string c = v9_configuration(nodes, people, kAllSpecs, "null", development);
    auto plain = v9::data_room::compile(read<DataScienceDataRoomV9>(static_room(c)));
    auto interactive = v9::data_room::compile(read<DataScienceDataRoomV9>(
        R"({"interactive":{"initialConfiguration":)" + c + R"(,"commits":[],"enableAutomergeFeature":true}})"));
    // The message is taken from whichever result failed, because calling error() on a successful
    // one would not be valid. The expression is only evaluated when the assertion fails.
    ASSERT_TRUE(plain.has_value() && interactive.has_value()) << (plain ? interactive.error() : plain.error()).message;
    EXPECT_TRUE(interactive->context.interactive);
    EXPECT_TRUE(interactive->commits.empty());
    EXPECT_TRUE(std::holds_alternative<proto::AffectedDataOwnersApprovePolicy>(
        *interactive->data_room.governance_protocol->policy));
    const auto& a = plain->data_room.initial_configuration->elements;
    const auto& b = interactive->data_room.initial_configuration->elements;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(a[i].id);
      // Apart from the participants, the static and the interactive room must have identical
      // elements at the same positions.
      if (a[i].id.rfind("participant_", 0) != 0) {
        EXPECT_TRUE(a[i] == b[i]);
        continue;
      }
      Strings with = grants_of(b[i]);
      Strings without = grants_of(a[i]);
      // The base list has seven grants, or eight in development mode, where
      // ExecuteDevelopmentCompute takes position 7. The two merge grants come right after it: at 7
      // and 8 in a normal room, at 8 and 9 in a development one.
      const std::size_t base = development ? 8 : 7;
      ASSERT_EQ(with.size(), without.size() + 2);
      EXPECT_EQ(with[base], "GenerateMergeSignature");
      EXPECT_EQ(with[base + 1], "MergeConfigurationCommit");
      // With the two merge grants cut out, the rest must equal the static room's list. Base grants
      // and role grants are thus shown to be unchanged and still in order.
      with.erase(with.begin() + static_cast<std::ptrdiff_t>(base), with.begin() + static_cast<std::ptrdiff_t>(base) + 2);
      EXPECT_EQ(with, without);
      if (development) {
        EXPECT_EQ(with[7], "ExecuteDevelopmentCompute");
      }
    }
  }

  // The secret: absent (or null), empty, invalid.
  auto secret = [&](const std::string& value) {
    // Each call compiles an otherwise empty room, so only the secret can cause a difference or an
    // error.
    return v9::data_room::compile(read<DataScienceDataRoomV9>(static_room(v9_configuration("[]", "[]", "[]", value))));
  };
  auto absent = secret("null");
  auto blank = secret(R"("")");
  ASSERT_TRUE(absent.has_value() && blank.has_value());
  const auto& auth_absent = std::get<proto::AuthenticationMethod>(
      *absent->data_room.initial_configuration->elements[0].element);
  const auto& auth_blank = std::get<proto::AuthenticationMethod>(
      *blank->data_room.initial_configuration->elements[0].element);
  // Whether the field is set is checked before its content: a null secret leaves it unset, while a
  // blank one is still recorded as present.
  EXPECT_FALSE(auth_absent.dcr_secret.has_value());
  ASSERT_TRUE(auth_blank.dcr_secret.has_value());
  EXPECT_EQ(auth_blank.dcr_secret->dcr_secret_id, "");
  EXPECT_EQ(secret(R"("a!")").error().message.rfind("Failed to decode dcr secret id: ", 0), 0u);

  // Failures in phase order: specification, node, secret, participant.
  const std::string bad_spec = "[" + spec("static", 1) + R"(,{"id":"python","attestationProtoBase64":"!","workerProtocol":2}])";
  // Each of these texts is wrong in one way only, so the message tells which phase has reported
  // it.
  const std::string bad_node = "[" + sql_node("q", "Q", {{"a", "zz"}}) + "]";
  const std::string bad_people = "[" + participant("a@x", R"([{"analyst":{"nodeId":"nn"}}])") + "]";
  struct Case {
    std::string configuration;
    std::string error_start;
  };
  // Every row except the last holds more than one fault, and the one from the earliest phase has
  // to be reported. The second row, for instance, has a bad node, secret and participant, and the
  // node wins. Each row then repairs the fault of the row above.
  const std::vector<Case> cases{
      {v9_configuration(bad_node, bad_people, bad_spec, R"("a!")"), "Failed to decode base64 attestation spec 'python': "},
      {v9_configuration(bad_node, bad_people, kAllSpecs, R"("a!")"), "No node found for 'zz'"},
      {v9_configuration("[]", bad_people, kAllSpecs, R"("a!")"), "Failed to decode dcr secret id: "},
      {v9_configuration("[]", bad_people), "No node found for 'nn'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error_start);
    auto out = v9::data_room::compile(read<DataScienceDataRoomV9>(static_room(c.configuration)));
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message.rfind(c.error_start, 0), 0u) << out.error().message;
  }

  // Repeated ids: two specification elements, two participants, both nodes
  // compiled while the table keeps the later.
  const std::string twice = v9_configuration(
      "[" + raw_leaf("n", "First") + "," + raw_leaf("n", "Second") + "]",
      "[" + participant("a@x", "[]") + "," + participant("a@x", R"([{"analyst":{"nodeId":"n"}}])") + "]",
      "[" + spec("static", 1) + "," + spec("static", 5) + "]");
  auto repeated = v9::data_room::compile(read<DataScienceDataRoomV9>(static_room(twice)));
  ASSERT_TRUE(repeated.has_value()) << repeated.error().message;
  // The full order of a room: specifications, nodes, the authentication method, participants.
  // Repeats are compiled where they are listed and are not merged.
  EXPECT_EQ(ids(repeated->data_room.initial_configuration->elements),
            (Strings{"static", "static", "n", "n", "authentication_method", "participant_a@x", "participant_a@x"}));
  // The lookup tables in the context keep the later entry: protocol 5 and not 1, the node named
  // "Second", and the participant with one permission instead of none. Elements and context
  // therefore differ in size when ids repeat.
  EXPECT_EQ(repeated->context.worker_protocols.at("static"), 5u);
  EXPECT_EQ(repeated->context.nodes.at("n").name, "Second");
  EXPECT_EQ(repeated->context.participants_by_user.at("a@x").permissions.size(), 1u);
}

TEST(DataScienceV9Compile, CarriedFlagsChangeNothing) {
  const std::string nodes = "[" + table_leaf("t", "T") + "," + environment_v9("e") + "," + raw_leaf("r", "R") + "]";
  const std::string people = "[" + participant("o@x", R"([{"dataOwner":{"nodeId":"t"}},{"manager":{}}])") + "]";
  const std::string plain = v9_configuration(nodes, people);
  std::string flagged = plain;
  for (const char* flag : {"enableServersideWasmValidation", "enableTestDatasets", "enablePostWorker",
                           "enableSqliteWorker", "enableSafePythonWorkerStacktrace",
                           "enableAllowEmptyFilesInValidation", "enableAirlock"}) {
    const std::string from = std::string("\"") + flag + "\":false";
    // A flag that is not in the text is passed over here, so the loop alone does not prove that
    // anything was switched. The check after it makes up for that.
    const auto at = flagged.find(from);
    if (at != std::string::npos) flagged.replace(at, from.size(), std::string("\"") + flag + "\":true");
  }
  // The flag written directly before "enableAirlock" must no longer be false, which shows that the
  // replacements reached the text of the configuration.
  EXPECT_EQ(flagged.find(":false,\"enableAirlock\""), std::string::npos);
  auto interactive = [](const std::string& c, bool automerge) {
    return R"({"interactive":{"initialConfiguration":)" + c + R"(,"commits":[],"enableAutomergeFeature":)" +
           (automerge ? "true" : "false") + "}}";
  };
  auto base = v9::data_room::compile(read<DataScienceDataRoomV9>(static_room(plain)));
  auto other = v9::data_room::compile(read<DataScienceDataRoomV9>(static_room(flagged)));
  ASSERT_TRUE(base.has_value() && other.has_value());
  // Compares the serialized bytes, which is what a room's identity rests on when it is encoded,
  // and not only the structures.
  EXPECT_EQ(proto::encode_length_delimited(base->data_room), proto::encode_length_delimited(other->data_room));
  auto on = v9::data_room::compile(read<DataScienceDataRoomV9>(interactive(plain, true)));
  auto off = v9::data_room::compile(read<DataScienceDataRoomV9>(interactive(flagged, false)));
  ASSERT_TRUE(on.has_value() && off.has_value());
  EXPECT_EQ(proto::encode_length_delimited(on->data_room), proto::encode_length_delimited(off->data_room));
  // The spark flag reaches the room's tables: one validation command differs.
  std::string forcing = plain;
  // 34 is the length of the searched text: 26 letters of the name, two quotes, the colon and the
  // five letters of false. It has to change along with the text.
  forcing.replace(forcing.find(R"("enableForceSparkValidation":false)"), 34, R"("enableForceSparkValidation":true)");
  auto forced = v9::data_room::compile(read<DataScienceDataRoomV9>(static_room(forcing)));
  ASSERT_TRUE(forced.has_value());
  EXPECT_EQ(table_branches(forced->data_room.initial_configuration->elements).validation_command.back(),
            "--force-spark");
  // Dropping invalid rows is refused in this version.
  std::string dropping = plain;
  const std::string validation = R"("validation":{}})";
  // Setting the member inside the closing brace keeps the object well formed, so the refusal below
  // comes from the compiler and not from the reader.
  dropping.replace(dropping.find(validation), validation.size(), R"("validation":{},"dropInvalidRows":true})");
  auto dropped = v9::data_room::compile(read<DataScienceDataRoomV9>(static_room(dropping)));
  ASSERT_FALSE(dropped.has_value());
  EXPECT_EQ(dropped.error().message, "Validation for table node within a V9 DCR does not support dropping invalid rows");
}

// --- versions 10 and 11 ---------------------------------------------------------------

std::string source_file(const std::string& path) {
  // TAMRIC_SOURCE_DIR has to be defined by the build as a string literal. Binary mode keeps line
  // ends as they are. A file that cannot be opened gives an empty string and no error here, so the
  // problem shows up when the text is read as a room.
  std::ifstream in(std::string(TAMRIC_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The table id is a parameter because the fixture's table is called "users". As in the version
// above, "users_leaf" does not match and counts as an ordinary element.
bool in_table_subgraph_of(const std::string& table, const std::string& id) {
  return id.rfind(table + "_validation", 0) == 0 || id.rfind("__validation", 0) == 0;
}

TEST(DataScienceV10Compile, EveryKindAsVersion9AndVersion11OnlyInTables) {
  // Every kind of version 6 (and a commit exporting), upgraded, with an
  // environment and a program that runs in it.
  auto v6_room = read<DataScienceDataRoomV6>(source_file("tests/fixtures/data_science/v6/every_kind_room_v6.json"));
  // The upgrades are nested from version 6 to 9, and the innermost runs first. The move hands over
  // the room that was read, which is not used again.
  auto v9_room = v8::data_room::upgrade(v7::data_room::upgrade(v6::data_room::upgrade(std::move(v6_room))));
  // Alternative 1 is the interactive room, and std::get throws if the fixture is a static one. The
  // result is a reference, so the nodes and participants added below go into v9_room itself.
  auto& initial = std::get<1>(v9_room.value).initial_configuration;
  initial.nodes.push_back(read<NodeV9>(environment_v9("env")));
  // This program refers to the environment "env" added just before, and depends on "users" and
  // "model", which must already be nodes of the fixture.
  initial.nodes.push_back(read<NodeV9>(
      R"({"id":"scored","name":"Scored","kind":{"computation":{"kind":{"scripting":{)"
      R"("staticContentSpecificationId":"static","scriptingSpecificationId":"python",)"
      R"("scriptingLanguage":{"python":{"customVirtualEnvironmentId":"env"}},"output":"/output",)"
      R"("mainScript":{"name":"main.py","content":"print(1)\n"},"additionalScripts":[],)"
      R"("dependencies":["users","model"],"enableLogsOnError":true,"enableLogsOnSuccess":false}}}}})"));
  initial.participants.push_back(
      read<Participant>(participant("env@x", R"([{"analyst":{"nodeId":"env"}},{"analyst":{"nodeId":"scored"}}])")));
  initial.enable_force_spark_validation = true;
  // Versions 9 and 10 refuse dropping invalid rows, which the fixture asks
  // of its table (versions 6 to 8 do not read it).
  for (auto& node : initial.nodes) {
    // Each get_if yields null when the node is of another kind, and the second is only tried when
    // the first succeeded. Nodes other than table leaves are left as they are.
    auto* leaf = std::get_if<LeafNodeV2>(&node.kind.value);
    auto* table = leaf == nullptr ? nullptr : std::get_if<TableLeafNodeV2>(&leaf->kind.value);
    if (table != nullptr) table->validation_node.drop_invalid_rows.reset();
  }

  // The variable has the name of the namespace. This works because the lookup of a name in front
  // of :: ignores variables, and the later tests use the same form.
  auto v9 = v9::data_room::compile(v9_room);
  ASSERT_TRUE(v9.has_value()) << v9.error().message;
  auto v10_room = v9::data_room::upgrade(v9_room);
  auto v10 = v10::data_room::compile(v10_room);
  ASSERT_TRUE(v10.has_value()) << v10.error().message;
  // Version 10 must give the very same bytes as version 9, tables included. Version 11 is held to
  // less: equal commits, and equal elements outside the table.
  EXPECT_EQ(proto::encode_length_delimited(v10->data_room), proto::encode_length_delimited(v9->data_room));
  ASSERT_EQ(v10->commits.size(), 1u);
  EXPECT_TRUE(v10->commits == v9->commits);
  // A room must verify against the text it was compiled from. This is the positive counterpart of
  // the last check in the test, where the rooms of two versions are mixed.
  EXPECT_TRUE(v10::data_room::verify(v10->data_room, v10->commits, v10_room).has_value());

  // The upgrade function from the namespace of version 9 is overloaded: it takes rooms of version
  // 10 here, and a test below passes it rooms of version 11.
  auto v11_room = v9::data_room::upgrade(v10_room);
  auto v11 = v11::data_room::compile(v11_room);
  ASSERT_TRUE(v11.has_value()) << v11.error().message;
  EXPECT_TRUE(v11->commits == v9->commits);
  EXPECT_TRUE(v11::data_room::verify(v11->data_room, v11->commits, v11_room).has_value());
  std::vector<proto::ConfigurationElement> rest9;
  std::vector<proto::ConfigurationElement> rest11;
  Strings table9;
  Strings table11;
  for (const auto& e : v9->data_room.initial_configuration->elements) {
    if (in_table_subgraph_of("users", e.id)) table9.push_back(e.id); else rest9.push_back(e);
  }
  for (const auto& e : v11->data_room.initial_configuration->elements) {
    if (in_table_subgraph_of("users", e.id)) table11.push_back(e.id); else rest11.push_back(e);
  }
  EXPECT_TRUE(rest9 == rest11);
  // Neither list may be empty, or the prefix did not match and the split would have separated
  // nothing.
  EXPECT_FALSE(table9.empty());
  EXPECT_FALSE(table11.empty());
  const Strings rest_ids = ids(rest11);
  // Shows that the environment and the program added above were really compiled, so that the
  // equality of the remaining elements covers them.
  EXPECT_NE(std::find(rest_ids.begin(), rest_ids.end(), "env_env_create"), rest_ids.end());
  EXPECT_NE(std::find(rest_ids.begin(), rest_ids.end(), "scored_container"), rest_ids.end());
  // The room's spark flag reaches the table (version 11's builder passes it
  // in its arguments file instead).
  for (const auto* room : {&v9->data_room, &v10->data_room}) {
    Strings command;
    for (const auto& e : room->initial_configuration->elements) {
      if (e.id != "users_validation") continue;
      const auto& branch = std::get<proto::ComputeNodeBranch>(*std::get<proto::ComputeNode>(*e.element).node);
      command = proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(branch.config)->task->command;
    }
    ASSERT_FALSE(command.empty());
    EXPECT_EQ(command.back(), "--force-spark");
  }
  // The elements outside the table were found equal, so this difference must lie in the table
  // sub-graph.
  EXPECT_FALSE(v11->data_room.initial_configuration->elements == v9->data_room.initial_configuration->elements);

  // The rooms of the three versions do not verify as each other.
  EXPECT_FALSE(v11::data_room::verify(v9->data_room, v9->commits, v11_room).has_value());
}


// --- versions 12 and 13 ---------------------------------------------------------------

TEST(DataScienceV12Compile, RoomsAsVersion11ButTheValidationPackage) {
  // A room with a table leaf, read by each version, and a commit adding a
  // program that reads the table.
  const std::string nodes = "[" + table_leaf("t", "T") + "," + raw_leaf("r", "R") + "]";
  const std::string people = "[" + participant("o@x", R"([{"dataOwner":{"nodeId":"t"}},{"manager":{}}])") + "]";
  const std::string body = R"({"interactive":{"initialConfiguration":)" +
                           v9_configuration(nodes, people) + R"(,"commits":[],"enableAutomergeFeature":true}})";
  auto v11 = v11::data_room::compile(read<DataScienceDataRoomV11>(body));
  // The same text is read as version 11 and then upgraded, so versions 12 and 13 start from equal
  // content and any difference comes from their compilers.
  auto v12_room = v9::data_room::upgrade(read<DataScienceDataRoomV11>(body));
  auto v13_room = v12::data_room::upgrade(v12_room);
  auto v12 = v12::data_room::compile(v12_room);
  auto v13 = v13::data_room::compile(v13_room);
  ASSERT_TRUE(v11.has_value() && v12.has_value() && v13.has_value());
  struct Row {
    const std::vector<proto::ConfigurationElement>* elements;
    std::string requirements;
  };
  // The expected text is the whole file, so the line end counts: version 11 has one after the
  // package, versions 12 and 13 have none. The first row also serves as the reference for the
  // other elements.
  const std::vector<Row> rows{{&v11->data_room.initial_configuration->elements, "pv_validation==0.1.2\n"},
                              {&v12->data_room.initial_configuration->elements, "pv_validation==0.1.3"},
                              {&v13->data_room.initial_configuration->elements, "pv_validation==0.1.4"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.requirements);
    // Equal ids in equal order are what allow the loop to compare elements by position.
    ASSERT_EQ(ids(*row.elements), ids(*rows[0].elements));
    for (std::size_t i = 0; i < row.elements->size(); ++i) {
      const auto& e = (*row.elements)[i];
      if (e.id != "__validation_python_env_env_requirements") {
        // All elements but the requirements must equal those of version 11. The row of version 11
        // compares with itself, so there only the requirements are really tested.
        EXPECT_TRUE(e == (*rows[0].elements)[i]) << e.id;
        continue;
      }
      const auto& branch = std::get<proto::ComputeNodeBranch>(*std::get<proto::ComputeNode>(*e.element).node);
      const auto content = *proto::decode_length_delimited<proto::StaticContentConfiguration>(branch.config);
      EXPECT_EQ(std::get<proto::StaticContent>(*content.configuration).content, row.requirements);
    }
  }
  EXPECT_TRUE(v12::data_room::verify(v12->data_room, v12->commits, v12_room).has_value());
  EXPECT_TRUE(v13::data_room::verify(v13->data_room, v13->commits, v13_room).has_value());
  // The two rooms differ in a single package line, and that is enough for verification against the
  // other version to fail.
  EXPECT_FALSE(v13::data_room::verify(v12->data_room, v12->commits, v13_room).has_value());
  // The consumed compile gives the same room.
  auto consumed = v13::data_room::compile_consumed(v13_room);
  ASSERT_TRUE(consumed.has_value());
  EXPECT_EQ(proto::encode_length_delimited(consumed->data_room), proto::encode_length_delimited(v13->data_room));
  // Dropping invalid rows is passed on, not refused.
  std::string dropping = body;
  const std::string validation = R"("validation":{}})";
  dropping.replace(dropping.find(validation), validation.size(), R"("validation":{},"dropInvalidRows":true})");
  // The reader still takes the text as version 11, and the upgrade carries the member along. Only
  // success is checked, not what the member does to the elements.
  EXPECT_TRUE(v12::data_room::compile(v9::data_room::upgrade(read<DataScienceDataRoomV11>(dropping))).has_value());
}

// --- versions 14 to 16 -----------------------------------------------------------------

TEST(DataScienceV14Compile, RoomsAndCommitsAsVersion13ButTheirTableLeaves) {
  // A room with a table leaf and one commit adding a query on it, read as
  // version 13 and upgraded step by step.
  const std::string nodes = "[" + table_leaf("t", "T") + "," + raw_leaf("r", "R") + "]";
  const std::string people = "[" + participant("o@x", R"([{"dataOwner":{"nodeId":"t"}},{"manager":{}}])") + "]";
  // Kept as a separate text because it is used twice: inside the room, and later compiled by
  // itself against the room's initial context.
  const std::string c1 = commit("c1", hex("room"), initial_pin("room"), sql_node("q", "Q", {{"a", "t"}}), R"(["a@x"])");
  const std::string body = R"({"interactive":{"initialConfiguration":)" + v9_configuration(nodes, people) +
                           R"(,"commits":[)" + c1 + R"(],"enableAutomergeFeature":true}})";
  auto v13_room = read<DataScienceDataRoomV13>(body);
  auto v14_room = v13::data_room::upgrade(v13_room);
  auto v15_room = v14::data_room::upgrade(v14_room);
  auto v16_room = v15::data_room::upgrade(v15_room);
  // Three upgrades and a write give back the text that was read, character for character. This
  // holds only while the text has the member order and spacing of the writer, so a changed helper
  // can break it without any fault in the upgrades.
  EXPECT_EQ(json::to_string(v16_room), body);
  auto v13 = v13::data_room::compile(v13_room);
  auto v14 = v14::data_room::compile(v14_room);
  auto v15 = v15::data_room::compile(v15_room);
  auto v16 = v16::data_room::compile(v16_room);
  ASSERT_TRUE(v13.has_value() && v14.has_value() && v15.has_value() && v16.has_value());
  struct Row {
    const proto::DataRoom* room;
    const std::vector<proto::ConfigurationCommit>* commits;
    std::string requirements;
  };
  // Version 13 has no row: it is the reference for ids and commits, while the elements of the
  // first row, version 14, are the reference for contents.
  const std::vector<Row> rows{{&v14->data_room, &v14->commits, "pv_validation==0.1.7\n"},
                              {&v15->data_room, &v15->commits, "pv_validation==0.1.8\n"},
                              {&v16->data_room, &v16->commits, "pv_validation==0.2.1\n"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.requirements);
    const auto& elements = row.room->initial_configuration->elements;
    // The ids are those of version 13, though the contents of the table's elements may differ. It
    // also makes the indexing below valid.
    ASSERT_EQ(ids(elements), ids(v13->data_room.initial_configuration->elements));
    ASSERT_EQ(row.commits->size(), 1u);
    // The commit's query reads the table as in version 13.
    EXPECT_TRUE((*row.commits)[0] == v13->commits[0]);
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const auto& e = elements[i];
      // Contents are compared with version 14 and not 13, so versions 15 and 16 may differ from it
      // in the requirements element only.
      const auto& mine = *rows[0].room;
      if (e.id == "__validation_python_env_env_requirements") {
        const auto& branch = std::get<proto::ComputeNodeBranch>(*std::get<proto::ComputeNode>(*e.element).node);
        const auto content = *proto::decode_length_delimited<proto::StaticContentConfiguration>(branch.config);
        EXPECT_EQ(std::get<proto::StaticContent>(*content.configuration).content, row.requirements);
      } else {
        EXPECT_TRUE(e == mine.initial_configuration->elements[i]) << e.id;
      }
    }
  }
  // The counterpart of the equal ids above: between versions 13 and 14 the contents did change.
  EXPECT_FALSE(v14->data_room == v13->data_room);
  EXPECT_TRUE(v14::data_room::verify(v14->data_room, v14->commits, v14_room).has_value());
  EXPECT_TRUE(v15::data_room::verify(v15->data_room, v15->commits, v15_room).has_value());
  EXPECT_TRUE(v16::data_room::verify(v16->data_room, v16->commits, v16_room).has_value());
  EXPECT_FALSE(v16::data_room::verify(v15->data_room, v15->commits, v16_room).has_value());
  auto consumed = v16::data_room::compile_consumed(v16_room);
  ASSERT_TRUE(consumed.has_value());
  EXPECT_EQ(proto::encode_length_delimited(consumed->data_room), proto::encode_length_delimited(v16->data_room));

  // A commit compiled on its own against the room's initial context, and
  // verified; the pins of the context follow.
  auto initial = v16::data_room::compile_configuration(std::get<1>(v16_room.value).initial_configuration, true);
  ASSERT_TRUE(initial.has_value());
  // Compiled against the context as it stands before any commit. The same context is used again
  // for the verification below, where q must not have been added yet.
  auto first = v16::commit::compile(read<DataScienceCommitV16>(c1), initial->second);
  ASSERT_TRUE(first.has_value()) << first.error().message;
  EXPECT_TRUE(first->configuration_commit == v16->commits[0]);
  EXPECT_TRUE(v16::commit::verify(v16->commits[0], read<DataScienceCommitV16>(c1), initial->second).has_value());
  // The commit of version 13 equals that of version 16, as checked in the loop. What makes this
  // fail is the context, which already includes the commit, so q would be added a second time.
  EXPECT_FALSE(v16::commit::verify(v13->commits[0], read<DataScienceCommitV16>(c1), first->context).has_value());
  const auto pins = v16::shared::known_history_pins(first->context, "room");
  // One pin for the initial configuration and one for the commit just compiled, oldest first. A
  // following commit could refer to either state.
  ASSERT_EQ(pins.size(), 2u);
  EXPECT_EQ(hex(std::string_view(reinterpret_cast<const char*>(pins[0].data()), pins[0].size())), initial_pin("room"));
  // The context returned with a compiled room includes its commits, so adding the same node again
  // is a conflict. The move takes the context out of v14, which must not be read for it
  // afterwards.
  auto v14_first = v14::commit::compile(read<DataScienceCommitV14>(c1), std::move(v14->context));
  ASSERT_FALSE(v14_first.has_value());
  EXPECT_EQ(v14_first.error().message, "Merge conflict: Trying to add node that was added previously");
}

}  // namespace
}  // namespace data_science_v6_room_compile_test
}  // namespace tamric::data_science
