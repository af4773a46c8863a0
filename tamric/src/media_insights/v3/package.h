// What the Python nodes of a v3 media insights room read besides their data:
// the configuration file, the archive of the media package and the node
// scripts, which work on SQLite files.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media_common/model_evaluation.h"
#include "media_insights/v0/builder.h"

namespace tamric::media_insights::v3 {

// v1's view of the room with the exclusion targeting flag last. Written
// compactly, members in this order, "modelEvaluation" null when the room has
// none.
struct MediaInsightsDcrConfig {
  std::optional<media_common::ModelEvaluationConfig> model_evaluation;
  bool enable_debug_mode = false;
  bool enable_retargeting = false;
  bool enable_insights = false;
  bool enable_lookalike = false;
  bool hide_absolute_values_from_insights = false;
  bool enable_exclusion_targeting = false;
  bool operator==(const MediaInsightsDcrConfig&) const = default;

  static MediaInsightsDcrConfig of(const std::optional<media_common::ModelEvaluationConfig>& model_evaluation,
                                   const std::vector<std::string>& features);
  std::string to_json() const;
};

// The gzip tar archive of the v3 package: the one the data labs of v3 and v4
// carry, the same bytes in every v3 room.
std::string_view media_package_archive();

// The script of every Python node of a v3 room.
std::span<const v0::NodeScript> node_scripts();

}  // namespace tamric::media_insights::v3
