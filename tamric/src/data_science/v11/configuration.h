// The room configuration of format version 11: version 9's 17 members under
// this version's type name.
#pragma once

#include "data_science/v9/configuration.h"

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV11 : v9::ConfigurationMembers {
  bool operator==(const DataScienceDataRoomConfigurationV11&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV11>) {
  return v9::configuration_schema<DataScienceDataRoomConfigurationV11>("DataScienceDataRoomConfigurationV11");
}

// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV11);

}  // namespace tamric::data_science
