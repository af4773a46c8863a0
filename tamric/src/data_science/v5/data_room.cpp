/*
 * Runs version 4's room routines over the v5 types and converts a v5 room to version 6. The
 * compile and verify functions differ only in the table-driven routine they call and in whether
 * the room's nodes may be used up. The upgrade compiles nothing: it rebuilds the configuration and
 * each commit's node through one shared node conversion, so both places change kind in the same
 * way.
 */
#include "data_science/v5/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v5/shared/node.h"
#include "data_science/v5/shared/participant.h"
#include "data_science/v4/upgrade.h"

namespace tamric::data_science::v5::data_room {

namespace {

constexpr v4::VersionCompilers kVersion{
    &v4::never_forcing_spark<NodeV2, &shared::compile_node>, &shared::compile_participant};

// The computation kinds of version 6 begin with those of version 2, in the
// same order and with the same payloads.
NodeV6 upgrade_node(NodeV2 node) {
  // The kind starts out default and is assigned on either path below; id and name are already
  // moved out of the node by then.
  NodeV6 out{std::move(node.id), std::move(node.name), {}};
  // Both generations hold the same leaf type, so a leaf moves across whole.
  if (auto* leaf = std::get_if<LeafNodeV2>(&node.kind.value)) {
    out.kind.value = std::move(*leaf);
    return out;
  }
  auto& kind = std::get<ComputationNodeV2>(node.kind.value).kind.value;
  ComputationNodeV6 computation;
  // The assignment picks the alternative by the payload's type, not by its index. It therefore
  // compiles only while each version 2 payload type matches one alternative of version 6
  // unambiguously.
  std::visit([&](auto& payload) { computation.kind.value = std::move(payload); }, kind);
  out.kind.value = std::move(computation);
  return out;
}

// Written member by member because the node type changes; a member added to both versions keeps
// its default in the result until it gets a line here.
DataScienceDataRoomConfigurationV6 upgrade_configuration(DataScienceDataRoomConfigurationV5 c) {
  DataScienceDataRoomConfigurationV6 out;
  out.id = std::move(c.id);
  out.title = std::move(c.title);
  out.description = std::move(c.description);
  out.participants = std::move(c.participants);
  out.nodes.reserve(c.nodes.size());
  for (auto& node : c.nodes) out.nodes.push_back(upgrade_node(std::move(node)));
  out.enable_development = c.enable_development;
  out.enclave_root_certificate_pem = std::move(c.enclave_root_certificate_pem);
  out.enclave_specifications = std::move(c.enclave_specifications);
  out.dcr_secret_id_base64 = std::move(c.dcr_secret_id_base64);
  out.enable_serverside_wasm_validation = c.enable_serverside_wasm_validation;
  out.enable_test_datasets = c.enable_test_datasets;
  out.enable_post_worker = c.enable_post_worker;
  out.enable_sqlite_worker = c.enable_sqlite_worker;
  out.enable_safe_python_worker_stacktrace = c.enable_safe_python_worker_stacktrace;
  // Deliberately not carried over: a room upgraded to version 6 starts with
  // empty files refused in validation, whatever version 5 allowed, and must
  // opt in again.
  out.enable_allow_empty_files_in_validation = false;
  out.enable_airlock = false;
  return out;
}

}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV5>> compile_configuration(
    DataScienceDataRoomConfigurationV5 configuration, bool interactive) {
  // The configuration is this function's own copy, so its nodes can be given up to the context
  // without the caller noticing.
  return v4::data_room::compile_configuration_with<CommitCompileContextV5>(configuration, interactive,
                                                                       kVersion, RoomUse::consumed);
}

Result<DataRoomCompileOutputV5> compile(DataScienceDataRoomV5 room) {
  // The output includes the room, so its nodes have to stay in place here, unlike in
  // compile_consumed.
  return v4::data_room::compile_with<DataScienceDataRoomV5, CommitCompileContextV5>(std::move(room), kVersion,
                                                                                    RoomUse::handed_back);
}

Result<DataRoomCompileOutputV5> compile_consumed(DataScienceDataRoomV5 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV5, CommitCompileContextV5>(std::move(room), kVersion,
                                                                                    RoomUse::consumed);
}

Result<DataScienceDataRoomV5, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV5 room) {
  return v4::data_room::verify_with<DataScienceDataRoomV5, CommitCompileContextV5>(given_room, given_commits,
                                                                                   std::move(room), kVersion);
}

DataScienceDataRoomV6 upgrade(DataScienceDataRoomV5 room) {
  // The commit conversion reads alternative 0, the added computation; std::get would throw
  // std::bad_variant_access for another one, so a new commit kind needs its own branch.
  return v4::upgrade_room<DataScienceDataRoomV6>(std::move(room), &upgrade_configuration, [](DataScienceCommitKindV2 kind) {
    auto& add = std::get<0>(kind.value);
    return DataScienceCommitKindV6{
        AddComputationCommitV6{upgrade_node(std::move(add.node)), std::move(add.analysts),
                               std::move(add.enclave_specifications)}};
  });
}

}  // namespace tamric::data_science::v5::data_room
