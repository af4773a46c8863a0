// What the Python nodes of a v1 media insights room read besides their data:
// the configuration file "lm_dcr_config.json", the archive of the media
// package "pv_media_dcr" and the node scripts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media_common/model_evaluation.h"
#include "media_insights/v0/builder.h"

namespace tamric::media_insights::v1 {

// The package's view of the room: the lookalike evaluation settings and the
// five flags its functions branch on. Written compactly, members in this
// order, "modelEvaluation" null when the room has none.
struct MediaInsightsDcrConfig {
  std::optional<media_common::ModelEvaluationConfig> model_evaluation;
  bool enable_debug_mode = false;
  bool enable_retargeting = false;
  bool enable_insights = false;
  bool enable_lookalike = false;
  bool hide_absolute_values_from_insights = false;
  bool operator==(const MediaInsightsDcrConfig&) const = default;

  static MediaInsightsDcrConfig of(const std::optional<media_common::ModelEvaluationConfig>& model_evaluation,
                                   const std::vector<std::string>& features);
  std::string to_json() const;
};

// The gzip tar archive of the v1 package, the same bytes in every v1 room.
std::string_view media_package_archive();

// The script of every Python node: v0's files, but "overlap_basic" and
// "compute_insights", which pass the configuration's hiding flag on.
std::span<const v0::NodeScript> node_scripts();

}  // namespace tamric::media_insights::v1
