/*
 * Appends one named member to a JSON object under construction, leaving braces and the tracking of
 * `first` to the caller.
 */
#include "media_common/model_evaluation.h"

namespace tamric::media_common {

void ModelEvaluationConfig::write_json_field(std::string& out, bool first, std::string_view name,
                                             const std::optional<ModelEvaluationConfig>& config) {
  if (!first) out += ',';
  json::append_string(out, name);
  out += ':';
  json::write(out, config);
}

}  // namespace tamric::media_common
