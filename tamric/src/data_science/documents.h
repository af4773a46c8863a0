// The two versioned documents of the data science family, {"v4": ...} to
// {"v16": ...}: a data room and a commit. The version key alone decides which
// payload type is read and which version compiler runs later.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "data_science/commit.h"
#include "data_science/room.h"
#include "data_science/v4/configuration.h"
#include "data_science/v5/configuration.h"
#include "data_science/v6/configuration.h"
#include "data_science/v7/configuration.h"
#include "data_science/v8/configuration.h"
#include "data_science/v9/configuration.h"
#include "data_science/v10/configuration.h"
#include "data_science/v11/configuration.h"
#include "data_science/v12/configuration.h"
#include "data_science/v13/configuration.h"
#include "data_science/v14/configuration.h"
#include "data_science/v15/configuration.h"
#include "data_science/v16/configuration.h"
#include "data_science/version.h"
#include "json/json.h"

namespace tamric::data_science {

// --- rooms of each version ----------------------------------------------------------
using DataScienceDataRoomV4 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV4, DataScienceCommitV4>;
using DataScienceDataRoomV5 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV5, DataScienceCommitV5>;
using DataScienceDataRoomV6 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV6, DataScienceCommitV6>;
using DataScienceDataRoomV7 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV7, DataScienceCommitV7>;
using DataScienceDataRoomV8 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV8, DataScienceCommitV8>;
using DataScienceDataRoomV9 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV9, DataScienceCommitV9>;
using DataScienceDataRoomV10 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV10, DataScienceCommitV10>;
using DataScienceDataRoomV11 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV11, DataScienceCommitV11>;
using DataScienceDataRoomV12 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV12, DataScienceCommitV12>;
using DataScienceDataRoomV13 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV13, DataScienceCommitV13>;
using DataScienceDataRoomV14 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV14, DataScienceCommitV14>;
using DataScienceDataRoomV15 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV15, DataScienceCommitV15>;
using DataScienceDataRoomV16 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV16, DataScienceCommitV16>;

using InteractiveDataScienceDataRoomV4 = DataScienceDataRoomV4::interactive_type;
using InteractiveDataScienceDataRoomV5 = DataScienceDataRoomV5::interactive_type;
using InteractiveDataScienceDataRoomV6 = DataScienceDataRoomV6::interactive_type;
using InteractiveDataScienceDataRoomV7 = DataScienceDataRoomV7::interactive_type;
using InteractiveDataScienceDataRoomV8 = DataScienceDataRoomV8::interactive_type;
using InteractiveDataScienceDataRoomV9 = DataScienceDataRoomV9::interactive_type;
using InteractiveDataScienceDataRoomV10 = DataScienceDataRoomV10::interactive_type;
using InteractiveDataScienceDataRoomV11 = DataScienceDataRoomV11::interactive_type;
using InteractiveDataScienceDataRoomV12 = DataScienceDataRoomV12::interactive_type;
using InteractiveDataScienceDataRoomV13 = DataScienceDataRoomV13::interactive_type;
using InteractiveDataScienceDataRoomV14 = DataScienceDataRoomV14::interactive_type;
using InteractiveDataScienceDataRoomV15 = DataScienceDataRoomV15::interactive_type;
using InteractiveDataScienceDataRoomV16 = DataScienceDataRoomV16::interactive_type;

// --- the versioned documents ----------------------------------------------------------

// Alternative I holds the room of format version index I.
struct DataScienceDataRoom {
  using Value = std::variant<DataScienceDataRoomV4, DataScienceDataRoomV5, DataScienceDataRoomV6,
                             DataScienceDataRoomV7, DataScienceDataRoomV8, DataScienceDataRoomV9,
                             DataScienceDataRoomV10, DataScienceDataRoomV11, DataScienceDataRoomV12,
                             DataScienceDataRoomV13, DataScienceDataRoomV14, DataScienceDataRoomV15,
                             DataScienceDataRoomV16>;
  // The active alternative is the sole record of the format version: V4 sits at index 0 and V16 at
  // index 12. Reordering the alternatives changes the meaning of each index and breaks the pairing
  // with the keys in json_schema below.
  Value value;

