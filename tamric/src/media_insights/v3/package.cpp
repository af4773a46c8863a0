/*
 * Provides what v3 nodes read besides data: a configuration that depends on the room, and an
 * archive and script table that do not. The configuration record is derived from the feature list
 * and the model evaluation settings, then written as JSON through the schema declared here. The v4
 * compiler reuses that record and its JSON form but brings its own archive and scripts.
 */
#include "media_insights/v3/package.h"

#include "feature/flags.h"
#include "json/json.h"
#include "support/archive.h"

namespace tamric::media_insights::v3 {

// Only this file reads or writes the record.
constexpr auto json_schema(json::Tag<MediaInsightsDcrConfig>) {
  using C = MediaInsightsDcrConfig;
  // These strings are the keys the node scripts see. Renaming a C++ member leaves the JSON as it
  // is, while changing a string or the order changes the file.
  return json::record("MediaInsightsDcrConfig",
      json::optional_member("modelEvaluation", &C::model_evaluation),
      json::member("enableDebugMode", &C::enable_debug_mode),
      json::member("enableRetargeting", &C::enable_retargeting),
      json::member("enableInsights", &C::enable_insights),
      json::member("enableLookalike", &C::enable_lookalike),
      json::member("hideAbsoluteValuesFromInsights", &C::hide_absolute_values_from_insights),
      json::member("enableExclusionTargeting", &C::enable_exclusion_targeting));
}

MediaInsightsDcrConfig MediaInsightsDcrConfig::of(
    const std::optional<media_common::ModelEvaluationConfig>& model_evaluation,
    const std::vector<std::string>& features) {
  // Filled by position with six bools in a row, so the order must match the struct; a swap would
  // compile and write wrong flags. Features enabling only insights and lookalike give false,
  // false, true, true, false, false after the model evaluation.
  return {model_evaluation,
          feature::has_enable_debug_mode(features),
          feature::has_enable_retargeting(features),
          feature::has_enable_insights(features),
          feature::has_enable_lookalike(features),
          feature::has_feature(features, feature::kHideAbsoluteValuesFromInsights),
          feature::has_enable_exclusion_targeting(features)};
}

std::string MediaInsightsDcrConfig::to_json() const { return json::to_string(*this); }

// The key is a data lab's because both kinds of room carry the same package.
std::string_view media_package_archive() { return support::archive("data_lab_v3"); }

// Lists the nodes of every feature, whether or not a given room has them. The names must equal the
// strings the graph uses for its nodes, so a Python node added to the graph needs an entry here
// and in v4's table. Compared with v2's table, "score_users_for_model_evaluation" is new and all
// nineteen paths lie in the v3 directory.
std::span<const v0::NodeScript> node_scripts() {
  static constexpr v0::NodeScript kScripts[] = {
      {"ingest_demographics", "media_insights/v3/ingest_demographics.py"},
      {"ingest_segments", "media_insights/v3/ingest_segments.py"},
      {"ingest_embeddings", "media_insights/v3/ingest_embeddings.py"},
      {"ingest_audiences", "media_insights/v3/ingest_audiences.py"},
      {"ingest_matching", "media_insights/v3/ingest_matching.py"},
      {"compute_relevant_users", "media_insights/v3/compute_relevant_users.py"},
      {"overlap_basic", "media_insights/v3/overlap_basic.py"},
      {"compute_overlap_statistics", "media_insights/v3/compute_overlap_statistics.py"},
      {"prepare_training_data", "media_insights/v3/prepare_training_data.py"},
      {"score_users", "media_insights/v3/score_users.py"},
      {"score_users_for_model_evaluation", "media_insights/v3/score_users_for_model_evaluation.py"},
      {"persist_lookalike_audience_users", "media_insights/v3/persist_lookalike_audience_users.py"},
      {"compute_insights", "media_insights/v3/compute_insights.py"},
      {"get_audiences_for_advertiser", "media_insights/v3/get_audiences_for_advertiser.py"},
      {"get_audiences_for_publisher", "media_insights/v3/get_audiences_for_publisher.py"},
      {"compute_available_audiences", "media_insights/v3/compute_available_audiences.py"},
      {"get_audience_user_list", "media_insights/v3/get_audience_user_list.py"},
      {"get_audience_user_list_for_advertiser", "media_insights/v3/get_audience_user_list_for_advertiser.py"},
      {"retrieve_model_quality_report", "media_insights/v3/retrieve_model_quality_report.py"},
  };
  // The span refers to the static array above and stays valid for the whole program.
  return kScripts;
}

}  // namespace tamric::media_insights::v3
