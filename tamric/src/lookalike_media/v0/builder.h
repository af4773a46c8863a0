// The state in which a lookalike media compilation of formats v0 to v2
// collects its elements and the permissions of each participant role, and
// the builders of the nodes it is made of.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "lookalike_media/v0/data_room.h"
#include "media_common/node_names.h"
#include "media_common/participants.h"
#include "proto/data_room.h"
#include "proto/worker_configuration.h"

namespace tamric::lookalike_media::v0 {

using media_common::PermissionGrant;

struct GraphTraits;

// What the graph reads of a room. The v0 to v2 records fill it, and so do a
// format v3 compute payload and the room's features.
struct GraphMembers {
  tamric::compiler::EnclaveSpecificationV0 driver_enclave_specification;
  tamric::compiler::EnclaveSpecificationV0 python_enclave_specification;
  validation_config::FormatType matching_id_format = validation_config::FormatType::String;
  std::optional<validation_config::HashingAlgorithm> hash_matching_id_with;
  bool enable_audit_log_retrieval = false;  // every role reads the audit log
  bool enable_dev_computations = false;     // publishers run development computations
  // The window of each of the six leaves; never of the parameter or a
  // computation.
  std::optional<proto::RateLimitingConfig> leaf_rate_limit;
  std::string authentication_root_certificate_pem;
};

// The members of a v0 to v2 record; their leaves are never limited.
GraphMembers graph_members(const DataRoomMembers& room);

struct DataRoomBuilder {
  std::string driver_attestation_id;  // static content nodes run here
  std::string python_attestation_id;  // Python nodes run here
  std::vector<proto::ConfigurationElement> elements;
  media_common::RolePermissions permissions;
  GraphMembers members;
  std::uint32_t driver_protocol = 0;
  std::uint32_t python_protocol = 0;
};

// Grants go to the role lists exactly as in media insights rooms:
// add_role_permissions(builder.permissions, grants).
using media_common::add_role_permissions;

// The archive of the package "pv_media_dcr" 0.1.0 (top directory
// "pv_media_dcr-0.1.0"), the same bytes in every v0 room. A function, not a
// constant: the embedded archives are set up at start-up.
std::string_view media_package_archive();

// (package + ".tar.gz", "pv_media_dcr"): where every package-using script
// finds the archive of the package with that top directory.
proto::ContainerMountPoint package_mount(std::string_view package);
// The mount of the package 0.1.0.
proto::ContainerMountPoint package_mount();

// A file served by the driver enclave under `name`.
proto::ConfigurationElement build_static_content_node(std::string name, std::string_view content,
                                                      std::string_view attestation_id, std::uint32_t protocol);

// `python3 script_path` with the mounts; dependencies are the mounted nodes in
// mount order, then `extra_dependencies`. Both log flags are off; the memory
// size and chunk cache ratio are set only `with_memory_settings`.
proto::ConfigurationElement build_python_node(std::vector<proto::ContainerMountPoint> mounts,
                                              std::vector<std::string> extra_dependencies, std::string name,
                                              std::string script_path, std::string_view attestation_id,
                                              std::uint32_t protocol, bool with_memory_settings);

// name + "_script" (the script) and name, which runs it as
// "/input/ingest.py" with `data_mounts` and then the package archive
// `package`, and also waits for `extra_dependencies`; with memory settings.
void add_ingest_pair(DataRoomBuilder& builder, const std::string& name, std::string_view script,
                     std::vector<proto::ContainerMountPoint> data_mounts, std::vector<std::string> extra_dependencies,
                     proto::ContainerMountPoint package);

// "ingest_matching_info_script" and "ingest_matching_info", which reads the
// validated audiences and the matching leaf, with the script and package of
// `traits`.
void add_ingest_matching_info_pair(DataRoomBuilder& builder, const GraphTraits& traits);

// The v0 ingest nodes: name + "_script" (the script) and name, which reads
// the leaf `dataset` under its own name and the package archive. Never fails.
Status add_ingest_node(DataRoomBuilder& builder, const std::string& name, std::string_view script,
                       const std::string& dataset);

// add_ingest_matching_info_pair for v0. Never fails.
Status add_ingest_matching_info_node(DataRoomBuilder& builder);

}  // namespace tamric::lookalike_media::v0
