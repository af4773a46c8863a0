// The room configuration of format version 10: version 9's 17 members under
// this version's type name.
#pragma once

#include "data_science/v9/configuration.h"

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV10 : v9::ConfigurationMembers {
  bool operator==(const DataScienceDataRoomConfigurationV10&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV10>) {
  return v9::configuration_schema<DataScienceDataRoomConfigurationV10>("DataScienceDataRoomConfigurationV10");
}

// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV10);

}  // namespace tamric::data_science
