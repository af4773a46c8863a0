// The room configuration of format version 15: version 9's 17 members under
// this version's type name.
#pragma once

#include "data_science/v9/configuration.h"

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV15 : v9::ConfigurationMembers {
  bool operator==(const DataScienceDataRoomConfigurationV15&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV15>) {
  return v9::configuration_schema<DataScienceDataRoomConfigurationV15>("DataScienceDataRoomConfigurationV15");
}

// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV15);

}  // namespace tamric::data_science
