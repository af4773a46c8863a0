#include <gtest/gtest.h>

#include <string>

#include "data_science/documents.h"
#include "json_cases.h"

namespace tamric::data_science {
namespace data_science_documents_test {
namespace {

using testing::check_cases;

const std::string kNode = R"({"id":"n","name":"N","kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}}}})";
const std::string kKind = R"({"addComputation":{"node":)" + kNode + R"(,"analysts":["a@x"],"enclaveSpecifications":[]}})";
const std::string kCommit =
    R"({"id":"c1","name":"first","enclaveDataRoomId":"0011","historyPin":"ab","kind":)" + kKind + "}";
const std::string kCommitArray = R"(["c1","first","0011","ab",)" + kKind + "]";

std::string versioned(const std::string& tag, const std::string& payload) {
  return "{\"" + tag + "\":" + payload + "}";
}

TEST(DataScienceCommit, ReadsAndWritesEveryVersion) {
  for (std::size_t i = 0; i < kVersionCount; ++i) {
    const std::string tag(kVersionTags[i]);
    SCOPED_TRACE(tag);
    const std::string name = "DataScienceCommitV" + tag.substr(1);
    check_cases<DataScienceCommit>({
        {versioned(tag, kCommit), "="},
        {versioned(tag, kCommitArray), versioned(tag, kCommit)},
        // Unknown members are skipped and not written back; order is free.
        {"{ \"" + tag + "\" : {\"extra\":[1,{\"x\":null}],\"kind\":" + kKind +
             R"(,"historyPin":"ab","enclaveDataRoomId":"0011","name":"first","id":"c1"} } )",
         versioned(tag, kCommit)},
        {"{\"" + tag + R"(":{"id":"c1","name":"first","enclaveDataRoomId":"0011","kind":)" + kKind + "}^}",
         "!missing field `historyPin`"},
        {"{\"" + tag + R"(":{"historyPin":"a","historyPin"^:"b"}})", "!duplicate field `historyPin`"},
        {"{\"" + tag + R"(":["c1","first","0011"]^})", "!invalid length 3, expected struct " + name + " with 5 elements"},
        {"{\"" + tag + "\":" + kCommitArray.substr(0, kCommitArray.size() - 1) + ",1^]}", "!trailing characters"},
        {"{\"" + tag + "\":" + kCommitArray.substr(0, kCommitArray.size() - 1) + ",]^}", "!trailing comma"},
        {"{\"" + tag + "\":5^}", "!invalid type: integer `5`, expected struct " + name},
    });
    auto read = DataScienceCommit::from_json(versioned(tag, kCommit));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->version_index(), i);
    EXPECT_EQ(read->to_json(), versioned(tag, kCommit));
  }
}

const std::string kAllTags =
    "`v4`, `v5`, `v6`, `v7`, `v8`, `v9`, `v10`, `v11`, `v12`, `v13`, `v14`, `v15`, `v16`";

TEST(DataScienceDocuments, VersionKeys) {
  const std::string room = R"({"static":{"id":"r"}})";
  for (auto check : {+[](const std::vector<testing::JsonCase>& c) { check_cases<DataScienceDataRoom>(c); },
                     +[](const std::vector<testing::JsonCase>& c) { check_cases<DataScienceCommit>(c); }}) {
    check({
        {R"("v16"^)", "!invalid type: unit variant, expected newtype variant"},
        {R"("v3"^)", "!unknown variant `v3`, expected one of " + kAllTags},
        {R"({"V16"^:1})", "!unknown variant `V16`, expected one of " + kAllTags},
        {R"({"v3"^:1})", "!unknown variant `v3`, expected one of " + kAllTags},
        {R"({"v04"^:1})", "!unknown variant `v04`, expected one of " + kAllTags},
        {R"({"v17"^:1})", "!unknown variant `v17`, expected one of " + kAllTags},
        {R"({}^)", "!expected value"},
        {R"([^])", "!expected value"},
        {"5^", "!expected value"},
        {"^", "!EOF while parsing a value"},
        {R"({"v16" 1^})", "!expected `:`"},
    });
  }
  check_cases<DataScienceDataRoom>({
      {R"({"v16":)" + room + ",^\"v15\":" + room + "}", "!expected value"},
      {R"({"v16":)" + room + "^", "!EOF while parsing an object"},
      {R"({"v16":)" + room + "} x^", "!trailing characters"},
  });
}

TEST(DataScienceDataRoom, StaticAndInteractiveShapes) {
  const std::string config = R"({"id":"r","nodes":[]})";
  const std::string interactive = R"({"initialConfiguration":)" + config +
                                  R"(,"commits":[],"enableAutomergeFeature":true})";
  check_cases<DataScienceDataRoom>({
      {versioned("v16", R"({"static":)" + config + "}"), "="},
      {"\t{ \"v16\" :\n { \"static\" : " + config + " } }\r\n", versioned("v16", R"({"static":)" + config + "}")},
      {versioned("v14", R"({"interactive":)" + interactive + "}"), "="},
      {versioned("v15", R"({"interactive":{"enableAutomergeFeature":false,"commits":[)" + kCommit +
                           R"(],"initialConfiguration":{}}})"),
       versioned("v15", R"({"interactive":{"initialConfiguration":{},"commits":[)" + kCommit +
                           R"(],"enableAutomergeFeature":false}})")},
      {versioned("v14", R"({"interactive":[{},[],true]})"),
       versioned("v14", R"({"interactive":{"initialConfiguration":{},"commits":[],"enableAutomergeFeature":true}})")},
      {R"({"v16":{"interactive":{"initialConfiguration":{},"commits":[]}^}})",
       "!missing field `enableAutomergeFeature`"},
      {R"({"v15":{"interactive":[{},[]]^}})",
       "!invalid length 2, expected struct InteractiveDataScienceDataRoomV15 with 3 elements"},
      {R"({"v16":{"dynamic"^:{}}})", "!unknown variant `dynamic`, expected `static` or `interactive`"},
      {R"({"v16":"static"^})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"v16":{"static":{},^"interactive":{}}})", "!expected value"},
      // A commit of an interactive room is read in full whatever the version.
      {R"({"v14":{"interactive":{"initialConfiguration":{},"commits":[{"id":"c"}^]}}})",
       "!missing field `name`"},
  });
}

TEST(DataScienceDocuments, NestingLimitHoldsForEveryVersion) {
  auto nested = [](int depth) {
    // The document and the room object take two levels, the configuration
    // the rest.
    std::string inner = std::string(depth - 2, '[') + std::string(depth - 2, ']');
    return R"({"v16":{"static":)" + inner + "}}";
  };
  EXPECT_TRUE(DataScienceDataRoom::from_json(nested(127)).has_value());
  auto deep = DataScienceDataRoom::from_json(nested(128));
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().message, "recursion limit exceeded");

  auto v15 = DataScienceDataRoom::from_json(R"({"v15":{"interactive":[)" + std::string(125, '[') +
                                            std::string(125, ']') + "]}}");
  ASSERT_FALSE(v15.has_value());
  EXPECT_EQ(v15.error().message, "recursion limit exceeded");
}

}  // namespace
}  // namespace data_science_documents_test
}  // namespace tamric::data_science
