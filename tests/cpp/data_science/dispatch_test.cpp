// The five data science operations: their own decoding, version checks and
// failure order, routing over a table of fake versions, and the
// unsupported-version error of every version this build does not compile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/hex.h"
#include "data_science/dispatch.h"
#include "data_science/dispatcher.h"
#include "data_science/shared/history_pin.h"
#include "data_science/v15/data_room.h"
#include "proto/codec.h"
#include "proto/text_form.h"

namespace tamric::data_science {
namespace data_science_dispatch_test {
namespace {

const std::string kRoomIdHex = "0011";
// The length is passed because the first byte is zero; built from the literal alone, the string
// would end there and be empty. The two bytes are those that kRoomIdHex spells.
const std::string kRoomId("\x00\x11", 2);

// The pin of a room's history before its first commit, which depends on the room id alone. A
// commit compiled against an empty history has to carry it.
std::string p0_hex() { return codec::hex_encode(shared::history_pin_bytes(shared::initial_history_pin(kRoomId))); }

// The text has the member order and the spacing that to_json gives, so tests can compare it
// directly with a high_level result. The arguments go in without escaping and must hold nothing
// that JSON would need escaped.
std::string commit_json(const std::string& tag, const std::string& id, const std::string& pin,
                        const std::string& name = "c") {
  return "{\"" + tag + R"(":{"id":")" + id + R"(","name":")" + name + R"(","enclaveDataRoomId":")" + kRoomIdHex +
         R"(","historyPin":")" + pin +
         R"(","kind":{"addComputation":{"node":{"id":"n","name":"N","kind":{"leaf":{"isRequired":true,)"
         R"("kind":{"raw":{}}}}},"analysts":[],"enclaveSpecifications":[]}}}})";
}

// A configuration of versions 9 to 16 with no nodes: the 17 members, the
// room id given.
std::string config_of(const std::string& id) {
  // The text opens with its brace and has no space before it, so a test can cut the brace off with
  // substr(1) and put other members in front.
  return R"({"id":")" + id +
         R"(","title":"T","description":"D","participants":[],"nodes":[],"enableDevelopment":false,)"
         R"("enclaveRootCertificatePem":"PEM","enclaveSpecifications":[],"dcrSecretIdBase64":null,)"
         R"("enableServersideWasmValidation":false,"enableTestDatasets":false,"enablePostWorker":false,)"
         R"("enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false,)"
         R"("enableAllowEmptyFilesInValidation":false,"enableAirlock":false,"enableForceSparkValidation":false})";
}

std::string static_room(const std::string& tag, const std::string& config = config_of("r")) {
  return "{\"" + tag + R"(":{"static":)" + config + "}}";
}

// For fixtures that must be readable. A text that is refused goes to panic with the text and the
// reader's message, so it cannot be taken for a failure of the operation under test.
DataScienceDataRoom room_of(const std::string& json) {
  auto room = DataScienceDataRoom::from_json(json);
  if (!room.has_value()) panic(json + ": " + room.error().display());
  return std::move(*room);
}

DataScienceCommit commit_of(const std::string& json) {
  auto commit = DataScienceCommit::from_json(json);
  if (!commit.has_value()) panic(json + ": " + commit.error().display());
  return std::move(*commit);
}

template <std::size_t I>
CommitCompileContext context_of_index() {
  return CommitCompileContext{CommitCompileContext::Value(std::in_place_index<I>)};
}

// A room that decodes. Tests pass it to get beyond the room check and reach the checks behind it.
const std::string kEmptyRoomBytes = proto::encode_length_delimited(proto::DataRoom{});

TEST(DataScienceDispatch, CommitAndContextMustShareTheVersion) {
  // Index 11 is the context of v15 while the commit is v16. This test and the ones up to the
  // routing section call the build's own functions, not the fake table.
  auto compiled = compile_data_science_commit(commit_of(commit_json("v16", "c", p0_hex())), context_of_index<11>());
  ASSERT_FALSE(compiled.has_value());
  EXPECT_EQ(compiled.error().message, "Incompatible compile context");

  // The low-level commit is empty but decodes, so the version check is what fails. Verification
  // words the mismatch differently from compilation, and returns it as a plain message and not as
  // a compile error.
  auto verified = verify_configuration_commit(proto::encode_length_delimited(proto::ConfigurationCommit{}),
                                              commit_json("v16", "c", p0_hex()), context_of_index<11>());
  ASSERT_FALSE(verified.has_value());
  EXPECT_EQ(verified.error(), VerificationError::message("Incompatible commit version"));
}

TEST(DataScienceDispatch, VerifyDataRoomChecksInOrder) {
  const std::string bad_room = "\x05\x0a";  // the length runs past the end
  // The decoder's own text is appended to the prefix, so the rows check that the error is passed
  // on whole without repeating the decoder's wording here.
  const std::string room_error =
      "failed to decode DataRoom: " + proto::decode_length_delimited<proto::DataRoom>(bad_room).error().text();
  const std::string empty_error =
      "failed to decode DataRoom: " + proto::decode_length_delimited<proto::DataRoom>("").error().text();
  const std::string commit_error =
      "failed to decode ConfigurationCommit: " +
      proto::decode_length_delimited<proto::ConfigurationCommit>(bad_room).error().text();
  struct Row {
    std::string room;
    std::vector<std::string> commits;
    std::string json, text;
  };
  for (const Row& row : std::vector<Row>{
           {"", {}, static_room("v16"), empty_error},
           // Only the first failure is reported.
           {bad_room, {bad_room}, "not json", room_error},
           {kEmptyRoomBytes, {kEmptyRoomBytes, bad_room, "x"}, "not json", commit_error},
           // Bytes after a delimited message are not looked at.
           {kEmptyRoomBytes + "junk", {kEmptyRoomBytes + "junk"}, "{\"v16\":\n{}}",
            R"(Failed to decode input: Error("expected value", line: 2, column: 2))"},
           {kEmptyRoomBytes, {}, "{\"v16\":{\"static\":\"\xff\"}}",
            R"(Failed to decode input: Error("invalid unicode code point", line: 1, column: 19))"},
       }) {
    SCOPED_TRACE(row.json);
    auto result = verify_data_room(row.room, row.commits, row.json);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), row.text);
  }
  // The expected texts above come from the decoder itself, so this line is what fixes the wording
  // they start with.
  EXPECT_TRUE(empty_error.starts_with("failed to decode DataRoom: failed to decode Protobuf message: "));
}

TEST(DataScienceDispatch, VerifyConfigurationCommitChecksInOrder) {
  // An empty commit that decodes, so that the rows using it get as far as the JSON and version
  // checks.
  const std::string good = proto::encode_length_delimited(proto::ConfigurationCommit{});
  struct Row {
    std::string low_level, json, text;
    std::size_t context;
  };
  const std::string decode_error =
      "failed to decode ConfigurationCommit: " +
      proto::decode_length_delimited<proto::ConfigurationCommit>("").error().text();
  // The second row has trailing text as well as the wrong context, and the JSON error wins. Its
  // column is the JSON's length plus 2: one for the space and one for the x itself. The last row
  // shows that the versions are compared without any complaint about the pin "00". The position is
  // worded "at line ... column ...", unlike the Error(...) form that verify_data_room gives.
  for (const Row& row : std::vector<Row>{
           // The low-level commit is checked first, then the JSON, then the version.
           {"", "not json", decode_error, 12},
           {good, commit_json("v16", "c", "00") + " x",
            "Failed to decode input header: trailing characters at line 1 column " +
                std::to_string(commit_json("v16", "c", "00").size() + 2),
            11},
           {good, commit_json("v16", "c", "00"), "Incompatible commit version", 11},
       }) {
    SCOPED_TRACE(row.json);
    // The index is a template argument, so the row's run-time number has to be turned into one
    // here. A number other than 12 gives the context of v15.
    CommitCompileContext context =
        row.context == 12 ? context_of_index<12>() : context_of_index<11>();
    auto result = verify_configuration_commit(row.low_level, row.json, context);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), row.text);
  }
  EXPECT_EQ(format_input_header_decode_error(json::Error{"expected value", true, 3, 4}).text(),
            "Failed to decode input header: expected value at line 3 column 4");
}

