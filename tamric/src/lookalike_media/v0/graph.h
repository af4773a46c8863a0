// The compute graph of lookalike media rooms of formats v0 to v2: every
// element but the user permissions, in the room's order, and the permission
// list of each role. The formats share one graph; a traits value holds what
// a later format changes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "error.h"
#include "lookalike_media/v0/builder.h"

namespace tamric::lookalike_media::v0 {

// How the advertiser's audiences enter the computations.
enum class AudiencesIngest {
  // "ingest_matching_info" reads the validated audiences and the matching
  // leaf into one file.
  WithMatchingInfo,
  // "ingest_audiences" reads the validated audiences, "ingest_matching" the
  // matching leaf against them, and "ingest_audiences_report" hands the
  // advertiser (and the agency) the audiences' ingest report.
  Separately,
};

struct GraphTraits {
  std::string_view archive;  // the support archive of the package
  // The archive's top directory: the scripts unpack "/input/<package>.tar.gz"
  // and import from "/tmp/<package>"; it fills their placeholder ⟦package⟧.
  std::string_view package;
  // Template folders, newest first: a script comes from the first that has it.
  std::span<const std::string_view> script_folders;
  bool keyed_audiences = true;  // the audiences validation keeps pairs unique
  AudiencesIngest ingest = AudiencesIngest::WithMatchingInfo;
  bool everyone_executes_audience_sizes = false;   // else the advertiser and the agency
  bool agency_writes_activated_audiences = false;  // else the advertiser alone
};

// The traits of format v0: the package 0.1.0 and the v0 scripts.
const GraphTraits& traits();

// The text of the script file `file` ("score_users.py") as the rooms of
// these traits carry it.
std::string script_text(const GraphTraits& traits, std::string_view file);

// Appends the two attestation specifications, the data set leaves with the
// audiences validation, the ingest nodes, the package archive, the
// configuration file, the eleven computations with their scripts, the
// download parameter and the authentication method, and grants the roles
// their permissions. Fails only on an enclave specification that does not
// decode.
Status build_nodes(DataRoomBuilder& builder, const GraphTraits& traits);

// The v0 graph.
Status build_nodes(DataRoomBuilder& builder);

}  // namespace tamric::lookalike_media::v0
