// The data room: id, name, description, governance protocol and the initial
// configuration, a list of configuration elements.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "proto/attestation_specification.h"
#include "proto/codec.h"
#include "proto/compute_node.h"
#include "proto/permission.h"

namespace tamric::proto {

struct StaticDataRoomPolicy {};
struct AffectedDataOwnersApprovePolicy {};

struct GovernanceProtocol {
  using Policy = std::variant<StaticDataRoomPolicy, AffectedDataOwnersApprovePolicy>;
  std::optional<Policy> policy;
};

struct ConfigurationElement {
  using Element = std::variant<ComputeNode, AttestationSpecification, UserPermission, AuthenticationMethod>;
  std::string id;
  std::optional<Element> element;
};

struct DataRoomConfiguration {
  std::vector<ConfigurationElement> elements;
};

struct DataRoom {
  std::string id;
  std::string name;
  std::string description;
  std::optional<GovernanceProtocol> governance_protocol;
  std::optional<DataRoomConfiguration> initial_configuration;
};

template <>
inline constexpr auto schema<StaticDataRoomPolicy> = message_schema<StaticDataRoomPolicy>("StaticDataRoomPolicy");
template <>
inline constexpr auto schema<AffectedDataOwnersApprovePolicy> =
    message_schema<AffectedDataOwnersApprovePolicy>("AffectedDataOwnersApprovePolicy");

template <>
inline constexpr auto schema<GovernanceProtocol> = message_schema<GovernanceProtocol>(
    "GovernanceProtocol",
    oneof("policy", &GovernanceProtocol::policy,
          message_case(1, "static_data_room_policy", "StaticDataRoomPolicy"),
          message_case(2, "affected_data_owners_approve_policy", "AffectedDataOwnersApprovePolicy")));

template <>
inline constexpr auto schema<ConfigurationElement> = message_schema<ConfigurationElement>(
    "ConfigurationElement",
    text(1, "id", &ConfigurationElement::id),
    oneof("element", &ConfigurationElement::element,
          message_case(2, "compute_node", "ComputeNode"),
          message_case(3, "attestation_specification", "AttestationSpecification"),
          message_case(4, "user_permission", "UserPermission"),
          message_case(5, "authentication_method", "AuthenticationMethod")));

template <>
inline constexpr auto schema<DataRoomConfiguration> = message_schema<DataRoomConfiguration>(
    "DataRoomConfiguration", message(1, "elements", &DataRoomConfiguration::elements));

template <>
inline constexpr auto schema<DataRoom> = message_schema<DataRoom>(
    "DataRoom",
    text(1, "id", &DataRoom::id),
    text(2, "name", &DataRoom::name),
    text(3, "description", &DataRoom::description),
    message(4, "governance_protocol", &DataRoom::governance_protocol),
    message(5, "initial_configuration", &DataRoom::initial_configuration));

// Encoded, decoded and compared by functions compiled once, in data_room.cpp.
TAMRIC_PROTO_COMPILED_ONCE(DataRoom);

// The bytes of encode_length_delimited(room), for a caller done with the
// room: each configuration element is freed right after it is written, while
// its memory is still in the cache, instead of in a walk of its own over the
// whole room afterwards. The room is left without its initial configuration.
std::string encode_length_delimited_freeing(DataRoom&& room);

}  // namespace tamric::proto
