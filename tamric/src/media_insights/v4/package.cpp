/*
 * Supplies the archive and the script table for rooms built on the v4 traits. The table has the
 * same nineteen node names as v3's, since both versions share one graph; fifteen paths point to
 * the v4 directory and four to v3's.
 */
#include "media_insights/v4/package.h"

#include "support/archive.h"

namespace tamric::media_insights::v4 {

// The number in the key counts data lab versions, not versions of this room. v5 rooms do not take
// their archive from here but pass their own to graph_traits.
std::string_view media_package_archive() { return support::archive("data_lab_v5"); }

// Because four paths are shared, an edit to one of those v3 scripts changes v4 and v5 rooms too. A
// v4 variant needs its own file and a new path in this table.
std::span<const v0::NodeScript> node_scripts() {
  // The overlap statistics, the two audience views and the model quality
  // report read no table, so they keep the v3 texts.
  static constexpr v0::NodeScript kScripts[] = {
      {"ingest_demographics", "media_insights/v4/ingest_demographics.py"},
      {"ingest_segments", "media_insights/v4/ingest_segments.py"},
      {"ingest_embeddings", "media_insights/v4/ingest_embeddings.py"},
      {"ingest_audiences", "media_insights/v4/ingest_audiences.py"},
      {"ingest_matching", "media_insights/v4/ingest_matching.py"},
      {"compute_relevant_users", "media_insights/v4/compute_relevant_users.py"},
      {"overlap_basic", "media_insights/v4/overlap_basic.py"},
      {"compute_overlap_statistics", "media_insights/v3/compute_overlap_statistics.py"},
      {"prepare_training_data", "media_insights/v4/prepare_training_data.py"},
      {"score_users", "media_insights/v4/score_users.py"},
      {"score_users_for_model_evaluation", "media_insights/v4/score_users_for_model_evaluation.py"},
      {"persist_lookalike_audience_users", "media_insights/v4/persist_lookalike_audience_users.py"},
      {"compute_insights", "media_insights/v4/compute_insights.py"},
      {"get_audiences_for_advertiser", "media_insights/v3/get_audiences_for_advertiser.py"},
      {"get_audiences_for_publisher", "media_insights/v3/get_audiences_for_publisher.py"},
      {"compute_available_audiences", "media_insights/v4/compute_available_audiences.py"},
      {"get_audience_user_list", "media_insights/v4/get_audience_user_list.py"},
      {"get_audience_user_list_for_advertiser", "media_insights/v4/get_audience_user_list_for_advertiser.py"},
      {"retrieve_model_quality_report", "media_insights/v3/retrieve_model_quality_report.py"},
  };
  // Valid for the whole program, as the array is static.
  return kScripts;
}

}  // namespace tamric::media_insights::v4