TEST(VerificationError, TextForms) {
  // The text of a compile error gets a prefix and that of a plain message does not. Callers can
  // tell the two apart with is_compile without looking at the text.
  EXPECT_EQ(VerificationError::compile(CompileError("Node not found")).text(),
            "encoding to encoded type failed: Node not found");
  EXPECT_EQ(VerificationError::message("Incompatible commit version").text(), "Incompatible commit version");
  EXPECT_TRUE(VerificationError::compile(CompileError("x")).is_compile());
  EXPECT_FALSE(VerificationError::message("x").is_compile());
}

// --- routing, over fake versions v15 and v16 -------------------------------------------
// Over the real documents: a room compiles to a DataRoom named after its
// "id", a commit to a ConfigurationCommit carrying its id, name, room id and
// pin. A commit named "fail" fails to compile, a room whose "id" is empty
// fails too. The other versions are not built in this table.

namespace fake {

// Commit and context are taken by value, so a failure part way leaves the caller's objects as they
// were. The steps run in a fixed order: room id, pin, lookup of the pin, and only then the name
// "fail". A commit with a bad pin therefore reports the pin even when it is named "fail".
template <typename Commit, typename Context>
Result<CommitCompileOutputOf<Commit, Context>> compile_commit(Commit commit, Context context) {
  auto room_id = TRY(shared::decode_enclave_data_room_id(commit.enclave_data_room_id));
  auto pin = TRY(shared::decode_history_pin(commit.history_pin));
  // Called only for its error: the state it finds is not used. It refuses a pin that is neither
  // the initial one nor one recorded in the history.
  TRY(shared::find_history_state(room_id, context.history, pin));
  if (commit.name == "fail") return fail("fake failure");
  // The fields are copied and not moved out of the commit, because the whole commit is still
  // stored in the history and returned below.
  proto::ConfigurationCommit compiled{commit.id, commit.name, room_id, pin, {}};
  // Computed over the history before this commit is added to it. After the push the commit would
  // count twice, once in the history and once as the argument.
  auto next = shared::compute_history_pin(room_id, context.history, compiled);
  // The history gets copies, and the originals are moved into the result afterwards; swapping the
  // two steps would record emptied values.
  context.history.push_back({commit, compiled, context.participants_by_user, next});
  return CommitCompileOutputOf<Commit, Context>{std::move(commit), std::move(compiled), std::move(context)};
}

template <typename Room, typename Context>
Result<RoomCompileOutputOf<Room, Context>> compile_room(Room room) {
  using Interactive = typename Room::interactive_type;
  // Null for a static room. The next line then takes the configuration from alternative 0 of the
  // variant, where the static form is held.
  const auto* interactive = std::get_if<Interactive>(&room.value);
  const auto& config = interactive != nullptr ? interactive->initial_configuration : std::get<0>(room.value);
  if (config.id.empty()) return fail("fake: configuration without id");
  RoomCompileOutputOf<Room, Context> output;
  output.data_room.id = config.id;
  output.context.interactive = interactive != nullptr;
  if (interactive != nullptr) {
    for (const auto& commit : interactive->commits) {
      // The context travels through the loop: it is moved into the compile of one commit and comes
      // back with that commit added, so the next commit can refer to its pin. The first commit
      // that fails ends the whole compile with its error.
      auto compiled = TRY(compile_commit(commit, std::move(output.context)));
      output.commits.push_back(std::move(compiled.configuration_commit));
      output.context = std::move(compiled.context);
    }
  }
  // Moved only now, since interactive and config point into the room and are used up to this
  // point.
  output.room = std::move(room);
  return output;
}

// The default for a version: nothing is built. The dispatcher is given this template as its table,
// and a version is switched on by specialising it, as is done below for indices 11 and 12.
template <std::size_t I>
struct Versions {
  static constexpr bool documents = false;
  static constexpr bool built = false;
  static constexpr bool upgrade_built = false;
};

// One index picks the room, commit and context types, so the three belong to the same version.
// Verification is compilation followed by a comparison with the given messages; a compile error is
// handed to the comparison helper, which reports it.
template <std::size_t I>
struct FakeVersion {
  using Room = std::variant_alternative_t<I, DataScienceDataRoom::Value>;
  using Commit = std::variant_alternative_t<I, DataScienceCommit::Value>;
  using Context = std::variant_alternative_t<I, CommitCompileContext::Value>;
  static constexpr bool documents = true;
  static constexpr bool built = true;
  static Result<RoomCompileOutputOf<Room, Context>> compile_room(Room room) {
    return fake::compile_room<Room, Context>(std::move(room));
  }
  static Result<Room, VerificationError> verify_room(proto::DataRoom given, std::vector<proto::ConfigurationCommit> commits,
                                                    Room room) {
    return verify_recompiled_room(given, commits, compile_room(std::move(room)));
  }
  static Result<CommitCompileOutputOf<Commit, Context>> compile_commit(Commit commit, Context context) {
    return fake::compile_commit(std::move(commit), std::move(context));
  }
  static Result<Commit, VerificationError> verify_commit(proto::ConfigurationCommit given, Commit commit,
                                                         Context context) {
    return verify_recompiled_commit(given, compile_commit(std::move(commit), std::move(context)));
  }
};

// Index 11 is v15. Its upgrade calls the real v15 step, so the upgrade test covers a real
// conversion while compilation stays fake.
template <>
struct Versions<11> : FakeVersion<11> {
  static constexpr bool upgrade_built = true;
  static DataScienceDataRoomV16 upgrade(DataScienceDataRoomV15 room) {
    return v15::data_room::upgrade(std::move(room));
  }
};
// Index 12 is v16, the latest version, so it declares no upgrade step.
template <>
struct Versions<12> : FakeVersion<12> {};

}  // namespace fake

