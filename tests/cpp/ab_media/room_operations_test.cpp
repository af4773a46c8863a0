// The operations on AB media rooms: compile routing, features,
// requirements and the upgrade to compute v7.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ab_media/data_room/operations.h"
#include "media_insights/fixtures.h"

namespace tamric::ab_media {
namespace ab_media_room_operations_test {
namespace {

using media_insights::test::compute_payload;
using media_insights::test::kConsumes;
using media_insights::test::kWrittenV2;
using media_insights::test::room;
using media_insights::test::versioned;

// A result that succeeds turns into the text "(no error)", so comparing it with an expected
// message fails with a readable line and never reads an error that is not there.
std::string error_of(const auto& result) { return result.has_value() ? "(no error)" : result.error().message; }

TEST(AbMediaOperations, CompileRoutesEveryVersionAndRefusesUnknownOnes) {
  // A null compute is still a readable document, because the reader keeps it as an unknown
  // payload. The refusal here therefore comes from the compile step and not from parsing the JSON.
  EXPECT_EQ(error_of(data_room::compile_ab_media_dcr_serialized(room("null"))),
            "Unknown media insights computation definition");
  const std::string valid = compute_payload({{"pythonEnclaveSpecification", media_insights::test::kDriver}});
  // Every version has its compiler.
  std::vector<std::string> rooms;
  for (std::size_t i = 0; i < kComputeVersionCount; ++i) {
    const std::string tag = "v" + std::to_string(i);
    auto compiled = data_room::compile_ab_media_dcr_serialized(room(versioned(tag, valid)));
    ASSERT_TRUE(compiled.has_value()) << tag << ": " << error_of(compiled);
    // The fatal assertion above leaves the test at the first version that does not compile, so an
    // index in this list equals the version number, and rooms[6] and rooms[7] below are v6 and v7.
    rooms.push_back(*compiled);
  }
  EXPECT_NE(rooms[6], rooms[7]);
  // v0 and v1 compile into one and the same room.
  const auto v0 = data_room::compile_ab_media_dcr_serialized(room(versioned("v0", valid)));
  const auto v1 = data_room::compile_ab_media_dcr_serialized(room(versioned("v1", valid)));
  ASSERT_TRUE(v0.has_value()) << error_of(v0);
  ASSERT_TRUE(v1.has_value()) << error_of(v1);
  EXPECT_EQ(*v0, *v1);
  // Nothing may follow the room in the text. The null room is 207 characters long, so the stray
  // character sits at column 208.
  EXPECT_EQ(error_of(data_room::compile_ab_media_dcr_serialized(room("null") + "x")),
            "trailing characters at line 1 column 208");
}

TEST(AbMediaOperations, FeaturesAndRequirementsIgnoreTheCompute) {
  const std::string features = R"(["B","A","B"])";
  for (const std::string& compute : {std::string("null"), versioned("v3", compute_payload())}) {
    auto listed = data_room::get_ab_media_dcr_features_serialized(room(compute, features));
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, (std::vector<std::string>{"B", "A", "B"}));
    EXPECT_EQ(data_room::get_ab_media_data_room_requirements_serialized(room(compute)).value(), kConsumes);
  }
  EXPECT_TRUE(data_room::get_ab_media_dcr_features_serialized(room("null", "[]")).value().empty());
  // A room without a formula writes "required" as null.
  EXPECT_EQ(data_room::get_ab_media_data_room_requirements_serialized(
                room("null", "[]", R"({"required":null,"optional":[]})"))
                .value(),
            R"({"optional":[],"required":null})");
  EXPECT_EQ(error_of(data_room::get_ab_media_dcr_features_serialized("{}")),
            "expected value at line 1 column 2");
  // The requirements do not use the compute, yet the whole document is read first, so a compute
  // that fits no variant fails here too. With "{}" the room is 205 characters long, and taking off
  // the two closing braces gives column 203.
  EXPECT_EQ(error_of(data_room::get_ab_media_data_room_requirements_serialized(room("{}"))),
            "data did not match any variant of untagged enum AbMediaComputeOrUnknown at line 1 column 203");
}

TEST(AbMediaOperations, UpgradeMovesEveryPayloadToV7Unchanged) {
  const std::string consumes_without_formula = R"({"optional":[],"required":null})";
  const std::string payload = compute_payload({{"dataPartnerEmails", "[]"},
                                               {"hashMatchingIdWith", R"("SHA256_HEX")"},
                                               {"rateLimitPublishDataNumPerWindow", "0"}});
  // The expected text is made by reading the payload as v0 and writing it back, because the input
  // need not be in written form already. One text serves for every version, since the upgrade
  // moves the record and leaves its members alone.
  const std::string written = json::to_string(json::from_value<AbMediaComputeV0>(*json::parse_value(payload)).value());
  for (std::size_t i = 0; i < kComputeVersionCount; ++i) {
    for (const std::string& consumes : {kConsumes, consumes_without_formula}) {
      const std::string features = R"(["ENABLE_INSIGHTS","X","ENABLE_INSIGHTS"])";
      auto read = AbMediaDcr::from_json(room(versioned("v" + std::to_string(i), payload), features, consumes));
      ASSERT_TRUE(read.has_value());
      auto upgraded = data_room::upgrade_ab_media_dcr_to_latest(*read);
      ASSERT_TRUE(upgraded.has_value());
      EXPECT_EQ(upgraded->to_json(), room(versioned("v7", written), features, consumes)) << i;
      // Upgrading again changes nothing.
      EXPECT_EQ(data_room::upgrade_ab_media_dcr_to_latest(*upgraded).value(), *upgraded);
    }
  }
  // An unknown compute has no record to move, so the upgrade returns an error where a known
  // payload gives a room.
  EXPECT_EQ(error_of(data_room::upgrade_ab_media_dcr_to_latest(AbMediaDcr::from_json(room("null")).value())),
            "Cannot convert an unknown compute payload to a next version");
}

}  // namespace
}  // namespace ab_media_room_operations_test
}  // namespace tamric::ab_media
