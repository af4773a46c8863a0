// The compute graph of lookalike rooms of format v3 with compute versions v1
// to v3. The three versions build one graph; a version's traits row names
// what it changes (the package archive, the window on the activation leaf,
// two scripts). The builders append to the context only, in the room's
// element order, and never fail on their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "lookalike_media/v0/builder.h"
#include "lookalike_media/v3/compute/v1/records.h"
#include "media_common/node_names.h"
#include "media_common/nodes.h"
#include "proto/data_room.h"

namespace tamric::lookalike_media::v3::compute::v1 {

struct VersionTraits {
  std::string_view archive;  // the support archive placed as "pv_media_dcr"
  // Whether "activated_audiences.json" takes the window of the other leaves
  // under "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET".
  bool rate_limits_activated_audiences = false;
  // The template paths of the two scripts a later version replaces.
  std::string_view consentless_overlap_insights_script;
  std::string_view modelled_audience_insights_script;
};

// Compute v1: the archive it shares with compute v2, a window on all six
// leaves.
const VersionTraits& traits();

// The state the graph is built into: format v2's builder (attestation ids,
// protocols, elements, the four role lists, and the members the payload and
// the features give: enclave specifications, matching id settings, the leaf
// window, the audit log and development switches, the certificate), with
// the payload, the room's features and the version's row.
struct NodeBuildContext {
  lookalike_media::v0::DataRoomBuilder& room;
  const ComputeMembers& compute;
  const std::vector<std::string>& features;
  const VersionTraits& traits;
};

// The template text of a script file ("score_users.py") as rooms of the
// version carry it.
std::string_view script_text(const VersionTraits& traits, std::string_view file);

// `python3 script_path` on the Python enclave; both log flags set exactly
// when the features hold "ENABLE_DEBUG_MODE".
proto::ConfigurationElement build_python_node(const NodeBuildContext& context, media_common::PythonNodeSpec spec);

// name + "_script" and name, which runs it as "/input/ingest.py" with the
// data set under its own name (from "<dataset>_validation" when validated,
// then also waiting for "<dataset>_validation_check"), the archive and the
// configuration file.
Status add_ingest_node(NodeBuildContext& context, const std::string& name, std::string_view script,
                       const std::string& dataset, bool validated);
// "ingest_matching_script", "ingest_matching".
Status add_ingest_matching_node(NodeBuildContext& context);
// "ingest_audiences_report": the audiences ingest report, copied out.
Status add_ingest_audiences_report_node(NodeBuildContext& context);
// name + "_log" and name + "_timer_report": copies of the node's container
// log and timer report that succeed when the file is missing.
Status add_log_node(NodeBuildContext& context, const std::string& name);
Status add_timer_report_node(NodeBuildContext& context, const std::string& name);
// The script node and the node of "retrieve_model_quality_report".
Status add_model_quality_report_node(NodeBuildContext& context);
// "modelled_audience_insights" and "modelled_audience_insights_view", each
// after its script node.
Status add_modelled_audience_insights_nodes(NodeBuildContext& context);
// "view_activated_audiences", "view_published_activated_audiences" and
// "compute_audience_sizes", each after its script node.
Status add_audience_view_and_size_nodes(NodeBuildContext& context);

// Execute and retrieve on name + "_log", then on name + "_timer_report",
// for all four roles.
std::vector<media_common::PermissionGrant> log_node_permissions(const std::string& name);

// The names whose log and timer report debug mode opens, in order.
std::vector<std::string> debug_node_names(const std::vector<std::string>& features);

// The whole graph, "authentication_method" last, and the role lists. Fails
// only on an enclave specification that does not decode.
Status build_nodes(NodeBuildContext& context);

}  // namespace tamric::lookalike_media::v3::compute::v1