using Fake = detail::Dispatcher<fake::Versions>;

// Takes bare records, without the {"vN": ...} wrapper that commit_json adds; record_of strips it.
// A comma goes before each record but the first, so an empty list gives [].
std::string interactive_room(const std::string& tag, const std::vector<std::string>& commit_records,
                             const std::string& config = config_of("r")) {
  std::string commits;
  for (const auto& c : commit_records) commits += (commits.empty() ? "" : ",") + c;
  return "{\"" + tag + R"(":{"interactive":{"initialConfiguration":)" + config + R"(,"commits":[)" + commits +
         R"(],"enableAutomergeFeature":true}}})";
}

// The record inside {"vN": record}.
std::string record_of(const std::string& versioned) {
  // The first colon is the one after the tag, as a tag holds none itself. For {"v16":X} it is at
  // index 6 and the text is 8 bytes longer than X, so size - 6 - 2 is the length of X and the
  // final brace is left off.
  auto colon = versioned.find(':');
  return versioned.substr(colon + 1, versioned.size() - colon - 2);
}

TEST(DataScienceDispatchRouting, CompileDataRoomEncodesWhatTheVersionCompilerReturns) {
  const std::string p0 = p0_hex();
  // All three commits carry the initial pin, which stays valid after further commits have been
  // added. The configuration is given leading spaces and an unknown member, to be dropped from the
  // high-level text.
  auto result = Fake::compile_data_science_data_room(room_of(interactive_room(
      "v16", {record_of(commit_json("v16", "c1", p0)), record_of(commit_json("v16", "c2", p0)),
              record_of(commit_json("v16", "c3", p0))},
      " { \"unknown\": [1, 2], " + config_of("r").substr(1))));
  ASSERT_TRUE(result.has_value()) << result.error().message;
  auto room = proto::decode_length_delimited<proto::DataRoom>(result->data_room);
  ASSERT_TRUE(room.has_value());
  EXPECT_EQ(room->id, "r");
  // Length-delimited: a message under 128 bytes starts with one length byte.
  EXPECT_EQ(static_cast<std::size_t>(result->data_room[0]), result->data_room.size() - 1);
  ASSERT_EQ(result->commits.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    auto commit = proto::decode_length_delimited<proto::ConfigurationCommit>(result->commits[i]);
    ASSERT_TRUE(commit.has_value());
    EXPECT_EQ(commit->id, "c" + std::to_string(i + 1));
  }
  // None of the fixture strings contains a space, so one found here would come from the caller's
  // layout or from the unknown member.
  EXPECT_EQ(result->high_level.find(' '), std::string::npos);
  EXPECT_TRUE(result->high_level.starts_with(R"({"v16":{"interactive":{"initialConfiguration":{"id":"r",)"));
  ASSERT_EQ(result->commit_context.version_index(), 12u);
  const auto& context = std::get<12>(result->commit_context.value);
  EXPECT_TRUE(context.interactive);
  // One record for each commit, even though the three all start from the same pin.
  EXPECT_EQ(context.history.size(), 3u);

  // The high-level JSON compiles again to the same bytes.
  auto again = Fake::compile_data_science_data_room(room_of(result->high_level));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->data_room, result->data_room);
  EXPECT_EQ(again->commits, result->commits);
  EXPECT_EQ(again->high_level, result->high_level);

  // Static: no commits, a context of the room's own version.
  auto v15 = Fake::compile_data_science_data_room(room_of(static_room("v15")));
  ASSERT_TRUE(v15.has_value());
  EXPECT_TRUE(v15->commits.empty());
  EXPECT_EQ(v15->commit_context.version_index(), 11u);
  EXPECT_FALSE(std::get<11>(v15->commit_context.value).interactive);

  // A version compiler's error comes back unchanged.
  auto failed = Fake::compile_data_science_data_room(room_of(static_room("v16", config_of(""))));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "fake: configuration without id");
  // 62 digits are an even number, so the pin decodes to 31 bytes and fails only when it is looked
  // up in the history.
  auto unknown_pin = Fake::compile_data_science_data_room(
      room_of(interactive_room("v16", {record_of(commit_json("v16", "c1", std::string(62, 'a')))})));
  ASSERT_FALSE(unknown_pin.has_value());
  EXPECT_EQ(unknown_pin.error().message, "History pin does not refer to an existing history");
}

