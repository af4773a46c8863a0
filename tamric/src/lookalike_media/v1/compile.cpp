/*
 * Compiles v1 rooms by handing the shared v0 compile a different set of traits; no graph code is
 * repeated here.
 */
#include "lookalike_media/v1/compile.h"

#include <array>
#include <string_view>

#include "lookalike_media/v0/compile.h"

namespace tamric::lookalike_media::v1 {

namespace {
// The order matters: a script in the v1 folder hides the v0 one of the same name, and the others
// fall back to v0.
constexpr std::array<std::string_view, 2> kScriptFolders = {"lookalike_media/v1", "lookalike_media/v0"};
}  // namespace

const v0::GraphTraits& traits() {
  static const v0::GraphTraits kTraits{
      .archive = "lookalike_media_v1",
      .package = "pv_media_dcr-0.2.0",
      .script_folders = kScriptFolders,
      .keyed_audiences = true,
      .ingest = v0::AudiencesIngest::WithMatchingInfo,
      .everyone_executes_audience_sizes = true,
      .agency_writes_activated_audiences = true,
  };
  return kTraits;
}

Result<proto::DataRoom> compile(const LookalikeMediaDataRoomV1& room) { return v0::compile_room(room, traits()); }

}  // namespace tamric::lookalike_media::v1
