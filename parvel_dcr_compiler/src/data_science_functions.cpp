/*
 * Runs the data science operations on JSON or binary input and turns each failure into an OsError
 * with a prefix for the step that failed. Compiling and upgrading parse the document here first,
 * then move it into the core. The two verify functions pass their input to the core unparsed. Each
 * call stands alone; a commit context comes in by value and is used up by the call.
 */
#include "data_science_functions.h"

#include <utility>

#include "data_science/documents.h"
#include "data_science/verification_error.h"

namespace tamric::python::data_science_functions {
namespace {

// Callers see these texts at the start of the error message, so changing one changes what Python
// code receives.
constexpr std::string_view kDecodeInput = "Failed to decode input: ";
constexpr std::string_view kCompile = "Failed to compile: ";
constexpr std::string_view kVerify = "Failed to verify: ";
// Raising a room to the latest version never fails once every version's
// upgrade step is part of the build; until then the chain stops at the
// first missing step with the unsupported-version error.
constexpr std::string_view kUpgrade = "Failed to upgrade: ";

// The prefixes carry their own colon and space, so the two parts are joined with nothing between
// them.
OsError with_prefix(std::string_view prefix, std::string_view text) {
  std::string message(prefix);
  message += text;
  return OsError{std::move(message)};
}

}  // namespace

// The documents' writers cannot fail (every value they hold has a JSON form),
// so "Failed to encode result: " never occurs here.

Result<data_science::DataScienceDataRoomCompileResult, OsError> compile_data_science_data_room(
    std::string_view input) {
  auto room = data_science::DataScienceDataRoom::from_json(input);
  // Decoding errors are reported in the reader's debug form, while errors from the core below use
  // their plain message.
  if (!room.has_value()) return with_prefix(kDecodeInput, room.error().debug());
  auto compiled = data_science::compile_data_science_data_room(std::move(*room));
  if (!compiled.has_value()) return with_prefix(kCompile, compiled.error().message);
  return std::move(*compiled);
}

Result<std::string, OsError> upgrade_data_science_data_room_to_latest(const std::string& input) {
  auto room = data_science::DataScienceDataRoom::from_json(input);
  if (!room.has_value()) return with_prefix(kDecodeInput, room.error().debug());
  auto upgraded = data_science::upgrade_data_science_data_room_to_latest(std::move(*room));
  if (!upgraded.has_value()) return with_prefix(kUpgrade, upgraded.error().message);
  // The result is JSON text again, so it can be passed back in as input to the functions that
  // decode a room.
  return upgraded->to_json();
}

Result<std::string, OsError> verify_data_room(std::string_view low_level_data_room,
                                              std::vector<std::string> low_level_commits,
                                              std::string_view high_level) {
  // No decoding step comes before this call, so whatever the core rejects, including high-level
  // text it cannot read, is reported under the verify prefix.
  auto verified = data_science::verify_data_room(low_level_data_room, std::move(low_level_commits),
                                                 high_level);
  if (!verified.has_value()) return with_prefix(kVerify, verified.error().text());
  return verified->to_json();
}

Result<data_science::DataScienceCommitCompileResult, OsError> compile_data_science_commit(
    const std::string& input, data_science::CommitCompileContext context) {
  auto commit = data_science::DataScienceCommit::from_json(input);
  if (!commit.has_value()) return with_prefix(kDecodeInput, commit.error().debug());
  // Both arguments are moved from, so neither commit nor context may be read after this line.
  auto compiled = data_science::compile_data_science_commit(std::move(*commit), std::move(context));
  if (!compiled.has_value()) return with_prefix(kCompile, compiled.error().message);
  return std::move(*compiled);
}

Result<std::string, OsError> verify_configuration_commit(std::string_view low_level,
                                                         std::string_view high_level,
                                                         data_science::CommitCompileContext context) {
  // Both inputs are string views, so swapping them would still compile; the low-level bytes must
  // come first and the high-level text second.
  auto verified = data_science::verify_configuration_commit(low_level, high_level, std::move(context));
  if (!verified.has_value()) return with_prefix(kVerify, verified.error().text());
  return verified->to_json();
}

}  // namespace tamric::python::data_science_functions
