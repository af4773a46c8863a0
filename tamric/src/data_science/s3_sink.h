// The payload of the "s3Sink" computation kind.
#pragma once

#include <string>

#include "json/schema.h"

namespace tamric::data_science {

enum class S3Provider { Aws, Gcs };

constexpr auto json_schema(json::Tag<S3Provider>) { return json::enumeration("Aws", "Gcs"); }

struct S3SinkComputationNode {
  std::string specification_id;
  std::string endpoint;
  // Empty when the document leaves it out; only a Gcs store may go without.
  std::string region;
  std::string credentials_dependency_id;
  std::string upload_dependency_id;
  S3Provider s3_provider = S3Provider::Aws;
  bool operator==(const S3SinkComputationNode&) const = default;
};

constexpr auto json_schema(json::Tag<S3SinkComputationNode>) {
  using N = S3SinkComputationNode;
  return json::record("S3SinkComputationNode",
                      json::member("specificationId", &N::specification_id),
                      json::member("endpoint", &N::endpoint),
                      json::defaulted_member("region", &N::region),
                      json::member("credentialsDependencyId", &N::credentials_dependency_id),
                      json::member("uploadDependencyId", &N::upload_dependency_id),
                      json::defaulted_member("s3Provider", &N::s3_provider, S3Provider::Aws));
}

// Read and written by functions compiled once, in computation_json.cpp.
TAMRIC_JSON_COMPILED_ONCE(S3SinkComputationNode);

}  // namespace tamric::data_science
