/*
 * Takes nodes written as version 6 JSON, reads them into NodeV6, passes them through upgrade_node
 * and compares the JSON of the result with the expected version 9 text. A table pairs the two
 * texts, and small lambdas fill placeholders so that both sides of a pair can share one template.
 * A second test checks that upgrade_nodes keeps the order of a list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_science/v8/data_room/upgrade_node.h"
#include "json/json.h"

namespace tamric::data_science {
namespace data_science_upgrade_node_test {
namespace {

struct Row {
  std::string v6, v9;  // "=" : the same text
};

TEST(UpgradeNode, V6NodesTakeTheirV9Form) {
  const std::string scripting =
      R"({"id":"s","name":"S","kind":{"computation":{"kind":{"scripting":{"staticContentSpecificationId":"sc",)"
      R"("scriptingSpecificationId":"py","scriptingLanguage":LANG,"output":"/output","mainScript":)"
      R"({"name":"main.py","content":"print 1"},"additionalScripts":[{"name":"b.py","content":""}],)"
      R"("dependencies":["l"],"enableLogsOnError":true,"enableLogsOnSuccess":false,)"
      R"("minimumContainerMemorySize":1024,"extraChunkCacheSizeToAvailableMemoryRatio":0.5}}}}})";
  // The text is taken by value, so the template stays whole for the next row. It must contain
  // LANG: with no match, find gives npos and replace throws.
  auto with = [](std::string text, const std::string& language) {
    return text.replace(text.find("LANG"), 4, language);
  };
  const std::string aws = R"({"aws":{"objectKey":"k","bucket":"b","region":"r"}})";
  const std::string import_node =
      R"({"id":"i","name":"I","kind":{"computation":{"kind":{"importConnector":{"kind":)" + aws +
      R"(,"credentialsDependency":"cred","specificationId":"s"}}}}})";
  const std::string export_node = R"({"id":"x","name":"X","kind":{"computation":{"kind":{"exportConnector":{"kind":)" +
                                  aws + R"(,"credentialsDependency":CRED,"specificationId":"s",)"
                                        R"("dependency":{"name":"n","exportType":{"raw":[]}}}}}}})";
  auto cred = [](std::string text, const std::string& value) { return text.replace(text.find("CRED"), 4, value); };
  // Two of the rows change. The language "python" becomes an object with a null
  // customVirtualEnvironmentId, while "r" stays a string; the export credential "cred" becomes
  // {"user":"cred"}, while the same member of an import node stays as it was.
  for (const Row& row : std::vector<Row>{
           {with(scripting, R"("python")"), with(scripting, R"({"python":{"customVirtualEnvironmentId":null}})")},
           {with(scripting, R"("r")"), "="},
           {import_node, "="},
           {cred(export_node, R"("cred")"), cred(export_node, R"({"user":"cred"})")},
           {R"({"id":"n","name":"N","kind":{"computation":{"kind":{"sql":{"specificationId":"s","statement":"SELECT 1",)"
            R"("privacyFilter":{"minimumRowsCount":5},"dependencies":[{"tableName":"t","nodeId":"l"}]}}}}})",
            "="},
           {R"({"id":"l","name":"L","kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}}}})", "="},
           {R"({"id":"d","name":"D","kind":{"computation":{"kind":{"datasetSink":{"input":{"dependency":"n",)"
            R"("datasetName":"ds","inputDataType":{"zip":{"files":["a.csv"]}}},"encryptionKeyDependency":)"
            R"({"dependency":"k","isKeyHexEncoded":true},"specificationId":"s","datasetImportId":null}}}}})",
            "="},
       }) {
    SCOPED_TRACE(row.v6);
    auto v6 = json::from_str<NodeV6>(row.v6);
    ASSERT_TRUE(v6.has_value()) << v6.error().display();
    // The version 6 round trip has to hold first, or a difference in the version 9 text could not
    // be put down to the upgrade.
    ASSERT_EQ(json::to_string(*v6), row.v6);
    auto v9 = v8::data_room::upgrade_node(*v6);
    EXPECT_EQ(json::to_string(v9), row.v9 == "=" ? row.v6 : row.v9);
  }
}

TEST(UpgradeNode, ListsKeepTheirOrder) {
  std::vector<NodeV6> nodes(3);
  nodes[0].id = "a";
  nodes[1].id = "b";
  nodes[2].id = "c";
  auto up = v8::data_room::upgrade_nodes(nodes);
  ASSERT_EQ(up.size(), 3u);
  // Joining the ids checks order and content in one comparison.
  EXPECT_EQ(up[0].id + up[1].id + up[2].id, "abc");
}

}  // namespace
}  // namespace data_science_upgrade_node_test
}  // namespace tamric::data_science
