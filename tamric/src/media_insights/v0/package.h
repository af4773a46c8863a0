// What the Python nodes of a v0 media insights room read besides their data:
// the configuration file "lm_dcr_config.json" and the archive of the media
// package "pv_media_dcr".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media_common/model_evaluation.h"
#include "media_insights/v0/builder.h"
#include "media_insights/v0/compute.h"

namespace tamric::media_insights::v0 {

// The package's view of the room: the lookalike evaluation settings and the
// four flags its functions branch on. Written compactly, members in this
// order, "modelEvaluation" null when the room has none.
struct MediaInsightsPackageConfigV0 {
  std::optional<media_common::ModelEvaluationConfig> model_evaluation;
  bool enable_debug_mode = false;
  bool enable_retargeting = false;
  bool enable_insights = false;
  bool enable_lookalike = false;
  bool operator==(const MediaInsightsPackageConfigV0&) const = default;

  static MediaInsightsPackageConfigV0 of(const MediaInsightsComputeV0& compute,
                                         const std::vector<std::string>& features);
  std::string to_json() const;
};

// The gzip tar archive of the package (top directory "pv_media_dcr/"), the
// same bytes in every v0 room.
std::string_view media_package_archive();

// The script of every Python node: the template "media_insights/v0/" + the
// node's name + ".py". Later versions list most of these files too.
std::span<const NodeScript> node_scripts();

}  // namespace tamric::media_insights::v0
