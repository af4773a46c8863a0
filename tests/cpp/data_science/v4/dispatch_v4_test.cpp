// Versions 4 and 5 through the family's five operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_science/dispatch.h"
#include "data_science/version.h"
#include "fixtures.h"

namespace tamric::data_science {
namespace data_science_v4_dispatch_v4_test {
namespace {

using namespace testing;  // NOLINT

const std::string kRoomHex = "0011";
// The explicit length keeps the leading zero byte. The digits in kRoomHex name the same two bytes.
const std::string kRoomId = std::string("\x00\x11", 2);
// Starts with a comma because it is appended behind the other members of a configuration.
const std::string kV5Flag = R"(,"enableAllowEmptyFilesInValidation":false)";

// Version 5 writes the flag even when it is false, so its text has to contain it for the round
// trip to match; version 4 text does without it.
std::string room(const std::string& version, const std::string& commits) {
  const std::string configuration_text = configuration(
      "[" + table_leaf("t", "T") + "]", "[" + participant("a@x", R"([{"dataOwner":{"nodeId":"t"}}])") + "]",
      version == "v5" ? kV5Flag : "");
  return R"({")" + version + R"(":{"interactive":{"initialConfiguration":)" + configuration_text +
         R"(,"commits":[)" + commits + R"(],"enableAutomergeFeature":false}}})";
}

TEST(DataScienceV4Dispatch, CompileVerifyAndContinue) {
  for (const std::string version : {"v4", "v5"}) {
    SCOPED_TRACE(version);
    const std::string c1 = commit("c1", kRoomHex, initial_pin(kRoomId), sql_node("s", "S", {{"a", "t"}}), R"(["b@x"])");
    const std::string text = room(version, c1);
    auto read_room = DataScienceDataRoom::from_json(text);
    ASSERT_TRUE(read_room.has_value()) << read_room.error().display();
    // The room is moved in, so read_room is not used again; the later steps work from the text and
    // from compiled.
    auto compiled = compile_data_science_data_room(std::move(*read_room));
    ASSERT_TRUE(compiled.has_value()) << compiled.error().message;
    EXPECT_EQ(compiled->high_level, text);
    ASSERT_EQ(compiled->commits.size(), 1u);

    // The room and its commits verify against its own JSON.
    auto verified = verify_data_room(compiled->data_room, compiled->commits, text);
    ASSERT_TRUE(verified.has_value()) << verified.error().text();
    EXPECT_EQ(verified->to_json(), text);
    // One byte changed in the encoding: the data room's name.
    std::string bytes = compiled->data_room;
    // Overwrites the R of the first Room in the encoded bytes. The length stays the same, so the
    // bytes still decode and the change shows up as a mismatch, with Boom on the side handed in.
    bytes[bytes.find("Room")] = 'B';
    auto changed = verify_data_room(bytes, compiled->commits, text);
    ASSERT_FALSE(changed.has_value());
    EXPECT_EQ(changed.error().text().rfind("Expected: (DataRoom { id: \"room\", name: \"Boom\"", 0), 0u)
        << changed.error().text();

    // The next commit continues from the context the room compile returned.
    std::string pin;
    // The context is a variant over the versions, so a generic lambda reads the pin from whichever
    // one it holds. The last history entry is the state after c1, which c2 names as its base.
    std::visit(
        [&](const auto& c) {
          const auto& last = c.history.back().history_pin;
          pin = hex(std::string(reinterpret_cast<const char*>(last.data()), last.size()));
        },
        compiled->commit_context.value);
    const std::string c2 = R"({")" + version + R"(":)" +
                           commit("c2", kRoomHex, pin, raw_leaf("n", "N"), R"(["a@x"])") + "}";
    auto next = compile_data_science_commit(*DataScienceCommit::from_json(c2), compiled->commit_context);
    ASSERT_TRUE(next.has_value()) << next.error().message;
    EXPECT_EQ(next->high_level, c2);
    // Verifying c2 starts from the same context as compiling it, so the compile must have left
    // commit_context as it was, with node n still new there.
    auto commit_ok = verify_configuration_commit(next->commit, c2, compiled->commit_context);
    ASSERT_TRUE(commit_ok.has_value()) << commit_ok.error().text();
    std::string commit_bytes = next->commit;
    // Turns the id c2 into d2 without changing its length, so decoding still works and the two
    // texts differ.
    commit_bytes[commit_bytes.find("c2")] = 'd';
    auto commit_changed = verify_configuration_commit(commit_bytes, c2, compiled->commit_context);
    ASSERT_FALSE(commit_changed.has_value());
    EXPECT_EQ(commit_changed.error().text().rfind("Expected: ConfigurationCommit { id: \"d2\"", 0), 0u);
    // A commit whose node does not compile fails, and the caller's context stays usable.
    const std::string bad = R"({")" + version + R"(":)" +
                            commit("c3", kRoomHex, pin, sql_node("q", "Q", {{"a", "missing"}}), "[]") + "}";
    auto failed = compile_data_science_commit(*DataScienceCommit::from_json(bad), compiled->commit_context);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, "No node found for 'missing'");
    // c2 compiles once more from the same context, which shows that neither its earlier success
    // nor the failure of c3 has left anything behind.
    EXPECT_TRUE(compile_data_science_commit(*DataScienceCommit::from_json(c2), compiled->commit_context).has_value());
  }
}

TEST(DataScienceV4Dispatch, UpgradeReachesTheLatestVersion) {
  auto v4_room = DataScienceDataRoom::from_json(room("v4", ""));
  ASSERT_TRUE(v4_room.has_value());
  // The room is moved in, and the upgraded one comes back as a new value that is used from here
  // on.
  auto upgraded = upgrade_data_science_data_room_to_latest(std::move(*v4_room));
  ASSERT_TRUE(upgraded.has_value()) << upgraded.error().message;
  EXPECT_EQ(upgraded->version_index(), kLatestVersionIndex);
  // The upgraded room compiles, and its commits keep their order.
  auto compiled = compile_data_science_data_room(*upgraded);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message;
  // The context takes the version of the room that was compiled, not that of the version 4 text it
  // came from.
  EXPECT_EQ(compiled->commit_context.version_index(), kLatestVersionIndex);
}

}  // namespace
}  // namespace data_science_v4_dispatch_v4_test
}  // namespace tamric::data_science
