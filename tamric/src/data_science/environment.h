// The payload of the "environment" computation kind (V9 nodes only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "json/schema.h"

namespace tamric::data_science {

// The two identifiers and the requirements text are mandatory members, while the two tuning values
// may be missing. The text is held as one string, with no parsing at this level.
struct PythonEnvironmentComputationNode {
  std::string static_content_specification_id;
  std::string scripting_specification_id;
  std::string requirements_txt_content;
  // Empty means the document gave no value, which stays distinct from an explicit 0.
  std::optional<std::uint64_t> minimum_container_memory_size;
  // Held in single precision, so a decimal such as 0.1 becomes the nearest float, about
  // 0.100000001. Compare with that in mind.
  std::optional<float> extra_chunk_cache_size_to_available_memory_ratio;
  bool operator==(const PythonEnvironmentComputationNode&) const = default;
};

constexpr auto json_schema(json::Tag<PythonEnvironmentComputationNode>) {
  using N = PythonEnvironmentComputationNode;
  // The JSON keys are spelled out by hand, so renaming a C++ field leaves the format unchanged,
  // while changing a string here changes it.
  return json::record("PythonEnvironmentComputationNode",
                      json::member("staticContentSpecificationId", &N::static_content_specification_id),
                      json::member("scriptingSpecificationId", &N::scripting_specification_id),
                      json::member("requirementsTxtContent", &N::requirements_txt_content),
                      json::omittable_member("minimumContainerMemorySize", &N::minimum_container_memory_size),
                      json::omittable_member("extraChunkCacheSizeToAvailableMemoryRatio",
                                             &N::extra_chunk_cache_size_to_available_memory_ratio));
}

// A variant with a single alternative still keeps the tag level in the JSON, {"python": {...}}, so
// another kind can be added behind its own key without changing existing documents.
struct EnvironmentComputationKind {
  std::variant<PythonEnvironmentComputationNode> value;
  bool operator==(const EnvironmentComputationKind&) const = default;
};

constexpr auto json_schema(json::Tag<EnvironmentComputationKind>) {
  return json::tagged_union("EnvironmentComputationKind", &EnvironmentComputationKind::value,
                            json::payload("python"));
}

struct EnvironmentComputationNode {
  EnvironmentComputationKind kind;
  bool operator==(const EnvironmentComputationNode&) const = default;
};

// With the kind's tag the full nesting is {"kind": {"python": {"staticContentSpecificationId":
// ...}}}.
constexpr auto json_schema(json::Tag<EnvironmentComputationNode>) {
  return json::record("EnvironmentComputationNode", json::member("kind", &EnvironmentComputationNode::kind));
}

// Read and written by functions compiled once, in computation_json.cpp.
TAMRIC_JSON_COMPILED_ONCE(EnvironmentComputationNode);

}  // namespace tamric::data_science