TEST(DataScienceDispatchRouting, CommitChainCarriesContextsAsValues) {
  // An interactive room without commits, so its context has an empty history and a first commit
  // must carry the initial pin.
  auto room = Fake::compile_data_science_data_room(room_of(interactive_room("v16", {})));
  ASSERT_TRUE(room.has_value());
  // An explicit copy taken before any commit is compiled, against which the room's context is
  // measured further down.
  const CommitCompileContext initial = room->commit_context.copy();

  // A failed compile leaves the caller's context as it was, usable again.
  auto failed = Fake::compile_data_science_commit(commit_of(commit_json("v16", "c1", p0_hex(), "fail")),
                                                  room->commit_context);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "fake failure");
  // 63 digits are an odd number, so this pin already fails as hex, before any lookup.
  auto bad_pin = Fake::compile_data_science_commit(commit_of(commit_json("v16", "c1", std::string(63, 'a'))),
                                                   room->commit_context);
  ASSERT_FALSE(bad_pin.has_value());
  EXPECT_EQ(bad_pin.error().message, "Failed to decode history_pin: Odd number of digits");
  EXPECT_EQ(std::get<12>(room->commit_context.value).history.size(), 0u);

  auto first = Fake::compile_data_science_commit(commit_of(commit_json("v16", "c1", p0_hex())), room->commit_context);
  ASSERT_TRUE(first.has_value()) << first.error().message;
  EXPECT_EQ(first->high_level, commit_json("v16", "c1", p0_hex()));
  // Spaces, unknown members and member order of the caller's text are not kept.
  std::string loose = commit_json("v16", "c1", p0_hex());
  // 10 is the length of the replaced text "id":"c1", with its quotes and comma. The new text adds
  // an unknown member and spaces around the same id.
  loose.replace(loose.find(R"("id":"c1",)"), 10, R"("x": [1], "id" : "c1" ,)");
  auto normalised = Fake::compile_data_science_commit(commit_of(" " + loose), room->commit_context);
  ASSERT_TRUE(normalised.has_value());
  EXPECT_EQ(normalised->high_level, first->high_level);
  auto first_commit = proto::decode_length_delimited<proto::ConfigurationCommit>(first->commit);
  ASSERT_TRUE(first_commit.has_value());
  EXPECT_EQ(static_cast<std::size_t>(first->commit[0]), first->commit.size() - 1);

  // The pin that the first compile recorded for its commit. It is the one that lets the next
  // commit follow c1.
  const std::string p1 = codec::hex_encode(
      shared::history_pin_bytes(std::get<12>(first->commit_context.value).history.at(0).history_pin));
  // Needs the context returned by the first compile; in the room's own context the history is
  // still empty and p1 would not be found.
  auto second = Fake::compile_data_science_commit(commit_of(commit_json("v16", "c2", p1)), first->commit_context);
  ASSERT_TRUE(second.has_value()) << second.error().message;
  EXPECT_EQ(std::get<12>(second->commit_context.value).history.size(), 2u);

  // The room's context is still usable for another first commit.
  auto other = Fake::compile_data_science_commit(commit_of(commit_json("v16", "other", p0_hex())),
                                                 room->commit_context);
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(std::get<12>(other->commit_context.value).history.size(), 1u);
  // Three successful compiles and two failed ones have used the room's context by now, and its
  // history is as long as at the start.
  EXPECT_EQ(std::get<12>(room->commit_context.value).history.size(),
            std::get<12>(initial.value).history.size());

  // Another version's context is refused whatever the commit holds.
  auto v15_context = Fake::compile_data_science_data_room(room_of(static_room("v15")));
  ASSERT_TRUE(v15_context.has_value());
  // The pin "zz" is not hex, yet the version is what gets reported: the versions are compared
  // before the commit's content is decoded.
  auto incompatible = Fake::compile_data_science_commit(commit_of(commit_json("v16", "c1", "zz")),
                                                        v15_context->commit_context);
  ASSERT_FALSE(incompatible.has_value());
  EXPECT_EQ(incompatible.error().message, "Incompatible compile context");

  // Verification: the bytes of a compile verify against the context passed
  // to that compile, with the commit read back as the result.
  auto verified = Fake::verify_configuration_commit(first->commit, " " + first->high_level + "\n",
                                                    room->commit_context);
  ASSERT_TRUE(verified.has_value()) << verified.error().text();
  EXPECT_EQ(verified->to_json(), first->high_level);
  // A recompilation that fails is a Compile error.
  auto recompile_failed = Fake::verify_configuration_commit(
      first->commit, commit_json("v16", "c1", p0_hex(), "fail"), room->commit_context);
  ASSERT_FALSE(recompile_failed.has_value());
  EXPECT_EQ(recompile_failed.error().text(), "encoding to encoded type failed: fake failure");
  // A low-level commit that differs gives both text forms.
  auto changed = *first_commit;
  // Only the given message changes; the JSON still compiles to the first commit. In the text
  // "Expected" shows what the caller gave and "got" shows what the JSON compiled to.
  changed.name = "changed";
  auto mismatch = Fake::verify_configuration_commit(proto::encode_length_delimited(changed), first->high_level,
                                                    room->commit_context);
  ASSERT_FALSE(mismatch.has_value());
  EXPECT_EQ(mismatch.error().text(),
            "Expected: " + proto::debug_text(changed, proto::Layout::SingleLine) +
                " but got: " + proto::debug_text(*first_commit, proto::Layout::SingleLine));
}

