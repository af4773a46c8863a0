// Configuration commits: a named change to an existing data room. Their
// bodies are hashed into history pins, so the encoding is exact to the byte.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "proto/codec.h"
#include "proto/data_room.h"

namespace tamric::proto {

// Same shape as ChangeModification, so only the case number in ConfigurationModification, 1 or 2,
// separates an addition from a change.
struct AddModification {
  std::optional<ConfigurationElement> element;
};

struct ChangeModification {
  std::optional<ConfigurationElement> element;
};

struct DeleteModification {
  std::string id;
};

struct ConfigurationModification {
  using Modification = std::variant<AddModification, ChangeModification, DeleteModification>;
  // Empty encodes to an empty body, yet such an item in a commit's list still takes two bytes,
  // 0x2A 0x00, and so alters the commit's encoding.
  std::optional<Modification> modification;
};

struct ConfigurationCommit {
  std::string id;
  std::string name;
  std::string data_room_id;           // bytes
  std::string data_room_history_pin;  // bytes
  // Written in list order, so the same changes in another order give other bytes and a commit that
  // compares unequal.
  std::vector<ConfigurationModification> modifications;
};

template <>
inline constexpr auto schema<AddModification> =
    message_schema<AddModification>("AddModification", message(1, "element", &AddModification::element));

template <>
inline constexpr auto schema<ChangeModification> =
    message_schema<ChangeModification>("ChangeModification", message(1, "element", &ChangeModification::element));

template <>
inline constexpr auto schema<DeleteModification> =
    message_schema<DeleteModification>("DeleteModification", text(1, "id", &DeleteModification::id));

// The order of the cases must match the Modification variant, as decoding picks the alternative by
// the position of the case.
template <>
inline constexpr auto schema<ConfigurationModification> = message_schema<ConfigurationModification>(
    "ConfigurationModification",
    oneof("modification", &ConfigurationModification::modification,
          message_case(1, "add", "Add"),
          message_case(2, "change", "Change"),
          message_case(3, "delete", "Delete")));

// Changing a number or a kind here changes the bytes that get hashed. An empty string member adds
// no bytes, so a commit without a name encodes like one whose name is empty.
template <>
inline constexpr auto schema<ConfigurationCommit> = message_schema<ConfigurationCommit>(
    "ConfigurationCommit",
    text(1, "id", &ConfigurationCommit::id),
    text(2, "name", &ConfigurationCommit::name),
    bytes(3, "data_room_id", &ConfigurationCommit::data_room_id),
    bytes(4, "data_room_history_pin", &ConfigurationCommit::data_room_history_pin),
    message(5, "modifications", &ConfigurationCommit::modifications));

// Encoded, decoded and compared by functions compiled once, in configuration_commit.cpp.
TAMRIC_PROTO_COMPILED_ONCE(ConfigurationCommit);

}  // namespace tamric::proto
