// Sample AB media requests of every kind, shared by the request and the
// answer tests.
#pragma once

#include <string>
#include <vector>

#include "media_insights/fixtures.h"

namespace tamric::ab_media::test {

using media_insights::test::compute_payload;
using media_insights::test::room;
using media_insights::test::versioned;

// Groups the requests by the body they take. body_of gives Retrieve, Published and Unpublish the
// room id alone and Publish the dataset fields, while Execute also depends on the row's files.
enum class Case { Retrieve, Published, Publish, Unpublish, Execute };

// One request kind with what it should lead to. Only the tag, the driver and the number of files
// shape the sample text; the target does not appear in it.
struct Row {
  std::string tag;
  Case driver;
  std::string target;                // leaf or node id
  std::vector<std::string> files;    // parameter file names, in map order
};

// The four ids have distinct values, 01 to 04, so a mix-up between two fields shows in a
// comparison.
inline const std::string kDataset = R"({"dataRoomIdHex":"01","datasetHashHex":"02","encryptionKeyHex":"03","scopeIdHex":"04"})";
inline const std::string kCompute = R"({"dataRoomIdHex":"01","scopeIdHex":"04"})";
inline const std::string kAudience = R"({"dataRoomIdHex":"01","scopeIdHex":"04","generateAudience":{"target_ref":"g","audiences":[]}})";
// Extends the audience body by a second member. The target_ref values "g" and "l" differ, so the
// two parameter files can be told apart.
inline const std::string kLal =
    R"({"dataRoomIdHex":"01","scopeIdHex":"04","generateAudience":{"target_ref":"g","audiences":[]},)"
    R"("lalAudience":{"target_ref":"l","audiences":[]}})";
inline const std::string kId = R"({"dataRoomIdHex":"01"})";

// The file lists stand before kinds(), which copies them into its rows.
inline const std::vector<std::string> kNone;
inline const std::vector<std::string> kGenerate = {"generate_audience.json"};
inline const std::vector<std::string> kBoth = {"generate_audience.json", "lal_audience.json"};

inline std::string body_of(const Row& row) {
  switch (row.driver) {
    case Case::Retrieve:
    case Case::Published:
    case Case::Unpublish: return kId;
    case Case::Publish: return kDataset;
    // The number of files picks the body: none gives the plain compute body, one adds
    // generateAudience, and two add lalAudience as well. A row with three files would also get the
    // last body, so a new combination needs its own branch here.
    case Case::Execute: return row.files.empty() ? kCompute : row.files.size() == 1 ? kAudience : kLal;
  }
  // Not reached for the five enumerators, as each of them returns inside the switch.
  return "";
}

// Every kind but "publishDataRoom", which needs a room.
inline const std::vector<Row>& kinds() {
  // Built once, on the first call, so the returned reference stays valid for later callers. The
  // targets are written out because they do not always follow from the tag: pythonEnvReport runs
  // pv_media_dcr_python_env_report, and getLookalikeAudienceStatistics has a target ending in
  // "_id". Retrieve and Published rows address the room as a whole and leave the target empty.
  static const std::vector<Row> rows = {
      {"retrieveDataRoom", Case::Retrieve, "", kNone},
      {"publishAudiencesDataset", Case::Publish, "audiences", kNone},
      {"unpublishAudiencesDataset", Case::Unpublish, "audiences", kNone},
      {"publishMatchingDataset", Case::Publish, "matching", kNone},
      {"unpublishMatchingDataset", Case::Unpublish, "matching", kNone},
      {"publishDemographicsDataset", Case::Publish, "demographics", kNone},
      {"unpublishDemographicsDataset", Case::Unpublish, "demographics", kNone},
      {"publishSegmentsDataset", Case::Publish, "segments", kNone},
      {"unpublishSegmentsDataset", Case::Unpublish, "segments", kNone},
      {"publishEmbeddingsDataset", Case::Publish, "embeddings", kNone},
      {"unpublishEmbeddingsDataset", Case::Unpublish, "embeddings", kNone},
      {"publishAudiencesJson", Case::Publish, "audiences.json", kNone},
      {"unpublishAudiencesJson", Case::Unpublish, "audiences.json", kNone},
      {"retrievePublishedDatasets", Case::Published, "", kNone},
      {"computeInsights", Case::Execute, "compute_insights", kNone},
      {"getMatchingValidationReport", Case::Execute, "matching_validation_report", kNone},
      {"getSegmentsValidationReport", Case::Execute, "segments_validation_report", kNone},
      {"getDemographicsValidationReport", Case::Execute, "demographics_validation_report", kNone},
      {"getAudiencesValidationReport", Case::Execute, "audiences_validation_report", kNone},
      {"getLookalikeAudienceStatistics", Case::Execute, "get_lookalike_audience_statistics_id", kGenerate},
      {"computeOverlapStatistics", Case::Execute, "compute_overlap_statistics", kNone},
      {"getAudienceUserListForPublisher", Case::Execute, "get_audience_user_list_for_publisher", kGenerate},
      {"getAudienceUserListForAdvertiser", Case::Execute, "get_audience_user_list_for_advertiser", kGenerate},
      {"getAudienceUserListForPublisherLal", Case::Execute, "get_audience_user_list_for_publisher_lal", kBoth},
      {"getAudienceUserListForAdvertiserLal", Case::Execute, "get_audience_user_list_for_advertiser_lal", kBoth},
      {"getAudiencesForPublisher", Case::Execute, "get_audiences_for_publisher", kNone},
      {"getAudiencesForAdvertiser", Case::Execute, "get_audiences_for_advertiser", kNone},
      {"ingestAudiencesReport", Case::Execute, "ingest_audiences_report", kNone},
      {"retrieveModelQualityReport", Case::Execute, "retrieve_model_quality_report", kNone},
      {"runCreateAudienceUserList", Case::Execute, "run_create_audience_user_list", kGenerate},
      {"runCreateAudienceUserListLal", Case::Execute, "run_create_audience_user_list_lal", kBoth},
      {"estimateAudienceSizeForAdvertiser", Case::Execute, "estimate_audience_size_for_advertiser", kGenerate},
      {"estimateAudienceSizeForPublisher", Case::Execute, "estimate_audience_size_for_publisher", kGenerate},
      {"estimateAudienceSizeForAdvertiserLal", Case::Execute, "estimate_audience_size_for_advertiser_lal", kBoth},
      {"estimateAudienceSizeForPublisherLal", Case::Execute, "estimate_audience_size_for_publisher_lal", kBoth},
      {"getDataAttributes", Case::Execute, "get_data_attributes", kNone},
      {"pythonEnvReport", Case::Execute, "pv_media_dcr_python_env_report", kNone},
  };
  return rows;
}

// Wraps the body in an object with the tag as its only key, so computeInsights becomes
// {"computeInsights":{"dataRoomIdHex":"01","scopeIdHex":"04"}}. The tag is not escaped and must be
// plain text.
inline std::string sample_of(const Row& row) { return "{\"" + row.tag + "\":" + body_of(row) + "}"; }

// An AB media room that compiles.
inline std::string compiling_room(const std::string& extra = "") {
  // Overrides the Python specification of the fixture with the driver's one.
  const std::string payload = compute_payload({{"pythonEnclaveSpecification", media_insights::test::kDriver}});
  std::string text = room(versioned("v0", payload));
  // Inserts the extra text before the last two characters, inside the closing brackets. To keep
  // the JSON valid, extra has to bring its own leading comma when it adds a member. The default
  // empty string leaves the room as it is.
  text.insert(text.size() - 2, extra);
  return text;
}

}  // namespace tamric::ab_media::test
