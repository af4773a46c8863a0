// The room configuration of format version 13: version 9's 17 members under
// this version's type name.
#pragma once

#include "data_science/v9/configuration.h"

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV13 : v9::ConfigurationMembers {
  bool operator==(const DataScienceDataRoomConfigurationV13&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV13>) {
  return v9::configuration_schema<DataScienceDataRoomConfigurationV13>("DataScienceDataRoomConfigurationV13");
}

// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV13);

}  // namespace tamric::data_science
