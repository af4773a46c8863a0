#include "data_science/v4/data_room.h"

#include "data_science/v4/data_room_impl.h"
#include "data_science/v4/shared/node.h"
#include "data_science/v4/shared/participant.h"

namespace tamric::data_science::v4::data_room {

namespace {

constexpr VersionCompilers kVersion{&shared::compile_node, &shared::compile_participant};

v5::DataScienceDataRoomConfigurationV5 upgrade_configuration(DataScienceDataRoomConfigurationV4 configuration) {
  v5::DataScienceDataRoomConfigurationV5 out;
  static_cast<ConfigurationMembers&>(out) = std::move(configuration);
  out.enable_allow_empty_files_in_validation = false;
  return out;
}

}  // namespace

Result<std::pair<proto::DataRoom, CommitCompileContextV4>> compile_configuration(
    DataScienceDataRoomConfigurationV4 configuration, bool interactive) {
  return compile_configuration_with<CommitCompileContextV4>(std::move(configuration), interactive, kVersion);
}

Result<DataRoomCompileOutputV4> compile(DataScienceDataRoomV4 room) {
  return compile_with<DataScienceDataRoomV4, CommitCompileContextV4>(std::move(room), kVersion);
}

Result<DataScienceDataRoomV4, VerificationError> verify(proto::DataRoom given_room,
                                                        std::vector<proto::ConfigurationCommit> given_commits,
                                                        DataScienceDataRoomV4 room) {
  return verify_with<DataScienceDataRoomV4, CommitCompileContextV4>(given_room, given_commits, std::move(room),
                                                                    kVersion);
}

v5::DataScienceDataRoomV5 upgrade(DataScienceDataRoomV4 room) {
  if (auto* configuration = std::get_if<0>(&room.value)) {
    return v5::DataScienceDataRoomV5{upgrade_configuration(std::move(*configuration))};
  }
  auto& interactive = std::get<1>(room.value);
  v5::InteractiveDataScienceDataRoomV5 out;
  out.initial_configuration = upgrade_configuration(std::move(interactive.initial_configuration));
  out.commits.reserve(interactive.commits.size());
  for (auto& c : interactive.commits) {
    out.commits.push_back(v5::DataScienceCommitV5{std::move(c.id), std::move(c.name),
                                                  std::move(c.enclave_data_room_id), std::move(c.history_pin),
                                                  std::move(c.kind)});
  }
  out.enable_automerge_feature = interactive.enable_automerge_feature;
  return v5::DataScienceDataRoomV5{std::move(out)};
}

}  // namespace tamric::data_science::v4::data_room
