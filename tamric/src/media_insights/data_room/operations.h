// The operations on whole media insights rooms, behind the module's
// functions of the same names. Each returns its output or a CompileError
// whose message is the whole text after the function's prefix (a reader's
// message with its line and column).
#pragma once

#include <string>
#include <vector>

#include "error.h"
#include "media_insights/data_room/create_request.h"
#include "media_insights/data_room/dcr.h"
#include "proto/data_room.h"

namespace tamric::media_insights::data_room {

// --- behind the module's functions -------------------------------------------------------

// A CreateMediaInsights text -> the new room's JSON.
Result<std::string> create_media_insights_dcr_serialized(const std::string& input);
// A room's JSON -> the length-delimited DataRoom.
Result<std::string> compile_media_insights_dcr_serialized(const std::string& input);
// A room's JSON -> its feature flags, in stored order, repeats kept.
Result<std::vector<std::string>> get_media_insights_dcr_features_serialized(const std::string& input);
// A room's JSON -> its ConsumerRequirements as JSON ("required" null when
// the room has no formula).
Result<std::string> get_media_insights_data_room_requirements_serialized(const std::string& input);

// --- on documents ------------------------------------------------------------------------

// Routes to the create function of the request's version; the room's compute
// has the request's version.
Result<MediaInsightsDcr> create_dcr(CreateMediaInsights request);

// Routes to the compiler of the compute's version with copies of the room's
// features and requirements; "Unknown media insights computation
// definition" for an Unknown compute.
Result<proto::DataRoom> compile_dcr(const MediaInsightsDcr& room);

// Raises the compute payload one version at a time to the latest; features
// and requirements stay as created. Fails only for an Unknown compute.
Result<MediaInsightsDcr> upgrade_media_insights_dcr_to_latest(MediaInsightsDcr room);

// The two steps that only move members: v0 to v1 (the same sixteen), v1 to
// v2 (the sixteen, "dataPartnerEmails" absent).
MediaInsightsComputeV1 upgrade_v0(MediaInsightsComputeV0 compute);
MediaInsightsComputeV2 upgrade_v1(MediaInsightsComputeV1 compute);

}  // namespace tamric::media_insights::data_room
