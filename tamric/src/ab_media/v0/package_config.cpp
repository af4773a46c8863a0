/*
 * Reduces a feature list and an optional model evaluation configuration to a flat set of switches,
 * then writes them as one JSON object. The features are consulted only while the configuration is
 * being built; serialization reads just the stored fields.
 */
#include "ab_media/v0/package_config.h"

#include <string_view>

namespace tamric::ab_media::v0 {

AbMediaPackageConfig AbMediaPackageConfig::of(
    const feature::FeatureList& features, const std::optional<media_common::ModelEvaluationConfig>& model_evaluation) {
  AbMediaPackageConfig config;
  config.model_evaluation = model_evaluation;
  config.enable_debug_mode = feature::has_enable_debug_mode(features);
  config.enable_remarketing = feature::has_enable_remarketing(features);
  config.enable_insights = feature::has_enable_insights(features);
  config.enable_lookalike_audiences = feature::has_enable_lookalike_audiences(features);
  config.enable_hide_absolute_audience_sizes =
      feature::has_feature(features, feature::kEnableHideAbsoluteAudienceSizes);
  config.enable_rule_based_audiences = feature::has_enable_rule_based_audiences(features);
  return config;
}

// Appends to the string without clearing it, so the object can be embedded in a larger document.
void AbMediaPackageConfig::to_json(std::string& out) const {
  out += '{';
  media_common::ModelEvaluationConfig::write_json_field(out, true, "modelEvaluation", model_evaluation);
  // Each flag brings its own leading comma, so it must follow another field. A true enableInsights
  // appends ,"enableInsights":true. Names are written without escaping and must need none.
  auto flag = [&](std::string_view name, bool value) {
    out += ",\"";
    out += name;
    out += "\":";
    out += value ? "true" : "false";
  };
  flag("enableDebugMode", enable_debug_mode);
  flag("enableRemarketing", enable_remarketing);
  flag("enableInsights", enable_insights);
  flag("enableLookalikeAudiences", enable_lookalike_audiences);
  flag("enableHideAbsoluteAudienceSizes", enable_hide_absolute_audience_sizes);
  flag("enableRuleBasedAudiences", enable_rule_based_audiences);
  out += '}';
}

}  // namespace tamric::ab_media::v0
