// The room configuration of format version 16: version 9's 17 members under
// this version's type name.
#pragma once

#include "data_science/v9/configuration.h"

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV16 : v9::ConfigurationMembers {
  bool operator==(const DataScienceDataRoomConfigurationV16&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV16>) {
  return v9::configuration_schema<DataScienceDataRoomConfigurationV16>("DataScienceDataRoomConfigurationV16");
}

// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV16);

}  // namespace tamric::data_science
