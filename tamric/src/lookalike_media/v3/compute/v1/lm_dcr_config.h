// "lm_dcr_config.json", the configuration that the media package's scripts
// of a v3 lookalike room read: the model evaluation settings and the debug
// switch of the compute payload (compute v1 on; the debug switch comes from
// the payload, never from the room's features).
#pragma once

#include <optional>
#include <string>

#include "json/json.h"
#include "lookalike_media/v3/compute/v1/records.h"
#include "media_common/model_evaluation.h"

namespace tamric::lookalike_media::v3::compute::v1 {

// Absent members are written as null.
struct LmDcrConfig {
  std::optional<media_common::ModelEvaluationConfig> model_evaluation;
  std::optional<bool> enable_debug_mode;
  bool operator==(const LmDcrConfig&) const = default;

  static LmDcrConfig of(const ComputeMembers& compute) {
    return LmDcrConfig{compute.model_evaluation, compute.enable_debug_mode};
  }
  // Compact, "modelEvaluation" then "enableDebugMode".
  std::string to_json() const { return json::to_string(*this); }
};
constexpr auto json_schema(json::Tag<LmDcrConfig>) {
  return json::record("LmDcrConfig",
                      json::optional_member("modelEvaluation", &LmDcrConfig::model_evaluation),
                      json::optional_member("enableDebugMode", &LmDcrConfig::enable_debug_mode));
}

}  // namespace tamric::lookalike_media::v3::compute::v1
