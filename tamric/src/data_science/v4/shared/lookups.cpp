#include "data_science/v4/shared/lookups.h"

#include <variant>

#include "compiler/text.h"

namespace tamric::data_science::v4::shared {

std::string format_no_enclave_specification_found(std::string_view id) {
  return "No enclave specification found for '" + std::string(id) + "'";
}

std::string format_no_node_found(std::string_view id) { return "No node found for '" + std::string(id) + "'"; }

std::string format_no_node_found_for_item(const S3SinkComputationNode& item) {
  return format_no_node_found(item.upload_dependency_id);
}

template <typename Node>
std::optional<std::string> leaf_node_id(const Node& node) {
  const auto* leaf = std::get_if<LeafNodeV2>(&node.kind.value);
  if (leaf == nullptr) return std::nullopt;
  if (std::holds_alternative<TableLeafNodeV2>(leaf->kind.value)) return compiler::concat(node.id, "_leaf");
  return node.id;
}

template <typename Node>
std::optional<std::string> resolve_leaf_node_id(std::string_view id, const data_science::shared::NodeMap<Node>& nodes) {
  auto found = nodes.find(id);
  if (found == nodes.end()) return std::nullopt;
  return leaf_node_id(found->second);
}

template <typename Node>
Result<std::string> find_node(std::string_view id, const data_science::shared::NodeMap<Node>& nodes) {
  auto found = nodes.find(id);
  if (found == nodes.end()) return fail("Node not found");
  return found->second.name;
}

template std::optional<std::string> leaf_node_id(const NodeV2&);
template std::optional<std::string> leaf_node_id(const NodeV6&);
template std::optional<std::string> resolve_leaf_node_id(std::string_view, const data_science::shared::NodeMap<NodeV2>&);
template std::optional<std::string> resolve_leaf_node_id(std::string_view, const data_science::shared::NodeMap<NodeV6>&);
template Result<std::string> find_node(std::string_view, const data_science::shared::NodeMap<NodeV2>&);
template Result<std::string> find_node(std::string_view, const data_science::shared::NodeMap<NodeV6>&);

}  // namespace tamric::data_science::v4::shared