TEST(DataScienceDispatchRouting, VerifyDataRoomRecompilesAndCompares) {
  const std::string p0 = p0_hex();
  // Both commits carry the initial pin, so they do not depend on each other. Below, a swap in the
  // given list is therefore caught by the comparison alone.
  const std::string high_level = interactive_room("v16", {record_of(commit_json("v16", "c1", p0)),
                                                          record_of(commit_json("v16", "c2", p0))});
  auto compiled = Fake::compile_data_science_data_room(room_of(high_level));
  ASSERT_TRUE(compiled.has_value());

  auto verified = Fake::verify_data_room(compiled->data_room, compiled->commits, compiled->high_level);
  ASSERT_TRUE(verified.has_value()) << verified.error().text();
  EXPECT_EQ(verified->to_json(), compiled->high_level);
  EXPECT_EQ(verified->version_index(), 12u);

  // Unknown members verify as if absent, and the returned text lacks them.
  std::string with_unknown = compiled->high_level;
  // 9 is the length of "id":"c2" without a comma, so the comma that follows it in the record stays
  // in place.
  with_unknown.replace(with_unknown.find(R"("id":"c2")"), 9, R"("unknown":{"a":[]},"id":"c2")");
  auto unknown = Fake::verify_data_room(compiled->data_room, compiled->commits, with_unknown);
  ASSERT_TRUE(unknown.has_value()) << unknown.error().text();
  EXPECT_EQ(unknown->to_json(), compiled->high_level);

  // The results are dereferenced without a check, so this is only for bytes that a successful
  // compile has just returned.
  auto decode = [](const std::string& bytes) {
    return *proto::decode_length_delimited<proto::ConfigurationCommit>(bytes);
  };
  const auto room = *proto::decode_length_delimited<proto::DataRoom>(compiled->data_room);
  const std::vector<proto::ConfigurationCommit> commits = {decode(compiled->commits[0]),
                                                           decode(compiled->commits[1])};
  // The recompiled side is the same in each case, because the JSON passed to verification does not
  // change; only the given commits differ.
  auto mismatch_text = [&](const std::vector<proto::ConfigurationCommit>& given) {
    return "Expected: " + proto::debug_text(room, given, proto::Layout::SingleLine) +
           " but got: " + proto::debug_text(room, commits, proto::Layout::SingleLine);
  };
  // Commits in another order, one missing.
  auto swapped = Fake::verify_data_room(compiled->data_room, {compiled->commits[1], compiled->commits[0]},
                                        compiled->high_level);
  ASSERT_FALSE(swapped.has_value());
  EXPECT_EQ(swapped.error().text(), mismatch_text({commits[1], commits[0]}));
  auto missing = Fake::verify_data_room(compiled->data_room, {compiled->commits[0]}, compiled->high_level);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text(), mismatch_text({commits[0]}));
  EXPECT_TRUE(missing.error().text().starts_with("Expected: (DataRoom {"));

  // A static room with one commit too many.
  auto static_room_compiled = Fake::compile_data_science_data_room(room_of(static_room("v16")));
  ASSERT_TRUE(static_room_compiled.has_value());
  // The static room recompiles to no commits at all, so the "got" side ends with an empty list.
  auto extra = Fake::verify_data_room(static_room_compiled->data_room, {compiled->commits[0]},
                                      static_room_compiled->high_level);
  ASSERT_FALSE(extra.has_value());
  EXPECT_TRUE(extra.error().text().ends_with(", [])"));

  // A recompilation that fails.
  auto failing = Fake::verify_data_room(compiled->data_room, {}, static_room("v16", config_of("")));
  ASSERT_FALSE(failing.has_value());
  EXPECT_EQ(failing.error().text(), "encoding to encoded type failed: fake: configuration without id");
}

