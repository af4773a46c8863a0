// The room configuration of format version 14: version 9's 17 members under
// this version's type name.
#pragma once

#include "data_science/v9/configuration.h"

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV14 : v9::ConfigurationMembers {
  bool operator==(const DataScienceDataRoomConfigurationV14&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV14>) {
  return v9::configuration_schema<DataScienceDataRoomConfigurationV14>("DataScienceDataRoomConfigurationV14");
}

// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV14);

}  // namespace tamric::data_science
