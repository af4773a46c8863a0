// The room configuration of format version 5: version 4's members and
// "enableAllowEmptyFilesInValidation", which no compilation step reads.
#pragma once

#include "data_science/v4/configuration.h"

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

// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV5);

}  // namespace tamric::data_science