// Verification compares the given bytes with the recompiled room's encoding
// first; bytes that differ yet decode to the same messages still verify, and
// a recompilation that fails still reports undecodable bytes first.
TEST(DataScienceDispatchRouting, VerifyDataRoomDecodesBytesThatDifferFromTheEncoding) {
  const std::string p0 = p0_hex();
  const std::string high_level = interactive_room("v16", {record_of(commit_json("v16", "c1", p0))});
  auto compiled = Fake::compile_data_science_data_room(room_of(high_level));
  ASSERT_TRUE(compiled.has_value());
  const auto room = *proto::decode_length_delimited<proto::DataRoom>(compiled->data_room);
  const auto commit = *proto::decode_length_delimited<proto::ConfigurationCommit>(compiled->commits[0]);
  // The body followed by an unknown varint field 15, which decoding drops.
  auto with_unknown_field = [](const auto& message) {
    std::string body;
    proto::encode(message, body);
    body += "\x78\x01";
    EXPECT_LT(body.size(), 128u);
    return std::string(1, static_cast<char>(body.size())) + body;
  };
  struct Row {
    std::string name, room;
    std::vector<std::string> commits;
  };
  for (const Row& row : std::vector<Row>{
           {"as compiled", compiled->data_room, compiled->commits},
           {"bytes after the room", compiled->data_room + "junk", compiled->commits},
           {"unknown field in the room", with_unknown_field(room), compiled->commits},
           {"unknown field in the commit", compiled->data_room, {with_unknown_field(commit)}},
       }) {
    SCOPED_TRACE(row.name);
    auto verified = Fake::verify_data_room(row.room, row.commits, compiled->high_level);
    ASSERT_TRUE(verified.has_value()) << verified.error().text();
    EXPECT_EQ(verified->to_json(), compiled->high_level);
  }

  const std::string bad_room = "\x05\x0a";
  const std::string room_error =
      "failed to decode DataRoom: " + proto::decode_length_delimited<proto::DataRoom>(bad_room).error().text();
  // Both the bytes and the JSON are bad here. The decoding error is the one reported, although the
  // recompilation fails as well.
  auto failing = Fake::verify_data_room(bad_room, {}, static_room("v16", config_of("")));
  ASSERT_FALSE(failing.has_value());
  EXPECT_EQ(failing.error().text(), room_error);
  // The room decodes this time, so the bad commit is reported, again ahead of the failing
  // recompilation.
  auto failing_commit = Fake::verify_data_room(compiled->data_room, {bad_room}, static_room("v16", config_of("")));
  ASSERT_FALSE(failing_commit.has_value());
  EXPECT_TRUE(failing_commit.error().text().starts_with("failed to decode ConfigurationCommit: "));
  // A differing room is reported with the decoded given messages.
  proto::DataRoom renamed = room;
  // The fake compiler sets only the id of a room, so a changed name is enough to make the given
  // room differ from the recompiled one.
  renamed.name += "x";
  auto mismatch = Fake::verify_data_room(proto::encode_length_delimited(renamed), compiled->commits,
                                         compiled->high_level);
  ASSERT_FALSE(mismatch.has_value());
  const std::vector<proto::ConfigurationCommit> commits = {commit};
  EXPECT_EQ(mismatch.error().text(), "Expected: " + proto::debug_text(renamed, commits, proto::Layout::SingleLine) +
                                         " but got: " + proto::debug_text(room, commits, proto::Layout::SingleLine));
}

