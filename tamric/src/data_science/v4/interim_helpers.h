// Interim: the helpers that every data science version shares (base
// permissions, enclave specification elements, the participant index, node
// lookups, message texts, history pins), written here until the family's own
// versions land; then the `using` lines of the v4 compilers point at those
// and this file goes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/enclave_specification.h"
#include "data_science/participant.h"
#include "data_science/v4/shared/maps.h"
#include "error.h"
#include "proto/configuration_commit.h"
#include "proto/permission.h"
#include "proto/worker_configuration.h"
#include "validation_config/validation_config.h"

namespace tamric::data_science::v4::interim {

std::vector<proto::Permission> base_user_permissions(bool enable_development, bool interactive);

Status add_enclave_specification(compiler::EnclaveSpecification specification, shared::Elements& elements,
                                 shared::WorkerProtocols& worker_protocols);

shared::ParticipantIndex index_participants_by_user(const std::vector<Participant>& participants);

std::string format_no_enclave_specification_found(std::string_view id);
std::string format_no_node_found(std::string_view id);

// The node's name, or "Node not found".
Result<std::string> find_node(std::string_view id, const shared::NodeMap& nodes);

// A raw leaf's id, a table leaf's id + "_leaf"; nothing for another node.
std::optional<std::string> resolve_leaf_node_id(std::string_view id, const shared::NodeMap& nodes);

struct TableDependency {
  std::string table_name;
  std::string output;
};
proto::SqlWorkerConfiguration build_sqlite_worker_configuration(std::string statement,
                                                                std::span<const TableDependency> mappings);

// The file "validation_config" of a table: {"version":"v0","config":{...}}.
std::string validation_config_file(const std::vector<validation_config::ColumnValidationV0>& columns,
                                   const validation_config::TableValidationV0& table);

// SHA-256 over the room id and the digests of the given commits' encodings.
std::string compute_history_pin(std::string_view room_id, std::span<const proto::ConfigurationCommit* const> commits);

}  // namespace tamric::data_science::v4::interim
