// Node lookups and the "not found" texts of the node and participant
// compilers of the older versions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "compiler/text.h"
#include "data_science/node.h"
#include "data_science/s3_sink.h"
#include "data_science/shared/node_map.h"
#include "error.h"

namespace tamric::data_science::v4::shared {

// "No enclave specification found for '<id>'"
std::string format_no_enclave_specification_found(std::string_view id);
// "No node found for '<id>'"
std::string format_no_node_found(std::string_view id);
// The same text for the node an S3 sink uploads.
std::string format_no_node_found_for_item(const S3SinkComputationNode& item);

// The compute node behind a leaf: its id for a raw leaf, "<id>_leaf" for a
// table leaf; nothing for a computation node. Every node generation.
template <typename Node>
std::optional<std::string> leaf_node_id(const Node& node) {
  const auto* leaf = std::get_if<LeafNodeV2>(&node.kind.value);
  if (leaf == nullptr) return std::nullopt;
  if (std::holds_alternative<TableLeafNodeV2>(leaf->kind.value)) return compiler::concat(node.id, "_leaf");
  return node.id;
}

// The same for the node stored under id; nothing for an unknown id too (the
// caller decides what that means).
template <typename Node>
std::optional<std::string> resolve_leaf_node_id(std::string_view id, const data_science::shared::NodeMap<Node>& nodes) {
  auto found = nodes.find(id);
  if (found == nodes.end()) return std::nullopt;
  return leaf_node_id(found->second);
}

// A Snowflake import (NodeV9 only): its data is the output of the
// container that the import builds, "<id>_container", for dependents and
// permissions alike. The versions that refuse the node never get that far.
template <typename Node>
bool is_snowflake_import(const Node& node) {
  if constexpr (std::is_same_v<Node, NodeV9>) {
    const auto* computation = std::get_if<ComputationNodeV9>(&node.kind.value);
    if (computation == nullptr) return false;
    const auto* connector = std::get_if<ImportConnectorNodeV9>(&computation->kind.value);
    return connector != nullptr && std::holds_alternative<SnowflakeConfig>(connector->kind.value);
  } else {
    return false;
  }
}

// The name of the node stored under id, or "Node not found" (which names no
// id).
template <typename Node>
Result<std::string> find_node(std::string_view id, const data_science::shared::NodeMap<Node>& nodes) {
  auto found = nodes.find(id);
  if (found == nodes.end()) return fail("Node not found");
  return found->second.name;
}

}  // namespace tamric::data_science::v4::shared
