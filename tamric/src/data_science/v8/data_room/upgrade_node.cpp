/*
 * Turns version 6 nodes into version 9 nodes by moving the members of each into a new value.
 * upgrade_nodes walks the list and calls upgrade_node, which carries a leaf over and hands a
 * computation's kind to upgrade_kind; that picks a converter by the payload's type. No step looks
 * at another node, so each node converts on its own.
 */
#include "data_science/v8/data_room/upgrade_node.h"

#include <utility>
#include <variant>

namespace tamric::data_science::v8::data_room {

namespace {

ScriptingComputationNodeV9 upgrade_scripting(ScriptingComputationNode node) {
  ScriptingComputationNodeV9 up;
  up.static_content_specification_id = std::move(node.static_content_specification_id);
  up.scripting_specification_id = std::move(node.scripting_specification_id);
  // Python gets default options, and any other language value becomes R.
  if (node.scripting_language == ScriptingLanguage::Python) {
    up.scripting_language.value.emplace<PythonOptions>();
  } else {
    up.scripting_language.value.emplace<ScriptingLanguageV9::R>();
  }
  up.output = std::move(node.output);
  up.main_script = std::move(node.main_script);
  up.additional_scripts = std::move(node.additional_scripts);
  up.dependencies = std::move(node.dependencies);
  up.enable_logs_on_error = node.enable_logs_on_error;
  up.enable_logs_on_success = node.enable_logs_on_success;
  up.minimum_container_memory_size = node.minimum_container_memory_size;
  up.extra_chunk_cache_size_to_available_memory_ratio = node.extra_chunk_cache_size_to_available_memory_ratio;
  return up;
}

// The v6-era connectors know only "aws".
ImportConnectorNodeV9 upgrade_import(ImportConnectorNode node) {
  ImportConnectorNodeV9 up;
  // std::get throws std::bad_variant_access if the variant holds anything but AwsConfig, so a
  // second connector kind would need its own branch here.
  up.kind.value.emplace<AwsConfig>(std::get<AwsConfig>(std::move(node.kind.value)));
  up.credentials_dependency = std::move(node.credentials_dependency);
  up.specification_id = std::move(node.specification_id);
  return up;
}

ExportConnectorNodeV9 upgrade_export(ExportConnectorNode node) {
  ExportConnectorNodeV9 up;
  up.kind.value.emplace<AwsConfig>(std::get<AwsConfig>(std::move(node.kind.value)));
  // The older node names its credentials by a plain id, while V9 holds a choice of dependency
  // forms; the id goes into the string form.
  up.credentials_dependency.value.emplace<std::string>(std::move(node.credentials_dependency));
  up.specification_id = std::move(node.specification_id);
  up.dependency = std::move(node.dependency);
  return up;
}

ComputationNodeKindV9 upgrade_kind(ComputationNodeKindV6 kind) {
  // The kinds of both generations stand in the same order; V9 only adds
  // environment at the end.
  return std::visit(
      [](auto&& payload) -> ComputationNodeKindV9 {
        using P = std::decay_t<decltype(payload)>;
        // P has its reference stripped, since payload is an rvalue reference here; otherwise no
        // comparison would match, and scripting and connector payloads would all reach the last
        // branch.
        if constexpr (std::is_same_v<P, ScriptingComputationNode>) {
          return ComputationNodeKindV9{upgrade_scripting(std::move(payload))};
        } else if constexpr (std::is_same_v<P, ImportConnectorNode>) {
          return ComputationNodeKindV9{upgrade_import(std::move(payload))};
        } else if constexpr (std::is_same_v<P, ExportConnectorNode>) {
          return ComputationNodeKindV9{upgrade_export(std::move(payload))};
        } else {
          // Both generations share this payload type, so it moves as it is; a type without a V9
          // counterpart would fail to compile here.
          return ComputationNodeKindV9{std::move(payload)};
        }
      },
      std::move(kind.value));
}

}  // namespace

NodeV9 upgrade_node(NodeV6 node) {
  NodeV9 up;
  up.id = std::move(node.id);
  up.name = std::move(node.name);
  if (auto* leaf = std::get_if<LeafNodeV2>(&node.kind.value)) {
    up.kind.value.emplace<LeafNodeV2>(std::move(*leaf));
  } else {
    auto& computation = std::get<ComputationNodeV6>(node.kind.value);
    up.kind.value.emplace<ComputationNodeV9>(ComputationNodeV9{upgrade_kind(std::move(computation.kind))});
  }
  return up;
}

std::vector<NodeV9> upgrade_nodes(std::vector<NodeV6> nodes) {
  std::vector<NodeV9> upgraded;
  upgraded.reserve(nodes.size());
  for (auto& node : nodes) upgraded.push_back(upgrade_node(std::move(node)));
  return upgraded;
}

}  // namespace tamric::data_science::v8::data_room
