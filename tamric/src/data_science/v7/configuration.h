// The room configuration of format version 7: the members of version 6
// under its own type name.
#pragma once

#include "data_science/v6/configuration.h"

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV7 : v6::ConfigurationMembers {
  bool operator==(const DataScienceDataRoomConfigurationV7&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV7>) {
  return v6::configuration_schema<DataScienceDataRoomConfigurationV7>("DataScienceDataRoomConfigurationV7");
}


// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV7);

}  // namespace tamric::data_science
