/*
 * Compiles v2 rooms with v0's room compiler by handing it the v1 traits with five fields replaced,
 * so a change to v1's traits reaches this format too unless it touches one of those five.
 */
#include "lookalike_media/v2/compile.h"

#include <array>
#include <string_view>

#include "lookalike_media/v0/compile.h"
#include "lookalike_media/v1/compile.h"

namespace tamric::lookalike_media::v2 {

namespace {
constexpr std::array<std::string_view, 3> kScriptFolders = {"lookalike_media/v2", "lookalike_media/v1",
                                                            "lookalike_media/v0"};
}  // namespace

// Built on the first call and returned by reference for the rest of the run.
const v0::GraphTraits& traits() {
  static const v0::GraphTraits kTraits = [] {
    v0::GraphTraits traits = v1::traits();
    traits.archive = "lookalike_media_v2";
    traits.package = "pv_media_dcr-0.3.0";
    traits.script_folders = kScriptFolders;
    traits.keyed_audiences = false;
    traits.ingest = v0::AudiencesIngest::Separately;
    return traits;
  }();
  return kTraits;
}

Result<proto::DataRoom> compile(const LookalikeMediaDataRoomV2& room) { return v0::compile_room(room, traits()); }

}  // namespace tamric::lookalike_media::v2
