/*
 * Supplies two fixed inputs for the Python nodes of a v2 room: the media archive, fetched by its
 * key, and a table that pairs node names with script paths. Neither function takes an argument, so
 * the answers cannot depend on a room's features. The table draws on three directories: fourteen
 * scripts come from v0, "overlap_basic" and "compute_insights" from v1, and the two user-list
 * scripts from v2.
 */
#include "media_insights/v2/package.h"

#include "support/archive.h"

namespace tamric::media_insights::v2 {

std::string_view media_package_archive() { return support::archive("media_insights_v2"); }

std::span<const v0::NodeScript> node_scripts() {
  // Static storage matters here: the function returns a span into this array, which would dangle
  // if the array were an ordinary local.
  static constexpr v0::NodeScript kScripts[] = {
      {"ingest_demographics", "media_insights/v0/ingest_demographics.py"},
      {"ingest_segments", "media_insights/v0/ingest_segments.py"},
      {"ingest_embeddings", "media_insights/v0/ingest_embeddings.py"},
      {"ingest_audiences", "media_insights/v0/ingest_audiences.py"},
      {"ingest_matching", "media_insights/v0/ingest_matching.py"},
      {"compute_relevant_users", "media_insights/v0/compute_relevant_users.py"},
      {"overlap_basic", "media_insights/v1/overlap_basic.py"},
      {"compute_overlap_statistics", "media_insights/v0/compute_overlap_statistics.py"},
      {"prepare_training_data", "media_insights/v0/prepare_training_data.py"},
      {"score_users", "media_insights/v0/score_users.py"},
      {"persist_lookalike_audience_users", "media_insights/v0/persist_lookalike_audience_users.py"},
      {"compute_insights", "media_insights/v1/compute_insights.py"},
      {"get_audiences_for_advertiser", "media_insights/v0/get_audiences_for_advertiser.py"},
      {"get_audiences_for_publisher", "media_insights/v0/get_audiences_for_publisher.py"},
      {"compute_available_audiences", "media_insights/v0/compute_available_audiences.py"},
      {"get_audience_user_list", "media_insights/v2/get_audience_user_list.py"},
      {"get_audience_user_list_for_advertiser", "media_insights/v2/get_audience_user_list_for_advertiser.py"},
      {"retrieve_model_quality_report", "media_insights/v0/retrieve_model_quality_report.py"},
  };
  return kScripts;
}

}  // namespace tamric::media_insights::v2
