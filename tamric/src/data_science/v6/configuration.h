// The room configuration of format version 6: the members of version 4 over
// NodeV6, then "enableAllowEmptyFilesInValidation" and "enableAirlock",
// neither of which changes the compiled room. Versions 7 and 8 start from the
// same 16 members, versions 9 on from the same members over NodeV9.
#pragma once

#include <string_view>

#include "data_science/v4/configuration.h"

namespace tamric::data_science::v6 {

template <typename Node>
struct ConfigurationMembersOf : v4::ConfigurationMembersOf<Node> {
  bool enable_allow_empty_files_in_validation = false;
  bool enable_airlock = false;
  bool operator==(const ConfigurationMembersOf&) const = default;
};
using ConfigurationMembers = ConfigurationMembersOf<NodeV6>;

template <typename C, typename... Extra>
constexpr auto configuration_schema(std::string_view name, Extra... extra) {
  return v4::configuration_schema<C>(
      name, json::member("enableAllowEmptyFilesInValidation", &C::enable_allow_empty_files_in_validation),
      json::member("enableAirlock", &C::enable_airlock), extra...);
}

}  // namespace tamric::data_science::v6

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV6 : v6::ConfigurationMembers {
  bool operator==(const DataScienceDataRoomConfigurationV6&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV6>) {
  return v6::configuration_schema<DataScienceDataRoomConfigurationV6>("DataScienceDataRoomConfigurationV6");
}


// Read and written by functions compiled once, in configuration.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceDataRoomConfigurationV6);

}  // namespace tamric::data_science
