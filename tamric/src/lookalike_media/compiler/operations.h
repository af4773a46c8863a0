// The operations on whole lookalike media rooms, behind the module's
// functions of the same names. Each returns its output or a CompileError
// whose message is the whole text after the function's prefix (a reader's
// message with its line and column).
#pragma once

#include <string>
#include <vector>

#include "error.h"
#include "json/json.h"
#include "lookalike_media/compiler/document.h"
#include "proto/data_room.h"

namespace tamric::lookalike_media::compiler {

// The names of the flags a room consumes whose value is DATASET, each list
// in its order, repeats kept.
struct ConsumedDatasets {
  std::vector<std::string> optional;
  std::vector<std::string> required;
  bool operator==(const ConsumedDatasets&) const = default;
};
constexpr auto json_schema(json::Tag<ConsumedDatasets>) {
  return json::record("ConsumedDatasets",
      json::member("optional", &ConsumedDatasets::optional),
      json::member("required", &ConsumedDatasets::required));
}

// --- behind the module's functions -------------------------------------------------------

// A room's JSON -> the length-delimited DataRoom.
Result<std::string> compile_lookalike_media_data_room_serialized(const std::string& input);
// A room's JSON -> its feature flags.
Result<std::vector<std::string>> get_lookalike_media_data_room_features_serialized(const std::string& input);
// A room's JSON -> {"optional":[...],"required":[...]}.
Result<std::string> get_lookalike_media_data_room_consumed_datasets_serialized(const std::string& input);

// --- on documents ------------------------------------------------------------------------

// Formats v0 to v2 go to their format's compiler with the record alone; v3
// to lookalike_media::v3::compile with copies of the stored features and
// requirements. Formats v1 and v2 have no compiler in this build yet: they
// fail with "Lookalike media data rooms of format version 'vN' are not
// supported by this build" until wired in operations.cpp.
Result<proto::DataRoom> compile_dcr(const LookalikeMediaDcr& room);

// Format v3: the stored features, order and repeats kept. Formats v0 to v2
// always have the one flag "GENERATE_INSIGHTS_COMPUTATION".
std::vector<std::string> get_features(const LookalikeMediaDcr& room);

Result<ConsumedDatasets> get_consumed_datasets(const LookalikeMediaDcr& room);

}  // namespace tamric::lookalike_media::compiler
