// AB media requests: the driver request of every kind, and the faults that
// stop a request before its identity is looked at.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "ab_media/data_room/request.h"
#include "proto/gcg_request.h"
#include "proto/gcg_response.h"
#include "support/gcg_bytes.h"

namespace tamric::ab_media {
namespace {

enum class Case { Retrieve, Published, Publish, Unpublish, Execute };

struct Row {
  std::string tag;
  Case driver;
  std::string target;                // leaf or node id
  std::vector<std::string> files;    // parameter file names, in map order
};

const std::string kDataset = R"({"dataRoomIdHex":"01","datasetHashHex":"02","encryptionKeyHex":"03","scopeIdHex":"04"})";
const std::string kCompute = R"({"dataRoomIdHex":"01","scopeIdHex":"04"})";
const std::string kAudience = R"({"dataRoomIdHex":"01","scopeIdHex":"04","generateAudience":{"target_ref":"g","audiences":[]}})";
const std::string kLal =
    R"({"dataRoomIdHex":"01","scopeIdHex":"04","generateAudience":{"target_ref":"g","audiences":[]},)"
    R"("lalAudience":{"target_ref":"l","audiences":[]}})";
const std::string kId = R"({"dataRoomIdHex":"01"})";

const std::vector<std::string> kNone;
const std::vector<std::string> kGenerate = {"generate_audience.json"};
const std::vector<std::string> kBoth = {"generate_audience.json", "lal_audience.json"};

std::string body_of(const Row& row) {
  switch (row.driver) {
    case Case::Retrieve:
    case Case::Published:
    case Case::Unpublish: return kId;
    case Case::Publish: return kDataset;
    case Case::Execute: return row.files.empty() ? kCompute : row.files.size() == 1 ? kAudience : kLal;
  }
  return "";
}

TEST(AbMediaRequestCompiler, EveryKind) {
  const Row rows[] = {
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
  for (const auto& row : rows) {
    const std::string text = "{\"" + row.tag + "\":" + body_of(row) + "}";
    auto request = AbMediaRequest::from_json(text);
    ASSERT_TRUE(request.has_value()) << text << ": " << request.error().display();
    auto driver = data_room::compile_ab_media_request(*request);
    ASSERT_TRUE(driver.has_value()) << text;
    switch (row.driver) {
      case Case::Retrieve: EXPECT_TRUE(std::holds_alternative<proto::RetrieveDataRoomRequest>(*driver)) << text; break;
      case Case::Published:
        EXPECT_TRUE(std::holds_alternative<proto::RetrievePublishedDatasetsRequest>(*driver)) << text;
        break;
      case Case::Publish: {
        const auto* publish = std::get_if<proto::PublishDatasetRequest>(&*driver);
        ASSERT_NE(publish, nullptr) << text;
        EXPECT_EQ(publish->leaf_id, row.target);
        break;
      }
      case Case::Unpublish: {
        const auto* unpublish = std::get_if<proto::UnpublishDatasetRequest>(&*driver);
        ASSERT_NE(unpublish, nullptr) << text;
        EXPECT_EQ(unpublish->leaf_id, row.target);
        break;
      }
      case Case::Execute: {
        const auto* execute = std::get_if<proto::ExecuteComputeRequest>(&*driver);
        ASSERT_NE(execute, nullptr) << text;
        EXPECT_EQ(execute->compute_node_ids, std::vector<std::string>{row.target}) << text;
        std::vector<std::string> files;
        for (const auto& [name, content] : execute->parameters) files.push_back(name);
        EXPECT_EQ(files, row.files) << text;
        break;
      }
    }
  }
}

TEST(AbMediaRequestCompiler, AudienceFilesCarryTheirPayloads) {
  auto request = AbMediaRequest::from_json("{\"runCreateAudienceUserListLal\":" + kLal + "}");
  ASSERT_TRUE(request.has_value());
  auto driver = data_room::compile_ab_media_request(*request);
  ASSERT_TRUE(driver.has_value());
  const auto& execute = std::get<proto::ExecuteComputeRequest>(*driver);
  EXPECT_EQ(execute.parameters, (std::map<std::string, std::string>{
                                    {"generate_audience.json", R"({"target_ref":"g","audiences":[]})"},
                                    {"lal_audience.json", R"({"target_ref":"l","audiences":[]})"}}));
}

TEST(AbMediaRequestCompiler, Failures) {
  const std::string empty_auth("\x00", 1);
  auto compiled = [&](const std::string& text, std::string_view auth) {
    auto r = data_room::compile_ab_media_request_serialized(text, auth);
    return r.has_value() ? std::string("OK") : r.error().message;
  };
  struct Case {
    std::string text;
    std::string auth;
    std::string expected_start;
  };
  const Case cases[] = {
      {R"({"computeInsights":{"dataRoomIdHex":"01","scopeIdHex":"04"}})", empty_auth, "OK"},
      // An empty room id is accepted.
      {R"({"retrieveDataRoom":{"dataRoomIdHex":""}})", empty_auth, "OK"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"abc"}})", empty_auth, "Odd number of digits"},
      {R"({"computeInsights":{"dataRoomIdHex":"x1","scopeIdHex":"y"}})", empty_auth,
       "Invalid character 'x' at position 0"},
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}} x)", empty_auth, "trailing characters"},
      {R"({"computeInsights":{"dataRoomIdHex":"01"}})", empty_auth, "missing field `scopeIdHex`"},
      {R"({"getLookalikeAudienceStatistics":{"dataRoomIdHex":"01","scopeIdHex":"04"}})", empty_auth,
       "missing field `generateAudience`"},
      {R"({"computeInsights":["01"]})", empty_auth,
       "invalid length 1, expected struct variant AbMediaRequest::ComputeInsights with 2 elements"},
      {R"({"nope":{}})", empty_auth, "unknown variant `nope`, expected one of `publishDataRoom`"},
      // A bad request reports its own fault before the identity is read.
      {R"({"retrieveDataRoom":{"dataRoomIdHex":"zz"}})", "\x05", "Invalid character 'z' at position 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compiled(c.text, c.auth).rfind(c.expected_start, 0), 0u)
        << c.text << " -> " << compiled(c.text, c.auth);
  }
  EXPECT_NE(compiled(R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}})", "\x05"), "OK");
}

TEST(AbMediaResponseReader, UnexpectedResponseNamesTheFamily) {
  // An unpublish answer to a publish request.
  auto r = data_room::decompile_ab_media_response_serialized(
      "{\"publishAudiencesJson\":" + kDataset + "}",
      test_support::response_bytes(test_support::answer<proto::GcgResponse::UnpublishDataset>(proto::EmptyResponse{})));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "Unexpected GcgResponse, cannot decompile as AbMediaResponse");
}

}  // namespace
}  // namespace tamric::ab_media
