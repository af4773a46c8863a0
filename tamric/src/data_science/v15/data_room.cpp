/*
 * Compiles, verifies and upgrades whole version 15 rooms. The compile and verify entry points pass
 * this version's types and kVersion to the shared room steps of v4. The upgrade to version 16 is
 * written out here: it converts the configuration, then rebuilds each commit of an interactive
 * room in its original order.
 */
#include "data_science/v15/data_room.h"

#include <variant>

#include "data_science/v4/data_room_impl.h"
#include "data_science/v15/shared/node.h"

namespace tamric::data_science::v15::data_room {

namespace {
constexpr v4::VersionCompilersOf<NodeV9> kVersion{&v15::shared::compile_node, &v15::shared::compile_participant};

// A commit read as version 15 is a version 16 commit with the same members:
// the step has no reason to refuse one.
Result<DataScienceCommitV16> upgrade_commit(DataScienceCommitV15 commit) {
  // The members are matched by position, so this order has to follow the declaration order of
  // DataScienceCommitV16.
  return DataScienceCommitV16{std::move(commit.id), std::move(commit.name), std::move(commit.enclave_data_room_id),
                              std::move(commit.history_pin), std::move(commit.kind)};
}

}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV15>> compile_configuration(
    DataScienceDataRoomConfigurationV15 configuration, bool interactive) {
  // Nothing of the configuration is returned, so its nodes may be used up.
  return v4::data_room::compile_configuration_with<CommitCompileContextV15>(configuration, interactive, kVersion,
                                                                            RoomUse::consumed);
}

Result<DataRoomCompileOutputV15> compile(DataScienceDataRoomV15 room) {
  // The output includes the room with its nodes, so unlike compile_consumed this call must leave
  // them in place.
  return v4::data_room::compile_with<DataScienceDataRoomV15, CommitCompileContextV15>(std::move(room), kVersion,
                                                                                      RoomUse::handed_back);
}

Result<DataRoomCompileOutputV15> compile_consumed(DataScienceDataRoomV15 room) {
  return v4::data_room::compile_with<DataScienceDataRoomV15, CommitCompileContextV15>(std::move(room), kVersion,
                                                                                      RoomUse::consumed);
}

Result<DataScienceDataRoomV15, VerificationError> verify(proto::DataRoom given_room,
                                                         std::vector<proto::ConfigurationCommit> given_commits,
                                                         DataScienceDataRoomV15 room) {
  return v4::data_room::verify_with<DataScienceDataRoomV15, CommitCompileContextV15>(given_room, given_commits,
                                                                                     std::move(room), kVersion);
}

DataScienceDataRoomV16 upgrade(DataScienceDataRoomV15 room) {
  auto configuration = &v9::move_members<DataScienceDataRoomConfigurationV16, DataScienceDataRoomConfigurationV15>;
  // Alternative 0 is a static room, which is a configuration alone and has no commits to convert;
  // alternative 1 is the interactive room handled below.
  if (auto* static_room = std::get_if<0>(&room.value)) {
    return DataScienceDataRoomV16{configuration(std::move(*static_room))};
  }
  auto& interactive = std::get<1>(room.value);
  InteractiveDataScienceDataRoomV16 out;
  out.initial_configuration = configuration(std::move(interactive.initial_configuration));
  out.commits.reserve(interactive.commits.size());
  for (auto& commit : interactive.commits) {
    auto upgraded = upgrade_commit(std::move(commit));
    // upgrade_commit returns a value on every path, so this branch is not reached; upgrade itself
    // has no error result through which a refusal could be passed on.
    if (!upgraded.has_value()) panic("Failed to upgrade commit");
    out.commits.push_back(std::move(*upgraded));
  }
  // The interactive room is rebuilt member by member, so a member not carried over here would keep
  // its default value in the upgraded room.
  out.enable_automerge_feature = interactive.enable_automerge_feature;
  return DataScienceDataRoomV16{std::move(out)};
}

}  // namespace tamric::data_science::v15::data_room
