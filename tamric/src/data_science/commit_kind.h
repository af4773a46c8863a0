// What a commit of an interactive room changes: the addition of one node,
// in the node generation of the commit's format version.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "compiler/enclave_specification.h"
#include "data_science/node.h"
#include "json/schema.h"

namespace tamric::data_science {

template <typename Node>
struct AddComputationCommitOf {
  // Any node the generation allows, leaves included: what a commit may add
  // is the commit compiler's call.
  Node node;
  // Users who receive an analyst permission on the node, in order,
  // duplicates kept.
  std::vector<std::string> analysts;
  std::vector<compiler::EnclaveSpecification> enclave_specifications;
  bool operator==(const AddComputationCommitOf&) const = default;
};

template <typename Node>
struct DataScienceCommitKindOf {
  std::variant<AddComputationCommitOf<Node>> value;
  bool operator==(const DataScienceCommitKindOf&) const = default;
};

using AddComputationCommitV2 = AddComputationCommitOf<NodeV2>;
using AddComputationCommitV6 = AddComputationCommitOf<NodeV6>;
using AddComputationCommitV9 = AddComputationCommitOf<NodeV9>;
using DataScienceCommitKindV2 = DataScienceCommitKindOf<NodeV2>;
using DataScienceCommitKindV6 = DataScienceCommitKindOf<NodeV6>;
using DataScienceCommitKindV9 = DataScienceCommitKindOf<NodeV9>;

template <typename Node>
constexpr auto add_computation_commit_schema(std::string_view name) {
  using C = AddComputationCommitOf<Node>;
  return json::record(name, json::member("node", &C::node), json::member("analysts", &C::analysts),
                      json::member("enclaveSpecifications", &C::enclave_specifications));
}
template <typename Node>
constexpr auto commit_kind_schema(std::string_view name) {
  return json::tagged_union(name, &DataScienceCommitKindOf<Node>::value, json::payload("addComputation"));
}

constexpr auto json_schema(json::Tag<AddComputationCommitV2>) {
  return add_computation_commit_schema<NodeV2>("AddComputationCommitV2");
}
constexpr auto json_schema(json::Tag<AddComputationCommitV6>) {
  return add_computation_commit_schema<NodeV6>("AddComputationCommitV6");
}
constexpr auto json_schema(json::Tag<AddComputationCommitV9>) {
  return add_computation_commit_schema<NodeV9>("AddComputationCommitV9");
}
constexpr auto json_schema(json::Tag<DataScienceCommitKindV2>) {
  return commit_kind_schema<NodeV2>("DataScienceCommitKindV2");
}
constexpr auto json_schema(json::Tag<DataScienceCommitKindV6>) {
  return commit_kind_schema<NodeV6>("DataScienceCommitKindV6");
}
constexpr auto json_schema(json::Tag<DataScienceCommitKindV9>) {
  return commit_kind_schema<NodeV9>("DataScienceCommitKindV9");
}

// Read and written by functions compiled once, in node_json_vN.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataScienceCommitKindV2);
TAMRIC_JSON_COMPILED_ONCE(DataScienceCommitKindV6);
TAMRIC_JSON_COMPILED_ONCE(DataScienceCommitKindV9);

}  // namespace tamric::data_science
