// The participants of a room and the roles they hold, one form for every
// format version.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "json/schema.h"

namespace tamric::data_science {

// Provides the data of one leaf node.
struct DataOwnerPermission {
  std::string node_id;
  bool operator==(const DataOwnerPermission&) const = default;
};

constexpr auto json_schema(json::Tag<DataOwnerPermission>) {
  return json::record("DataOwnerPermission", json::member("nodeId", &DataOwnerPermission::node_id));
}

// Runs one computation node and retrieves its results.
struct AnalystPermission {
  std::string node_id;
  bool operator==(const AnalystPermission&) const = default;
};

constexpr auto json_schema(json::Tag<AnalystPermission>) {
  return json::record("AnalystPermission", json::member("nodeId", &AnalystPermission::node_id));
}

// Updates the status of the room.
struct ManagerPermission {
  bool operator==(const ManagerPermission&) const = default;
};

constexpr auto json_schema(json::Tag<ManagerPermission>) { return json::record("ManagerPermission"); }

struct ParticipantPermission {
  std::variant<DataOwnerPermission, AnalystPermission, ManagerPermission> value;
  bool operator==(const ParticipantPermission&) const = default;
};

constexpr auto json_schema(json::Tag<ParticipantPermission>) {
  return json::tagged_union("ParticipantPermission", &ParticipantPermission::value, json::payload("dataOwner"),
                            json::payload("analyst"), json::payload("manager"));
}

// A user may appear in several participants and hold a role twice: the
// compilers rely on the list as given.
struct Participant {
  std::string user;
  std::vector<ParticipantPermission> permissions;
  bool operator==(const Participant&) const = default;
};

constexpr auto json_schema(json::Tag<Participant>) {
  return json::record("Participant", json::member("user", &Participant::user),
                      json::member("permissions", &Participant::permissions));
}

}  // namespace tamric::data_science
