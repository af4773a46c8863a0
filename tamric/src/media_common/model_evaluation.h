// Which lookalike-model metrics the media package's scripts evaluate inside
// the enclave. The compilers only carry the configuration: from the
// creation request into the compute record and into the package's
// configuration file, as the member "modelEvaluation" (absent or null when
// there is none, always written, null when there is none).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"

namespace tamric::media_common {

enum class ModelEvaluationType { RocCurve, DistanceToEmbedding, Jaccard };

constexpr auto json_schema(json::Tag<ModelEvaluationType>) {
  return json::enumeration("ROC_CURVE", "DISTANCE_TO_EMBEDDING", "JACCARD");
}

// Lists keep their order and repeats; nothing checks them.
struct ModelEvaluationConfig {
  std::vector<ModelEvaluationType> pre_scope_merge;
  std::vector<ModelEvaluationType> post_scope_merge;
  bool operator==(const ModelEvaluationConfig&) const = default;

  // Appends the member `name` holding the configuration, or null; a comma
  // first unless it is the object's first member. For hand-written writers
  // of configuration files; records declare the member with
  // json::optional_member and get the same bytes.
  static void write_json_field(std::string& out, bool first, std::string_view name,
                               const std::optional<ModelEvaluationConfig>& config);
};
constexpr auto json_schema(json::Tag<ModelEvaluationConfig>) {
  return json::record("ModelEvaluationConfig",
      json::member("preScopeMerge", &ModelEvaluationConfig::pre_scope_merge),
      json::member("postScopeMerge", &ModelEvaluationConfig::post_scope_merge));
}

}  // namespace tamric::media_common
