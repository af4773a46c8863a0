// The JSON documents of format version 5: those of version 4 with one more
// configuration flag and their own type names.
#pragma once

#include "data_science/v4/documents.h"

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV5 : v4::ConfigurationMembers {
  bool enable_allow_empty_files_in_validation = false;
  bool operator==(const DataScienceDataRoomConfigurationV5&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV5>) {
  using C = DataScienceDataRoomConfigurationV5;
  return v4::configuration_schema<C>(
      "DataScienceDataRoomConfigurationV5",
      json::member("enableAllowEmptyFilesInValidation", &C::enable_allow_empty_files_in_validation));
}

}  // namespace tamric::data_science

namespace tamric::data_science::v5 {

using DataScienceCommitV5 = data_science::DataScienceCommitV5;
using DataScienceDataRoomConfigurationV5 = data_science::DataScienceDataRoomConfigurationV5;
using DataScienceDataRoomV5 = v4::DataScienceDataRoomOf<DataScienceDataRoomConfigurationV5, DataScienceCommitV5>;
using InteractiveDataScienceDataRoomV5 = DataScienceDataRoomV5::interactive_type;

}  // namespace tamric::data_science::v5

namespace tamric::data_science::v4 {

// Declared where ADL finds them for the templates' specialisations.
constexpr auto json_schema(json::Tag<v5::InteractiveDataScienceDataRoomV5>) {
  return interactive_schema<v5::DataScienceDataRoomConfigurationV5, v5::DataScienceCommitV5>(
      "InteractiveDataScienceDataRoomV5");
}
constexpr auto json_schema(json::Tag<v5::DataScienceDataRoomV5>) {
  return room_schema<v5::DataScienceDataRoomV5>("DataScienceDataRoomV5");
}

}  // namespace tamric::data_science::v4
