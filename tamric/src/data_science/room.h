// The shape every format version's room shares: static (the configuration
// alone) or interactive (an initial configuration, its commits in order of
// application, and the automerge flag).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/json.h"

namespace tamric::data_science {

// Equality goes member by member, so two rooms with the same commits in a different order are
// unequal.
template <typename Configuration, typename Commit>
struct InteractiveDataScienceDataRoomOf {
  Configuration initial_configuration;
  std::vector<Commit> commits;
  // The initializer serves rooms built in code; the schema lists this as a plain member, not as a
  // defaulted one.
  bool enable_automerge_feature = false;
  bool operator==(const InteractiveDataScienceDataRoomOf&) const = default;
};

// `Commit` carries the format version (Commit::version_index).
template <typename Configuration, typename Commit>
struct DataScienceDataRoomOf {
  using configuration_type = Configuration;
  using commit_type = Commit;
  using interactive_type = InteractiveDataScienceDataRoomOf<Configuration, Commit>;
  static constexpr std::size_t version_index = Commit::version_index;
  // kStatic and kInteractive are the positions of the alternatives in value, so value.index() == 1
  // means interactive; reordering the variant means changing these constants and the payload order
  // in the schema with it.
  static constexpr std::size_t kStatic = 0;
  static constexpr std::size_t kInteractive = 1;

  // A default-constructed room holds the first alternative, so it is static with a default
  // configuration.
  std::variant<Configuration, interactive_type> value;
  bool operator==(const DataScienceDataRoomOf&) const = default;
};

// Looked up by Commit::version_index, which counts from V4: index 0 gives V4 and index 12 gives
// V16. A new version is appended at the end here and in the table below, since an insertion would
// rename the versions after it.
inline constexpr std::string_view kInteractiveDataScienceDataRoomNames[] = {
    "InteractiveDataScienceDataRoomV4",  "InteractiveDataScienceDataRoomV5",  "InteractiveDataScienceDataRoomV6",
    "InteractiveDataScienceDataRoomV7",  "InteractiveDataScienceDataRoomV8",  "InteractiveDataScienceDataRoomV9",
    "InteractiveDataScienceDataRoomV10", "InteractiveDataScienceDataRoomV11", "InteractiveDataScienceDataRoomV12",
    "InteractiveDataScienceDataRoomV13", "InteractiveDataScienceDataRoomV14", "InteractiveDataScienceDataRoomV15",
    "InteractiveDataScienceDataRoomV16"};
inline constexpr std::string_view kDataScienceDataRoomNames[] = {
    "DataScienceDataRoomV4",  "DataScienceDataRoomV5",  "DataScienceDataRoomV6",  "DataScienceDataRoomV7",
    "DataScienceDataRoomV8",  "DataScienceDataRoomV9",  "DataScienceDataRoomV10", "DataScienceDataRoomV11",
    "DataScienceDataRoomV12", "DataScienceDataRoomV13", "DataScienceDataRoomV14", "DataScienceDataRoomV15",
    "DataScienceDataRoomV16"};

template <typename Configuration, typename Commit>
constexpr auto json_schema(json::Tag<InteractiveDataScienceDataRoomOf<Configuration, Commit>>) {
  using R = InteractiveDataScienceDataRoomOf<Configuration, Commit>;
  return json::record(kInteractiveDataScienceDataRoomNames[Commit::version_index],
                      json::member("initialConfiguration", &R::initial_configuration),
                      json::member("commits", &R::commits),
                      json::member("enableAutomergeFeature", &R::enable_automerge_feature));
}

template <typename Configuration, typename Commit>
constexpr auto json_schema(json::Tag<DataScienceDataRoomOf<Configuration, Commit>>) {
  using R = DataScienceDataRoomOf<Configuration, Commit>;
  // The tags pair with the variant by position: "static" with the configuration at 0,
  // "interactive" with the interactive form at 1.
  return json::tagged_union(kDataScienceDataRoomNames[Commit::version_index], &R::value, json::payload("static"),
                            json::payload("interactive"));
}

}  // namespace tamric::data_science
