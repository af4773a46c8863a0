// The five operations behind the Python functions of the data science family.
// Each one handles only the versioned documents (JSON text, protobuf bytes,
// the version check) and routes to the compiler, verifier or upgrade step of
// the document's format version; none looks inside a room or commit.
//
//   auto room = TRY(DataScienceDataRoom::from_json(text));        // "Failed to decode input: " + debug()
//   auto out = TRY(data_science::compile_data_science_data_room(std::move(room)));
//   auto next = TRY(data_science::compile_data_science_commit(std::move(commit), out.commit_context));
//
// A version whose compiler is not part of this build fails every operation
// with unsupported_version_message(index) (as a VerificationError::Message
// in the two verify operations).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data_science/commit_compile_context.h"
#include "data_science/documents.h"
#include "data_science/verification_error.h"
#include "error.h"
#include "json/error.h"

namespace tamric::data_science {

struct DataScienceDataRoomCompileResult {
  std::string data_room;             // length-delimited DataRoom
  std::vector<std::string> commits;  // length-delimited ConfigurationCommits, in order; empty for a static room
  std::string high_level;            // the room written back as compact JSON
  CommitCompileContext commit_context;
};

struct DataScienceCommitCompileResult {
  std::string commit;      // length-delimited ConfigurationCommit
  std::string high_level;  // {"vN": commit} as compact JSON
  CommitCompileContext commit_context;
};

// Writes the room's JSON, then compiles it with its version's room compiler,
// whose error comes back unchanged.
Result<DataScienceDataRoomCompileResult> compile_data_science_data_room(DataScienceDataRoom room);

// Raises the room one format version at a time to v16; a v16 room comes back
// unchanged. Fails only while a version on the way has no upgrade step in
// this build.
Result<DataScienceDataRoom> upgrade_data_science_data_room_to_latest(DataScienceDataRoom room);

// Reads the high-level JSON and recompiles it with the room's version; a
// recompiled room (and commits) that encodes to exactly the given bytes is
// verified. Otherwise fails, in this order, when the length-delimited DataRoom
// does not decode ("failed to decode DataRoom: "), nor a length-delimited
// commit ("failed to decode ConfigurationCommit: "), nor the JSON ("Failed to
// decode input: " + the reader's debug form), when the compile fails, or when
// the decoded messages differ from the recompiled ones. On success gives back
// the room read from the JSON.
Result<DataScienceDataRoom, VerificationError> verify_data_room(std::string_view low_level_data_room,
                                                                std::vector<std::string> low_level_commits,
                                                                std::string_view high_level);

// Writes the commit's JSON, refuses a context of another version
// ("Incompatible compile context"), then compiles with the version's commit
// compiler. The context is taken by value: a caller that passes its own
// context keeps it unchanged whatever the outcome.
Result<DataScienceCommitCompileResult> compile_data_science_commit(DataScienceCommit commit,
                                                                   CommitCompileContext context);

// Decodes the length-delimited commit ("failed to decode ConfigurationCommit: "),
// reads the high-level commit (format_input_header_decode_error), refuses a
// context of another version ("Incompatible commit version"), then recompiles
// against the context and compares. On success gives back the commit read.
Result<DataScienceCommit, VerificationError> verify_configuration_commit(std::string_view low_level,
                                                                         std::string_view high_level,
                                                                         CommitCompileContext context);

// "Failed to decode input header: " + the reader's error with its position.
VerificationError format_input_header_decode_error(const json::Error& error);

}  // namespace tamric::data_science
