// Node envelopes of the three generations: {"id", "name", "kind"}, the kind
// being a leaf or a computation of the generation's computation kinds.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "data_science/computation_kind.h"
#include "data_science/leaf.h"
#include "json/schema.h"

namespace tamric::data_science {

// A separate wrapper struct keeps the extra "kind" level of the JSON: a computation node is an
// object holding its kind, not the kind itself.
template <typename ComputationKind>
struct ComputationNodeOf {
  ComputationKind kind;
  bool operator==(const ComputationNodeOf&) const = default;
};

template <typename ComputationKind>
struct NodeKindOf {
  // The leaf type is the same for each generation; only the computation alternative varies with
  // the template argument. Leaf is index 0 and computation index 1, the order in which
  // node_kind_schema names them.
  std::variant<LeafNodeV2, ComputationNodeOf<ComputationKind>> value;
  bool operator==(const NodeKindOf&) const = default;
};

// A complete raw leaf node reads {"id": "a", "name": "b", "kind": {"leaf": {"isRequired": false,
// "kind": {"raw": {}}}}}. The inner "kind" belongs to the leaf, the outer one to this envelope.
template <typename ComputationKind>
struct NodeOf {
  std::string id;
  std::string name;
  NodeKindOf<ComputationKind> kind;
  // Compares id and name as well as the kind, so two nodes with the same content under different
  // ids are unequal.
  bool operator==(const NodeOf&) const = default;
};

using ComputationNodeV2 = ComputationNodeOf<ComputationNodeKindV2>;
using ComputationNodeV6 = ComputationNodeOf<ComputationNodeKindV6>;
using ComputationNodeV9 = ComputationNodeOf<ComputationNodeKindV9>;
using NodeKindV2 = NodeKindOf<ComputationNodeKindV2>;
using NodeKindV6 = NodeKindOf<ComputationNodeKindV6>;
using NodeKindV9 = NodeKindOf<ComputationNodeKindV9>;
using NodeV2 = NodeOf<ComputationNodeKindV2>;
using NodeV6 = NodeOf<ComputationNodeKindV6>;
using NodeV9 = NodeOf<ComputationNodeKindV9>;

// The generations differ only in the type names their messages use.
template <typename K>
constexpr auto computation_node_schema(std::string_view name) {
  return json::record(name, json::member("kind", &ComputationNodeOf<K>::kind));
}
template <typename K>
constexpr auto node_kind_schema(std::string_view name) {
  // The tags are bound to the variant's alternatives by position, so "leaf" has to stay first.
  return json::tagged_union(name, &NodeKindOf<K>::value, json::payload("leaf"), json::payload("computation"));
}
template <typename K>
constexpr auto node_schema(std::string_view name) {
  using N = NodeOf<K>;
  // The name argument labels the type and does not appear as a key in the JSON, so the three
  // generations share one envelope layout.
  return json::record(name, json::member("id", &N::id), json::member("name", &N::name),
                      json::member("kind", &N::kind));
}

// Written per concrete type rather than as one template because each generation passes its own
// name. A new generation needs an overload for its computation node, its node kind and its node.
constexpr auto json_schema(json::Tag<ComputationNodeV2>) {
  return computation_node_schema<ComputationNodeKindV2>("ComputationNodeV2");
}
constexpr auto json_schema(json::Tag<ComputationNodeV6>) {
  return computation_node_schema<ComputationNodeKindV6>("ComputationNodeV6");
}
constexpr auto json_schema(json::Tag<ComputationNodeV9>) {
  return computation_node_schema<ComputationNodeKindV9>("ComputationNodeV9");
}
// The argument is the computation kind, not the node kind itself; the helper builds NodeKindOf
// from it.
constexpr auto json_schema(json::Tag<NodeKindV2>) { return node_kind_schema<ComputationNodeKindV2>("NodeKindV2"); }
constexpr auto json_schema(json::Tag<NodeKindV6>) { return node_kind_schema<ComputationNodeKindV6>("NodeKindV6"); }
constexpr auto json_schema(json::Tag<NodeKindV9>) { return node_kind_schema<ComputationNodeKindV9>("NodeKindV9"); }
// Ties the outermost level together: its "kind" member is a NodeKindV2, whose schema is the
// overload above.
constexpr auto json_schema(json::Tag<NodeV2>) { return node_schema<ComputationNodeKindV2>("NodeV2"); }
constexpr auto json_schema(json::Tag<NodeV6>) { return node_schema<ComputationNodeKindV6>("NodeV6"); }
constexpr auto json_schema(json::Tag<NodeV9>) { return node_schema<ComputationNodeKindV9>("NodeV9"); }

// Read and written by functions compiled once, in node_json_vN.cpp.
TAMRIC_JSON_COMPILED_ONCE(NodeV2);
TAMRIC_JSON_COMPILED_ONCE(NodeV6);
TAMRIC_JSON_COMPILED_ONCE(NodeV9);

}  // namespace tamric::data_science
