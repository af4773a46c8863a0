// The operations on whole AB media rooms, behind the module's functions of
// the same names. Each returns its output or a CompileError whose message is
// the whole text after the function's prefix (a reader's message with its
// line and column).
#pragma once

#include <string>
#include <vector>

#include "ab_media/data_room/create_request.h"
#include "ab_media/data_room/dcr.h"
#include "error.h"
#include "proto/data_room.h"

namespace tamric::ab_media::data_room {

// --- behind the module's functions -------------------------------------------------------

// A CreateAbMedia text -> the new room's JSON.
Result<std::string> create_ab_media_dcr_serialized(const std::string& input);
// A room's JSON -> the length-delimited DataRoom.
Result<std::string> compile_ab_media_dcr_serialized(const std::string& input);
// A room's JSON -> its feature flags, in stored order, repeats kept.
Result<std::vector<std::string>> get_ab_media_dcr_features_serialized(const std::string& input);
// A room's JSON -> its ConsumerRequirements as JSON ("required" null when
// the room has no formula).
Result<std::string> get_ab_media_data_room_requirements_serialized(const std::string& input);

// --- on documents ------------------------------------------------------------------------

// Routes to the creation of the request's version; the room's compute has
// the request's version.
Result<AbMediaDcrInner> create_dcr(CreateAbMedia request);

// Routes to the compiler of the compute's version with copies of the room's
// features and requirements; "Unknown media insights computation
// definition" for an Unknown compute (the text AB media shares with media
// insights).
Result<proto::DataRoom> compile_dcr(const AbMediaDcrInner& room);

// Moves the compute payload one version at a time to v7; features and
// requirements stay as they were. Fails only for an Unknown compute.
Result<AbMediaDcr> upgrade_ab_media_dcr_to_latest(AbMediaDcr room);

}  // namespace tamric::ab_media::data_room
