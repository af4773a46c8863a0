// The payloads of the "preview" and "post" computation kinds.
#pragma once

#include <cstdint>
#include <string>

#include "json/schema.h"

namespace tamric::data_science {

struct PreviewComputationNode {
  std::string dependency;
  std::uint64_t quota_bytes = 0;
  bool operator==(const PreviewComputationNode&) const = default;
};

constexpr auto json_schema(json::Tag<PreviewComputationNode>) {
  return json::record("PreviewComputationNode",
                      json::member("dependency", &PreviewComputationNode::dependency),
                      json::member("quotaBytes", &PreviewComputationNode::quota_bytes));
}

// Still read and written so that old documents load; every compiler refuses
// to build one.
struct PostComputationNode {
  std::string specification_id;
  std::string dependency;
  bool use_mock_backend = false;
  bool operator==(const PostComputationNode&) const = default;
};

constexpr auto json_schema(json::Tag<PostComputationNode>) {
  return json::record("PostComputationNode",
                      json::member("specificationId", &PostComputationNode::specification_id),
                      json::member("dependency", &PostComputationNode::dependency),
                      json::member("useMockBackend", &PostComputationNode::use_mock_backend));
}

// Read and written by functions compiled once, in computation_json.cpp.
TAMRIC_JSON_COMPILED_ONCE(PreviewComputationNode);
TAMRIC_JSON_COMPILED_ONCE(PostComputationNode);

}  // namespace tamric::data_science
