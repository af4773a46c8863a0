/*
 * Builds the configuration text of a v0 room from its compute payload and feature list, and hands
 * out two constants of the format: the embedded package archive and the table that gives each
 * Python node its script template. The configuration goes one way, from payload and features into
 * the record and from the record into JSON. The archive and the table depend on no room.
 */
#include "media_insights/v0/package.h"

#include "feature/flags.h"
#include "json/json.h"
#include "support/archive.h"

namespace tamric::media_insights::v0 {

// Only this file reads or writes the record.
constexpr auto json_schema(json::Tag<MediaInsightsPackageConfigV0>) {
  using C = MediaInsightsPackageConfigV0;
  // The order here is the order of the written text, so moving a line changes the configuration
  // file of the rooms compiled from then on.
  return json::record("MediaInsightsPackageConfigV0",
      json::optional_member("modelEvaluation", &C::model_evaluation),
      json::member("enableDebugMode", &C::enable_debug_mode),
      json::member("enableRetargeting", &C::enable_retargeting),
      json::member("enableInsights", &C::enable_insights),
      json::member("enableLookalike", &C::enable_lookalike));
}

// Only the evaluation settings come from the payload; the four switches are read from the feature
// list, so the two arguments must belong to the same room.
MediaInsightsPackageConfigV0 MediaInsightsPackageConfigV0::of(const MediaInsightsComputeV0& compute,
                                                              const std::vector<std::string>& features) {
  // Filled by position: the last four members are all bool, so a swapped pair would still compile.
  // The order is debug, retargeting, insights, lookalike, as in the struct.
  return {compute.model_evaluation, feature::has_enable_debug_mode(features),
          feature::has_enable_retargeting(features), feature::has_enable_insights(features),
          feature::has_enable_lookalike(features)};
}

std::string MediaInsightsPackageConfigV0::to_json() const { return json::to_string(*this); }

std::string_view media_package_archive() { return support::archive("media_insights_v0"); }

std::span<const NodeScript> node_scripts() {
  // Static storage keeps the returned span valid after the call.
  static constexpr NodeScript kScripts[] = {
      {"ingest_demographics", "media_insights/v0/ingest_demographics.py"},
      {"ingest_segments", "media_insights/v0/ingest_segments.py"},
      {"ingest_embeddings", "media_insights/v0/ingest_embeddings.py"},
      {"ingest_audiences", "media_insights/v0/ingest_audiences.py"},
      {"ingest_matching", "media_insights/v0/ingest_matching.py"},
      {"compute_relevant_users", "media_insights/v0/compute_relevant_users.py"},
      {"overlap_basic", "media_insights/v0/overlap_basic.py"},
      {"compute_overlap_statistics", "media_insights/v0/compute_overlap_statistics.py"},
      {"prepare_training_data", "media_insights/v0/prepare_training_data.py"},
      {"score_users", "media_insights/v0/score_users.py"},
      {"persist_lookalike_audience_users", "media_insights/v0/persist_lookalike_audience_users.py"},
      {"compute_insights", "media_insights/v0/compute_insights.py"},
      {"get_audiences_for_advertiser", "media_insights/v0/get_audiences_for_advertiser.py"},
      {"get_audiences_for_publisher", "media_insights/v0/get_audiences_for_publisher.py"},
      {"compute_available_audiences", "media_insights/v0/compute_available_audiences.py"},
      {"get_audience_user_list", "media_insights/v0/get_audience_user_list.py"},
      {"retrieve_model_quality_report", "media_insights/v0/retrieve_model_quality_report.py"},
  };
  return kScripts;
}

}  // namespace tamric::media_insights::v0
