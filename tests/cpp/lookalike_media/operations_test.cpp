// The operations on lookalike rooms: features, consumed data sets, the
// requirements, and compile routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feature/matching_id.h"
#include "lookalike_media/compiler/operations.h"
#include "lookalike_media/compiler/requirements.h"
#include "lookalike_media/fixtures.h"

namespace tamric::lookalike_media {
namespace lookalike_media_operations_test {
namespace {

using namespace test;
using compiler::ConsumedDatasets;

LookalikeMediaDcr read(const std::string& text) {
  auto room = LookalikeMediaDcr::from_json(text);
  // An ASSERT macro returns without a value and so cannot stand in a function that returns a room.
  // The streamed error text is evaluated only when the check fails.
  EXPECT_TRUE(room.has_value()) << room.error().display();
  return std::move(room).value();
}

// The answer expected for flat rooms, whatever their matching members say. It is compared as text,
// so the order of names and the lack of spaces count.
const std::string kLegacyDatasets =
    R"({"optional":["DEMOGRAPHICS_DATA","EMBEDDINGS_DATA"],"required":["MATCHING_DATA","SEGMENTS_DATA"]})";

TEST(LookalikeMediaOperations, FeaturesOfFlatFormatsAreFixedAndOfV3AsStored) {
  for (const std::string version : {"v0", "v1", "v2"}) {
    // The other flags of room_members() are already false, so these three changes leave every
    // "enable" flag off. The single feature must still be reported, which shows that it does not
    // depend on the flags.
    const std::string all_off = room_record({{"enableDownloadByAdvertiser", "false"}, {"enableOverlapInsights", "false"},
                                             {"enableAuditLogRetrieval", "false"}});
    auto features = compiler::get_lookalike_media_data_room_features_serialized(versioned(version, all_off));
    ASSERT_TRUE(features.has_value());
    EXPECT_EQ(*features, std::vector<std::string>{"GENERATE_INSIGHTS_COMPUTATION"});
  }
  // The repeated F1 and the unknown X come back in stored order: nothing is sorted, merged or
  // filtered.
  EXPECT_EQ(compiler::get_features(read(v3_room("null"))), (std::vector<std::string>{"F1", "F1", "X"}));
  // An empty list stays empty; the fixed feature of the flat formats is not put in its place.
  EXPECT_TRUE(compiler::get_features(read(v3_room("null", "[]"))).empty());
}

TEST(LookalikeMediaOperations, ConsumedDatasetsAreTheDatasetFlags) {
  // Only entries whose details have the type DATASET may come through. MULTIPLE_MATCHING_ID is
  // SUPPORTED, MATCHING_DATA_USER_ID_FORMAT is a PROPERTY and U has null details, so all three
  // drop out, while the second MATCHING_DATA stays in its place at the end.
  const std::string created = v3_room(
      "null", "[]",
      R"({"optional":[{"name":"DEMOGRAPHICS_DATA","details":{"type":"DATASET"}},)"
      R"({"name":"EMBEDDINGS_DATA","details":{"type":"DATASET"}},{"name":"MULTIPLE_MATCHING_ID","details":{"type":"SUPPORTED"}}],)"
      R"("required":[{"name":"MATCHING_DATA","details":{"type":"DATASET"}},{"name":"SEGMENTS_DATA","details":{"type":"DATASET"}},)"
      R"({"name":"MATCHING_DATA_USER_ID_FORMAT","details":{"type":"PROPERTY","value":"EMAIL"}},)"
      R"({"name":"U","details":null},{"name":"MATCHING_DATA","details":{"type":"DATASET"}}]})");
  struct Row {
    std::string room;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {versioned("v0", room_record()), kLegacyDatasets},
      {versioned("v2", room_record({{"hashMatchingIdWith", R"("SHA256_HEX")"}})), kLegacyDatasets},
      // Unknown and non-dataset values are left out, repeats kept.
      {created, R"({"optional":["DEMOGRAPHICS_DATA","EMBEDDINGS_DATA"],"required":["MATCHING_DATA","SEGMENTS_DATA","MATCHING_DATA"]})"},
      {v3_room("null", "[]", R"({"optional":[],"required":[]})"), R"({"optional":[],"required":[]})"},
  };
  for (const auto& row : rows) {
    auto datasets = compiler::get_lookalike_media_data_room_consumed_datasets_serialized(row.room);
    ASSERT_TRUE(datasets.has_value()) << datasets.error().message;
    EXPECT_EQ(*datasets, row.expected) << row.room;
  }
  // Text that is no room fails with the JSON reader's own message, position included.
  auto bad = compiler::get_lookalike_media_data_room_consumed_datasets_serialized("{");
  EXPECT_EQ(bad.error().message, "EOF while parsing a value at line 1 column 1");
}

TEST(LookalikeMediaOperations, RequirementsOfEveryFormat) {
  // The base room has no hashMatchingIdWith, which is why the expected value below is built with
  // std::nullopt. The phone format differs from the fixture's EMAIL, so a fixed or default format
  // would show up as a mismatch.
  auto legacy = compiler::lookalike_media_dcr_requirements(
      read(versioned("v1", room_record({{"matchingIdFormat", R"("PHONE_NUMBER_E164")"}}))));
  ASSERT_TRUE(legacy.has_value());
  // The expectation comes from the shared function and is not spelled out, so this checks which
  // arguments are passed on, not what the requirements contain.
  EXPECT_EQ(*legacy, feature::legacy_lookalike_requirements(validation_config::FormatType::PhoneNumberE164,
                                                            std::nullopt)
                         .value());
  // A v3 room carries its own requirements: the result must equal the stored consumes, with
  // nothing derived from the matching format.
  const LookalikeMediaDcr v3 = read(v3_room("null"));
  EXPECT_EQ(compiler::lookalike_media_dcr_requirements(v3).value(),
            std::get<LookalikeMediaDcrWrapper>(v3.value).consumes);
}

// Every row ends in an error, and its message tells how far the room got: refused by the reader,
// by the version routing or by a compiler's check of the users.
TEST(LookalikeMediaOperations, CompileRoutesByFormatAndComputeVersion) {
  struct Row {
    std::string room;
    std::string message;
  };
  // The v1 rows empty the advertiser list and the v3 row empties the publisher list, so the main
  // user of that side is no longer listed. A null compute can be read but has no version to route
  // by, hence its own message. The last row never becomes a room.
  const std::vector<Row> rows = {
      // Formats v0 to v2 reach their compilers (lookalike_media/v0_compile_test.cpp).
      {versioned("v1", room_record({{"pythonEnclaveSpecification", kDriver}, {"advertiserEmails", "[]"}})),
       "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"},
      {v3_room("null"), "Encountered an unknown compute version that is not known to this version of the compiler"},
      // Every compute version reaches its compiler (lookalike_media/v3_compute_compile_test.cpp).
      {v3_room(versioned("v1", compute_payload({{"pythonEnclaveSpecification", kDriver}, {"advertiserEmails", "[]"}}))),
       "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"},
      {v3_room(versioned("v3", compute_payload({{"pythonEnclaveSpecification", kDriver}, {"publisherEmails", "[]"}}))),
       "User pub@x is set as the main publisher, however is not listed in the publisher list []"},
      {"[", "expected value at line 1 column 1"},
  };
  for (const auto& row : rows) {
    auto compiled = compiler::compile_lookalike_media_data_room_serialized(row.room);
    // Has to be fatal, because the next line reads the error, which exists only when compiling
    // failed.
    ASSERT_FALSE(compiled.has_value()) << row.room;
    EXPECT_EQ(compiled.error().message, row.message) << row.room;
  }
}

}  // namespace
}  // namespace lookalike_media_operations_test
}  // namespace tamric::lookalike_media
