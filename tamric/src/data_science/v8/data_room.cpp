/*
 * Runs the version 4 room steps with the version 8 types and compilers, and converts rooms and
 * single commits to version 9. Compiling and verifying share kVersion, so both apply the same
 * rules. Upgrading changes the node type, which is why the configuration and the commit kind each
 * have a converter here, both built on the node conversion of upgrade_node.h.
 */
#include "data_science/v8/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v4/upgrade.h"
#include "data_science/v8/data_room/upgrade_node.h"
#include "data_science/v8/shared/node.h"
#include "data_science/v8/shared/participant.h"

namespace tamric::data_science::v8::data_room {

namespace {

// Unlike version 7, the node compiler is used unwrapped, because this version's configuration can
// ask for forced Spark validation.
constexpr v4::VersionCompilersOf<NodeV6> kVersion{&shared::compile_node, &shared::compile_participant};

// The nodes change type, so members are moved one by one instead of through a shared base as in
// the step from 7 to 8. A member left out of this list would still compile and silently keep its
// version 9 default.
DataScienceDataRoomConfigurationV9 upgrade_configuration(DataScienceDataRoomConfigurationV8 configuration) {
  DataScienceDataRoomConfigurationV9 out;
  out.id = std::move(configuration.id);
  out.title = std::move(configuration.title);
  out.description = std::move(configuration.description);
  out.participants = std::move(configuration.participants);
  // The one member that is converted; the others are moved or copied as they are.
  out.nodes = upgrade_nodes(std::move(configuration.nodes));
  out.enable_development = configuration.enable_development;
  out.enclave_root_certificate_pem = std::move(configuration.enclave_root_certificate_pem);
  out.enclave_specifications = std::move(configuration.enclave_specifications);
  out.dcr_secret_id_base64 = std::move(configuration.dcr_secret_id_base64);
  out.enable_serverside_wasm_validation = configuration.enable_serverside_wasm_validation;
  out.enable_test_datasets = configuration.enable_test_datasets;
  out.enable_post_worker = configuration.enable_post_worker;
  out.enable_sqlite_worker = configuration.enable_sqlite_worker;
  out.enable_safe_python_worker_stacktrace = configuration.enable_safe_python_worker_stacktrace;
  out.enable_allow_empty_files_in_validation = configuration.enable_allow_empty_files_in_validation;
  out.enable_airlock = configuration.enable_airlock;
  // Deliberately not carried over, unlike every other flag: an upgraded room
  // validates its tables without forcing Spark until its owners ask again.
  out.enable_force_spark_validation = false;
  return out;
}

// Rebuilds the kind around the converted node; the analysts and enclave specifications move across
// unchanged.
DataScienceCommitKindV9 upgrade_kind(DataScienceCommitKindV6 kind) {
  // Takes the variant's first alternative, the added computation, by reference, so the moves below
  // empty the local parameter and copy nothing.
  auto& add = std::get<0>(kind.value);
  return DataScienceCommitKindV9{AddComputationCommitV9{upgrade_node(std::move(add.node)), std::move(add.analysts),
                                                        std::move(add.enclave_specifications)}};
}

}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV8>> compile_configuration(
    DataScienceDataRoomConfigurationV8 configuration, bool interactive) {
  // The caller gets the compiled room and the context but no configuration back, so the nodes can
  // be given up to the context.
  return v4::data_room::compile_configuration_with<CommitCompileContextV8>(configuration, interactive,
                                                                           kVersion, RoomUse::consumed);
}

Result<DataRoomCompileOutputV8> compile(DataScienceDataRoomV8 room) {
  // handed_back keeps the nodes in the room, because the output returns that room to the caller.
  return v4::data_room::compile_with<DataScienceDataRoomV8, CommitCompileContextV8>(std::move(room), kVersion,
                                                                                    RoomUse::handed_back);
}

Result<DataRoomCompileOutputV8> compile_consumed(DataScienceDataRoomV8 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV8, CommitCompileContextV8>(std::move(room), kVersion,
                                                                                    RoomUse::consumed);
}

Result<DataScienceDataRoomV8, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV8 room) {
  // The room is moved in because it is also the result on success; the given room and commits
  // serve for comparison and are not returned.
  return v4::data_room::verify_with<DataScienceDataRoomV8, CommitCompileContextV8>(given_room, given_commits,
                                                                                   std::move(room), kVersion);
}

DataScienceDataRoomV9 upgrade(DataScienceDataRoomV8 room) {
  // Two converters are needed, as a room's commits can carry nodes of their own besides those in
  // the configuration.
  return v4::upgrade_room<DataScienceDataRoomV9>(std::move(room), &upgrade_configuration, &upgrade_kind);
}

// Upgrades a commit on its own, through the same upgrade_kind that the room upgrade uses, so both
// routes convert an added node alike. The id, the enclave data room id and the history pin keep
// their values.
DataScienceCommitV9 upgrade_commit(DataScienceCommitV8 commit) {
  return DataScienceCommitV9{std::move(commit.id), std::move(commit.name), std::move(commit.enclave_data_room_id),
                             std::move(commit.history_pin), upgrade_kind(std::move(commit.kind))};
}

}  // namespace tamric::data_science::v8::data_room
