// "config.json", the file that tells the media package's scripts which
// features an AB media room has and how its lookalike models are evaluated.
// Every AB media version writes it with this record and writer.
#pragma once

#include <optional>
#include <string>

#include "feature/flags.h"
#include "media_common/model_evaluation.h"

namespace tamric::ab_media::v0 {

struct AbMediaPackageConfig {
  std::optional<media_common::ModelEvaluationConfig> model_evaluation;
  bool enable_debug_mode = false;
  bool enable_remarketing = false;
  bool enable_insights = false;
  bool enable_lookalike_audiences = false;
  bool enable_hide_absolute_audience_sizes = false;
  bool enable_rule_based_audiences = false;
  bool operator==(const AbMediaPackageConfig&) const = default;

  // How v0 and v1 fill it: a copy of the payload's model evaluation (whatever
  // the features say) and one flag test per switch.
  static AbMediaPackageConfig of(const feature::FeatureList& features,
                                 const std::optional<media_common::ModelEvaluationConfig>& model_evaluation);

  // Appends the compact object, all seven members in order, modelEvaluation
  // null when absent. Cannot fail.
  void to_json(std::string& out) const;
};

}  // namespace tamric::ab_media::v0
