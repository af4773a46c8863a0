// The room configuration of format version 12: version 9's 17 members under
// this version's type name.
#pragma once

#include "data_science/v9/configuration.h"

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV12 : v9::ConfigurationMembers {
  bool operator==(const DataScienceDataRoomConfigurationV12&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV12>) {
  return v9::configuration_schema<DataScienceDataRoomConfigurationV12>("DataScienceDataRoomConfigurationV12");
}

// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV12);

}  // namespace tamric::data_science