TEST(DataScienceDispatchRouting, UpgradeRunsTheStepsInOrder) {
  const std::string p0 = p0_hex();
  auto v15 = room_of(interactive_room("v15", {record_of(commit_json("v15", "c1", p0)),
                                              record_of(commit_json("v15", "c2", p0))}));
  auto upgraded = Fake::upgrade_data_science_data_room_to_latest(v15);
  ASSERT_TRUE(upgraded.has_value());
  EXPECT_EQ(upgraded->version_index(), 12u);
  // Apart from the tag the upgraded text equals the v15 text: ids, pins and the order of the
  // commits are carried over.
  EXPECT_EQ(upgraded->to_json(), interactive_room("v16", {record_of(commit_json("v16", "c1", p0)),
                                                          record_of(commit_json("v16", "c2", p0))}));
  // v16 comes back unchanged, and upgrading again changes nothing.
  auto again = Fake::upgrade_data_science_data_room_to_latest(*upgraded);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *upgraded);
  // The chain stops at the first version without a step.
  auto v14 = Fake::upgrade_data_science_data_room_to_latest(room_of(static_room("v14")));
  ASSERT_FALSE(v14.has_value());
  EXPECT_EQ(v14.error().message, "Data science data rooms of format version 'v14' are not supported by this build");
}

