// The room configuration of format version 8: the members of version 7 and
// "enableForceSparkValidation", false when absent.
#pragma once

#include "data_science/v6/configuration.h"

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV8 : v6::ConfigurationMembers {
  bool enable_force_spark_validation = false;
  bool operator==(const DataScienceDataRoomConfigurationV8&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV8>) {
  using C = DataScienceDataRoomConfigurationV8;
  return v6::configuration_schema<C>(
      "DataScienceDataRoomConfigurationV8",
      json::defaulted_member("enableForceSparkValidation", &C::enable_force_spark_validation));
}


// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV8);

}  // namespace tamric::data_science
