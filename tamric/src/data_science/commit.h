// The high-level commit of an interactive data science room: the same five
// members in every format version; only the commit kind's node generation and
// the type name in reader messages differ.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data_science/commit_kind.h"
#include "json/schema.h"

namespace tamric::data_science {

// `Index` is the format version index (version - 4); it keeps the records of
// the versions distinct types and names them in reader messages
// ("struct DataScienceCommitV16 with 5 elements").
template <typename Kind, std::size_t Index>
struct DataScienceCommitOf {
  using kind_type = Kind;
  static constexpr std::size_t version_index = Index;

  std::string id;
  std::string name;
  // Hexadecimal texts, decoded only by the commit compilers.
  std::string enclave_data_room_id;
  std::string history_pin;
  Kind kind;
  bool operator==(const DataScienceCommitOf&) const = default;
};

inline constexpr std::string_view kDataScienceCommitNames[] = {
    "DataScienceCommitV4",  "DataScienceCommitV5",  "DataScienceCommitV6",  "DataScienceCommitV7",
    "DataScienceCommitV8",  "DataScienceCommitV9",  "DataScienceCommitV10", "DataScienceCommitV11",
    "DataScienceCommitV12", "DataScienceCommitV13", "DataScienceCommitV14", "DataScienceCommitV15",
    "DataScienceCommitV16"};

template <typename Kind, std::size_t Index>
constexpr auto json_schema(json::Tag<DataScienceCommitOf<Kind, Index>>) {
  using C = DataScienceCommitOf<Kind, Index>;
  return json::record(kDataScienceCommitNames[Index], json::member("id", &C::id), json::member("name", &C::name),
                      json::member("enclaveDataRoomId", &C::enclave_data_room_id),
                      json::member("historyPin", &C::history_pin), json::member("kind", &C::kind));
}

using DataScienceCommitV4 = DataScienceCommitOf<DataScienceCommitKindV2, 0>;
using DataScienceCommitV5 = DataScienceCommitOf<DataScienceCommitKindV2, 1>;
using DataScienceCommitV6 = DataScienceCommitOf<DataScienceCommitKindV6, 2>;
using DataScienceCommitV7 = DataScienceCommitOf<DataScienceCommitKindV6, 3>;
using DataScienceCommitV8 = DataScienceCommitOf<DataScienceCommitKindV6, 4>;
using DataScienceCommitV9 = DataScienceCommitOf<DataScienceCommitKindV9, 5>;
using DataScienceCommitV10 = DataScienceCommitOf<DataScienceCommitKindV9, 6>;
using DataScienceCommitV11 = DataScienceCommitOf<DataScienceCommitKindV9, 7>;
using DataScienceCommitV12 = DataScienceCommitOf<DataScienceCommitKindV9, 8>;
using DataScienceCommitV13 = DataScienceCommitOf<DataScienceCommitKindV9, 9>;
using DataScienceCommitV14 = DataScienceCommitOf<DataScienceCommitKindV9, 10>;
using DataScienceCommitV15 = DataScienceCommitOf<DataScienceCommitKindV9, 11>;
using DataScienceCommitV16 = DataScienceCommitOf<DataScienceCommitKindV9, 12>;

}  // namespace tamric::data_science