// A version the table does not build fails every operation naming it; the
// build's own table wires every version (its rows are tested with the
// versions' compilers).
template <std::size_t... I>
void check_unsupported(std::index_sequence<I...>) {
  (
      [] {
        // Leaves only this version's lambda, so the others are still checked. A failed ASSERT
        // below returns in the same way, and one bad version does not hide the rest.
        if constexpr (fake::Versions<I>::built) return;
        const std::string tag(kVersionTags[I]);
        SCOPED_TRACE(tag);
        const std::string message =
            "Data science data rooms of format version '" + tag + "' are not supported by this build";
        // The same configuration text is used for each version, so all of them must be able to
        // read it; otherwise room_of panics before the operation is reached.
        auto compiled = Fake::compile_data_science_data_room(room_of(static_room(tag)));
        ASSERT_FALSE(compiled.has_value());
        EXPECT_EQ(compiled.error().message, message);

        auto upgraded = Fake::upgrade_data_science_data_room_to_latest(room_of(static_room(tag)));
        ASSERT_FALSE(upgraded.has_value());
        EXPECT_EQ(upgraded.error().message, message);

        // The low-level room decodes and the JSON is readable, so the missing compiler is the
        // first thing to fail. It comes back as a plain message, without the prefix that compile
        // errors get.
        auto verified = Fake::verify_data_room(kEmptyRoomBytes, {}, static_room(tag));
        ASSERT_FALSE(verified.has_value());
        EXPECT_EQ(verified.error(), VerificationError::message(message));

        // The context has the commit's own version; with another one the answer would be the
        // incompatible context error instead.
        auto commit =
            Fake::compile_data_science_commit(commit_of(commit_json(tag, "c", p0_hex())), context_of_index<I>());
        ASSERT_FALSE(commit.has_value());
        EXPECT_EQ(commit.error().message, message);

        auto commit_verified = Fake::verify_configuration_commit(
            proto::encode_length_delimited(proto::ConfigurationCommit{}), commit_json(tag, "c", p0_hex()),
            context_of_index<I>());
        ASSERT_FALSE(commit_verified.has_value());
        EXPECT_EQ(commit_verified.error(), VerificationError::message(message));
      }(),
      ...);
}

TEST(DataScienceDispatchRouting, VersionsWithoutACompilerFailNamingTheVersion) {
  // Runs over the indices of the whole version table, so a newly added version is covered here
  // without a change. The versions that the fake table builds return at once.
  check_unsupported(std::make_index_sequence<kVersionCount>());
}

}  // namespace
}  // namespace data_science_dispatch_test
}  // namespace tamric::data_science
