// The package configuration file and the script prologue of v0/v1 rooms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ab_media/v0/package_config.h"
#include "ab_media/v0/package_script.h"
#include "ab_media/v2/media_package.h"
#include "ab_media/v7/media_package.h"
#include "support/archive.h"
#include "templates/embedded.h"

namespace tamric::ab_media::v0 {
namespace ab_media_package_files_test {
namespace {

// Renders the configuration as text, so the tests compare spelling and member order byte by byte.
// Leaving out the evaluation gives a null member, not a missing one.
std::string config_text(const feature::FeatureList& features,
                        const std::optional<media_common::ModelEvaluationConfig>& evaluation = std::nullopt) {
  std::string out;
  AbMediaPackageConfig::of(features, evaluation).to_json(out);
  return out;
}

TEST(AbMediaPackageConfig, File) {
  using media_common::ModelEvaluationType;
  // Switches that are off are still written, as false, and the member order is fixed.
  const std::string all_false =
      R"({"modelEvaluation":null,"enableDebugMode":false,"enableRemarketing":false,"enableInsights":false,)"
      R"("enableLookalikeAudiences":false,"enableHideAbsoluteAudienceSizes":false,"enableRuleBasedAudiences":false})";
  EXPECT_EQ(config_text({}), all_false);
  // The two flags are listed in the reverse of their order in the file, and the output order does
  // not follow them.
  EXPECT_EQ(config_text({"ENABLE_INSIGHTS", "ENABLE_REMARKETING"}),
            R"({"modelEvaluation":null,"enableDebugMode":false,"enableRemarketing":true,"enableInsights":true,)"
            R"("enableLookalikeAudiences":false,"enableHideAbsoluteAudienceSizes":false,"enableRuleBasedAudiences":false})");
  // The unknown "X" is ignored and the second ENABLE_DEBUG_MODE changes nothing, since a flag is
  // either present or not.
  EXPECT_EQ(config_text({"X", "ENABLE_DEBUG_MODE", "ENABLE_REMARKETING", "ENABLE_INSIGHTS", "ENABLE_LOOKALIKE_AUDIENCES",
                         "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES", "ENABLE_RULE_BASED_AUDIENCES", "ENABLE_DEBUG_MODE"}),
            R"({"modelEvaluation":null,"enableDebugMode":true,"enableRemarketing":true,"enableInsights":true,)"
            R"("enableLookalikeAudiences":true,"enableHideAbsoluteAudienceSizes":true,"enableRuleBasedAudiences":true})");
  // Only exact names count; the evaluation flag plays no part.
  EXPECT_EQ(config_text({"enable_debug_mode", "ENABLE_DEBUG_MODE ", "ENABLE_DEBUG",
                         "ENABLE_MODEL_PERFORMANCE_EVALUATION"}),
            all_false);
  // The first list is written as preScopeMerge, the second as postScopeMerge. Jaccard stands twice
  // in the second list and stays twice in the output, in the given order.
  const media_common::ModelEvaluationConfig evaluation{
      {ModelEvaluationType::RocCurve},
      {ModelEvaluationType::Jaccard, ModelEvaluationType::DistanceToEmbedding, ModelEvaluationType::Jaccard}};
  // Cuts the text from the comma after the evaluation value, so the checks below spell out only
  // the part that takes the place of null.
  const std::string rest = all_false.substr(all_false.find(",\"enableDebugMode\""));
  EXPECT_EQ(config_text({}, evaluation),
            R"({"modelEvaluation":{"preScopeMerge":["ROC_CURVE"],)"
            R"("postScopeMerge":["JACCARD","DISTANCE_TO_EMBEDDING","JACCARD"]})" + rest);
  // An evaluation with two empty lists differs from no evaluation: it is written as an object and
  // not as null.
  EXPECT_EQ(config_text({}, media_common::ModelEvaluationConfig{}),
            R"({"modelEvaluation":{"preScopeMerge":[],"postScopeMerge":[]})" + rest);
}

TEST(AbMediaPackageScript, PrologueOfEachHeader) {
  // The position matters: entry i is compared with the enumerator of value i + 1, so the rows
  // cannot be reordered.
  const std::vector<std::vector<std::string>> headers = {
      {"import tarfile", "import sys", "import pathlib"},
      {"import tarfile", "import sys", "import os", "import pathlib"},
      {"import os", "import tarfile", "import sys", "import pathlib"},
      {"import tarfile", "import sys", "import os", "import pathlib", "import json"},
      {"import json", "import os", "import pathlib", "import sys", "import tarfile",
       "from typing import Any, Dict, List"},
      {"import json", "import os", "import pathlib", "import sys", "import tarfile"},
  };
  for (std::size_t i = 0; i < headers.size(); ++i) {
    std::vector<std::string> lines = headers[i];
    // These lines are common to all six headers. Python needs them in this order: the archive is
    // unpacked and its folder put on sys.path before pv_media_dcr can be imported from there.
    for (const char* line : {"", R"(pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True))",
                             R"(tar = tarfile.open(f"/input/pv_media_dcr.tar.gz"))",
                             R"(tar.extractall(f"/tmp/pv-media-dcr"))", "tar.close()",
                             R"(sys.path.append(f"/tmp/pv-media-dcr"))", "", "import pv_media_dcr as pv"}) {
      lines.emplace_back(line);
    }
    // The sixth header, at i = 5, goes without the error helper.
    if (i != 5) lines.emplace_back("from parvel_util.error import catch_safe_error");
    lines.emplace_back("");
    std::string expected;
    // Each entry ends in a newline, so the final empty entry leaves one blank line between the
    // prologue and the body.
    for (const auto& line : lines) expected += line + "\n";
    const auto header = static_cast<ImportHeader>(i + 1);
    EXPECT_EQ(package_prologue(header), expected) << "header " << i + 1;
    // The body follows the prologue unchanged, with nothing inserted between the two.
    EXPECT_EQ(package_script(header, "ab_media/v0/compute_overlap.py"),
              expected + std::string(templates::get("ab_media/v0/compute_overlap.py")));
  }
}

// v2 and v3 rooms assemble their scripts the same way, from bodies of both
// folders, and carry their own package archive.
TEST(AbMediaPackageScript, V2ScriptsAndArchive) {
  for (const char* body : {"ab_media/v2/compute_overlap.py", "ab_media/v0/compute_overlap_statistics.py"}) {
    EXPECT_EQ(package_script(ImportHeader::V1, body),
              package_prologue(ImportHeader::V1) + std::string(templates::get(body)));
  }
  // The v2 archive must also differ from the v0 one, so swapping the two embedded packages would
  // be noticed here.
  EXPECT_EQ(v2::media_package_archive(), support::archive("ab_media_v2"));
  EXPECT_NE(v2::media_package_archive(), support::archive("ab_media_v0"));
}

// v7 rooms take the same prologue with bodies of their own, and carry the
// package of data labs v11 and v12.
TEST(AbMediaPackageScript, V7ScriptsAndArchive) {
  struct Row {
    ImportHeader header;
    const char* body;
    // Length in bytes of the whole script, prologue included, so a change to either the shared
    // prologue or the body alters it.
    std::size_t size;
  };
  for (const Row& row : {Row{ImportHeader::V1, "ab_media/v7/compute_overlap.py", 738},
                         Row{ImportHeader::V3, "ab_media/v7/ingest_embeddings.py", 1122},
                         Row{ImportHeader::V4, "ab_media/v7/compute_insights.py", 1847}}) {
    EXPECT_EQ(package_script(row.header, row.body).size(), row.size) << row.body;
  }
  // The archive is shared with data labs, so replacing that package changes these rooms too.
  EXPECT_EQ(v7::media_package_archive(), support::archive("data_lab_v11"));
  EXPECT_NE(v7::media_package_archive(), v2::media_package_archive());
}

}  // namespace
}  // namespace ab_media_package_files_test
}  // namespace tamric::ab_media::v0
