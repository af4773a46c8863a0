// The room configuration of format version 9: the 16 members of versions 6
// to 8 over NodeV9, then "enableForceSparkValidation", false when absent.
// Versions 10 to 12 have the same 17 members under their own type names.
#pragma once

#include <string_view>

#include "data_science/v6/configuration.h"

namespace tamric::data_science::v9 {

struct ConfigurationMembers : v6::ConfigurationMembersOf<NodeV9> {
  bool enable_force_spark_validation = false;
  bool operator==(const ConfigurationMembers&) const = default;
};

// The configuration of the next version that shares these members, with
// every member moved over as it is.
template <typename Next, typename Configuration>
Next move_members(Configuration configuration) {
  Next out;
  static_cast<ConfigurationMembers&>(out) = static_cast<ConfigurationMembers&&>(configuration);
  return out;
}

template <typename C>
constexpr auto configuration_schema(std::string_view name) {
  return v6::configuration_schema<C>(
      name, json::defaulted_member("enableForceSparkValidation", &C::enable_force_spark_validation));
}

}  // namespace tamric::data_science::v9

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV9 : v9::ConfigurationMembers {
  bool operator==(const DataScienceDataRoomConfigurationV9&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV9>) {
  return v9::configuration_schema<DataScienceDataRoomConfigurationV9>("DataScienceDataRoomConfigurationV9");
}

// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV9);

}  // namespace tamric::data_science
