// The room configuration of format version 9: the 16 members of versions 6
// to 8 over NodeV9, then "enableForceSparkValidation", false when absent.
#pragma once

#include "data_science/v6/configuration.h"

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV9 : v6::ConfigurationMembersOf<NodeV9> {
  bool enable_force_spark_validation = false;
  bool operator==(const DataScienceDataRoomConfigurationV9&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV9>) {
  using C = DataScienceDataRoomConfigurationV9;
  return v6::configuration_schema<C>(
      "DataScienceDataRoomConfigurationV9",
      json::defaulted_member("enableForceSparkValidation", &C::enable_force_spark_validation));
}

// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV9);

}  // namespace tamric::data_science
