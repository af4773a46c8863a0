// The compute graph of a media insights room of v0 (and of the versions that
// keep its graph): every element but the user permissions, in the room's
// order, and the permission list of each role.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "media_insights/v0/builder.h"

namespace tamric::media_insights::v0 {

// Appends the room's nodes, attestation specifications and authentication
// method to the builder's elements and grants the roles their permissions.
// Fails only on an enclave specification that does not decode.
Status build_nodes(DataRoomBuilder& builder, const GraphVersion& version);

// The steps of build_nodes, in order, for a version that adds nodes or
// grants of its own between them:
//
// The configuration file, the archive, the attestation elements, the leaves
// with the audiences validation, the ingest nodes, "compute_relevant_users",
// "overlap_basic" and "compute_overlap_statistics".
Status add_nodes_through_overlap(DataRoomBuilder& builder, const GraphVersion& version);
// add_nodes_through_overlap, then the lookalike and insights nodes and the
// audience nodes through "get_audience_user_list" when lookalike or
// retargeting is on.
Status add_nodes_through_audience_user_list(DataRoomBuilder& builder, const GraphVersion& version);
// "retrieve_model_quality_report" when model evaluation and lookalike are on.
void add_model_quality_report(DataRoomBuilder& builder, const GraphVersion& version);
// In debug mode, the log and timer report copies of every Python node so
// far, and their grants.
void add_debug_nodes(DataRoomBuilder& builder);
// The grants of the room's nodes to the four roles.
void grant_permissions(DataRoomBuilder& builder);
// "authentication_method", the last node element.
void add_authentication_method(DataRoomBuilder& builder);

// The mount of a node's output under the node's own name.
proto::ContainerMountPoint own_mount(std::string name);

// Appends the script of the Python node `name` (the version's script, as
// name + "_script.py") and returns the node, which mounts it as
// `mounted_as` ahead of `mounts`; the caller appends the node.
PythonNodeSpec add_script(DataRoomBuilder& builder, const GraphVersion& version, const std::string& name,
                          std::string_view mounted_as, std::vector<proto::ContainerMountPoint> mounts,
                          bool skip_resource_settings);

// Execute and retrieve on name + "_log", then on name + "_timer_report",
// for every role.
std::vector<PermissionGrant> debug_node_permissions(const std::string& name);

}  // namespace tamric::media_insights::v0