  // Declared here and defined in documents_members.cpp: copying, moving,
  // destroying or comparing a variant over thirteen versions' rooms generates
  // thousands of functions, which every unit that does it would otherwise
  // compile again.
  DataScienceDataRoom();
  // Left implicit so that a Value can be passed or returned where a document is expected. A bare
  // room of one version needs two conversions, room to Value and Value to document, and the
  // language applies just one user-defined conversion implicitly. So `DataScienceDataRoom d =
  // room;` does not compile for such a room, and the Value has to be spelled out or the
  // constructor called directly.
  DataScienceDataRoom(Value value);  // NOLINT: converts, as the aggregate did
  DataScienceDataRoom(const DataScienceDataRoom& other);
  // The condition follows the variant, which is nothrow movable only if its alternatives are. It
  // matters to containers: std::vector moves its elements when it grows only if the move cannot
  // throw, and otherwise copies them, here whole rooms. The definition has to repeat the same
  // condition or it will not compile.
  DataScienceDataRoom(DataScienceDataRoom&& other) noexcept(std::is_nothrow_move_constructible_v<Value>);
  DataScienceDataRoom& operator=(const DataScienceDataRoom& other);
  // Assigning across versions destroys the old alternative and constructs the new one, so the
  // variant's own trait depends on move construction as well as on move assignment of the
  // alternatives.
  DataScienceDataRoom& operator=(DataScienceDataRoom&& other) noexcept(std::is_nothrow_move_assignable_v<Value>);
  // Declaring a destructor or a copy operation suppresses the implicit moves, which is why the two
  // moves are declared as well. Without those declarations std::move on a room would still compile
  // but would silently copy it.
  ~DataScienceDataRoom();

  // Zero-based and counted from V4, so it is not the number in the key: a {"v9": ...} document
  // gives 5. If an exception during an assignment leaves the variant without a value, this is
  // std::variant_npos, which must not be used as a table index.
  std::size_t version_index() const { return value.index(); }
  // The variant compares the index first, so rooms of different versions are unequal even if their
  // contents look alike; only within one version are the payloads compared.
  bool operator==(const DataScienceDataRoom& other) const;

  // The whole text (or bytes holding JSON): the document, then only
  // whitespace.
  static json::Result<DataScienceDataRoom> from_json(std::string_view text);
  // Compact, members in declaration order.
  std::string to_json() const;
};

// Alternative I holds the commit of format version index I.
struct DataScienceCommit {
  using Value = std::variant<DataScienceCommitV4, DataScienceCommitV5, DataScienceCommitV6, DataScienceCommitV7,
                             DataScienceCommitV8, DataScienceCommitV9, DataScienceCommitV10, DataScienceCommitV11,
                             DataScienceCommitV12, DataScienceCommitV13, DataScienceCommitV14,
                             DataScienceCommitV15, DataScienceCommitV16>;
  // The versions stand in the same order as in the room, so index 5 means V9 in both and the two
  // version_index() results can be compared directly.
  Value value;

  // Defined in documents_members.cpp, as for the room.
  DataScienceCommit();
  DataScienceCommit(Value value);  // NOLINT: converts, as the aggregate did
  DataScienceCommit(const DataScienceCommit& other);
  // Same reasoning as for the room: the condition is the variant's own and is repeated word for
  // word at the definition.
  DataScienceCommit(DataScienceCommit&& other) noexcept(std::is_nothrow_move_constructible_v<Value>);
  DataScienceCommit& operator=(const DataScienceCommit& other);
  DataScienceCommit& operator=(DataScienceCommit&& other) noexcept(std::is_nothrow_move_assignable_v<Value>);
  ~DataScienceCommit();

  // Counted from V4 as for the room: a {"v16": ...} commit gives 12, the highest index.
  std::size_t version_index() const { return value.index(); }
  bool operator==(const DataScienceCommit& other) const;

  // Commits and rooms use the same keys, "v4" to "v16", so the outer key does not tell which of
  // the two a text holds. The caller has to know and pick the matching type.
  static json::Result<DataScienceCommit> from_json(std::string_view text);
  std::string to_json() const;
};

// Adding a version to the variant without raising kVersionCount, or the reverse, stops the build
// here. Only the number of alternatives is checked, not their order.
static_assert(std::variant_size_v<DataScienceDataRoom::Value> == kVersionCount);
// Commits are checked separately because their list is written out by hand too and could fall
// behind the room's.
static_assert(std::variant_size_v<DataScienceCommit::Value> == kVersionCount);

// Keys are matched to alternatives by position: "v4" belongs to index 0, "v5" to index 1, and so
// on to "v16" at index 12. Swapping two keys would read one version's payload as another's type,
// and the count assertions above would not notice. A new version goes at the end of both lists.
constexpr auto json_schema(json::Tag<DataScienceDataRoom>) {
  return json::tagged_union("DataScienceDataRoom", &DataScienceDataRoom::value, json::payload("v4"),
                            json::payload("v5"), json::payload("v6"), json::payload("v7"), json::payload("v8"),
                            json::payload("v9"), json::payload("v10"), json::payload("v11"), json::payload("v12"),
                            json::payload("v13"), json::payload("v14"), json::payload("v15"), json::payload("v16"));
}

// Follows the same positional rule against the commit's own variant, so a new version has to be
// added here as well as in the room's schema.
constexpr auto json_schema(json::Tag<DataScienceCommit>) {
  return json::tagged_union("DataScienceCommit", &DataScienceCommit::value, json::payload("v4"),
                            json::payload("v5"), json::payload("v6"), json::payload("v7"), json::payload("v8"),
                            json::payload("v9"), json::payload("v10"), json::payload("v11"), json::payload("v12"),
                            json::payload("v13"), json::payload("v14"), json::payload("v15"), json::payload("v16"));
}

}  // namespace tamric::data_science
