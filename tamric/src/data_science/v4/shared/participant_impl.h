// The bodies of the functions of v4/shared/participant.h, included by the
// units that instantiate them for one node generation each (participant.cpp
// for NodeV2 and NodeV6, version 9 for NodeV9).
#pragma once

#include "data_science/v4/shared/participant.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "compiler/text.h"
#include "data_science/v4/shared/lookups.h"

namespace tamric::data_science::v4::shared {

namespace participant_detail {

template <typename Node>
bool is_table_leaf(const Node& node) {
  const auto* leaf = std::get_if<LeafNodeV2>(&node.kind.value);
  return leaf != nullptr && std::holds_alternative<TableLeafNodeV2>(leaf->kind.value);
}

// Only NodeV9 has the environment kind (computation kind 11).
template <typename Node>
bool is_environment(const Node& node) {
  const auto* computation = std::get_if<1>(&node.kind.value);
  return computation != nullptr && computation->kind.value.index() == 11;
}

// A permission on one node, built in place at the end of the list.
template <typename Kind>
void grant(std::vector<proto::Permission>& permissions, std::string id) {
  permissions.emplace_back().permission.emplace(std::in_place_type<Kind>, Kind{std::move(id)});
}

// Each permission holds its own copy of the id: the second takes the given one.
inline void grant_compute(std::vector<proto::Permission>& permissions, std::string id) {
  grant<proto::ExecuteComputePermission>(permissions, id);
  grant<proto::RetrieveComputeResultPermission>(permissions, std::move(id));
}

// The grants on the validation nodes of a table leaf its owner holds.
inline void grant_validation(std::vector<proto::Permission>& permissions, std::string_view node_id) {
  std::string check = compiler::concat(node_id, "_validation_check");
  grant<proto::RetrieveComputeResultPermission>(permissions, check);
  grant<proto::ExecuteComputePermission>(permissions, std::move(check));
  std::string report = compiler::concat(node_id, "_validation_report");
  grant<proto::RetrieveComputeResultPermission>(permissions, report);
  grant<proto::ExecuteComputePermission>(permissions, std::move(report));
}

}  // namespace participant_detail

using namespace participant_detail;  // NOLINT: the helpers of the bodies below

template <typename Node>
std::string permission_compute_node_id(const Node& node) {
  if (const auto* leaf = std::get_if<LeafNodeV2>(&node.kind.value)) {
    if (std::holds_alternative<RawLeafNode>(leaf->kind.value)) return node.id;
    return compiler::concat(node.id, "_validation");
  }
  switch (std::get<1>(node.kind.value).kind.value.index()) {
    case 1:  // sqlite
    case 2:  // scripting
    case 3:  // syntheticData
      return compiler::concat(node.id, "_container");
    case 5:  // match
      return compiler::concat(node.id, "_match_filter_node");
    case 11:  // environment (NodeV9)
      return compiler::concat(node.id, "_env_create");
    case 8:  // importConnector: a Snowflake import runs as its container
      if (is_snowflake_import(node)) return compiler::concat(node.id, "_container");
      return node.id;
    default:  // sql, s3Sink, post; preview and the connector and sink kinds of NodeV6
      return node.id;
  }
}

template <typename Node>
void add_validation_permissions(const Participant& participant, Elements& elements, const NodeMapOf<Node>& nodes) {
  proto::UserPermission* target = nullptr;
  for (auto it = elements.rbegin(); it != elements.rend() && target == nullptr; ++it) {
    if (!it->element) continue;
    if (auto* user = std::get_if<proto::UserPermission>(&*it->element); user && user->email == participant.user) {
      target = user;
    }
  }
  if (target == nullptr) return;
  std::size_t owned = 0;
  for (const auto& entry : participant.permissions) owned += std::holds_alternative<DataOwnerPermission>(entry.value);
  target->permissions.reserve(target->permissions.size() + 4 * owned);
  for (const auto& entry : participant.permissions) {
    const auto* owner = std::get_if<DataOwnerPermission>(&entry.value);
    if (owner == nullptr) continue;
    auto node = nodes.find(owner->node_id);
    if (node == nodes.end() || !is_table_leaf(node->second)) continue;
    grant_validation(target->permissions, owner->node_id);
  }
}

template <typename Node>
Status compile_participant_with(const Participant& participant, std::vector<proto::Permission> base_permissions,
                                Elements& elements, const NodeMapOf<Node>& nodes, ParticipantGrantRule rule) {
  std::vector<proto::Permission> permissions = std::move(base_permissions);
  // Room for the validation permissions added below as well (four per
  // table owned), so that the list is not moved again for them.
  std::size_t owned = 0;
  for (const auto& entry : participant.permissions) owned += std::holds_alternative<DataOwnerPermission>(entry.value);
  permissions.reserve(permissions.size() + 3 * participant.permissions.size() + 4 * owned);
  // Each node is looked up once; unless the rule places them with their
  // owner, the table leaves owned get their validation grants after all the
  // others, in the order of their owners.
  std::vector<std::string_view> tables;
  for (const auto& entry : participant.permissions) {
    if (const auto* owner = std::get_if<DataOwnerPermission>(&entry.value)) {
      auto node = nodes.find(owner->node_id);
      auto leaf_id = node == nodes.end() ? std::nullopt : leaf_node_id(node->second);
      if (!leaf_id) return fail(format_no_node_found(owner->node_id));
      grant<proto::LeafCrudPermission>(permissions, std::move(*leaf_id));
      grant_compute(permissions, permission_compute_node_id(node->second));
      if (is_table_leaf(node->second)) {
        if (rule.validation_grants_with_owner) {
          grant_validation(permissions, owner->node_id);
        } else {
          if (tables.empty()) tables.reserve(owned);
          tables.push_back(node->second.id);
        }
      }
    } else if (const auto* analyst = std::get_if<AnalystPermission>(&entry.value)) {
      auto node = nodes.find(analyst->node_id);
      if (node == nodes.end()) return fail(format_no_node_found(analyst->node_id));
      grant_compute(permissions, permission_compute_node_id(node->second));
      if (rule.environment_report_grants && is_environment(node->second)) {
        grant_compute(permissions, compiler::concat(analyst->node_id, "_env_report"));
      }
    } else {
      permissions.push_back(proto::Permission{proto::UpdateDataRoomStatusPermission{}});
    }
  }
  for (std::string_view id : tables) grant_validation(permissions, id);
  proto::UserPermission user{participant.user, std::move(permissions), "authentication_method"};
  elements.push_back(proto::ConfigurationElement{compiler::concat("participant_", participant.user), std::move(user)});
  return ok();
}

template <typename Node>
Status compile_participant(const Participant& participant, std::vector<proto::Permission> base_permissions,
                           Elements& elements, const NodeMapOf<Node>& nodes) {
  return compile_participant_with(participant, std::move(base_permissions), elements, nodes, ParticipantGrantRule{});
}

// The explicit instantiations of the functions above for one node generation.
#define TAMRIC_DS_V4_PARTICIPANT_FUNCTIONS(Node)                                                             \
  template std::string permission_compute_node_id(const Node&);                                               \
  template void add_validation_permissions(const Participant&, Elements&, const NodeMapOf<Node>&);            \
  template Status compile_participant(const Participant&, std::vector<proto::Permission>, Elements&, const NodeMapOf<Node>&); \
  template Status compile_participant_with(const Participant&, std::vector<proto::Permission>, Elements&,          \
                                           const NodeMapOf<Node>&, ParticipantGrantRule)

}  // namespace tamric::data_science::v4::shared
