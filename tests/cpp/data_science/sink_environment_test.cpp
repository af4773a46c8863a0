/*
 * Pins the JSON form of the dataset sink and Python environment nodes, both what they accept and
 * the exact words with which they refuse. Small builders produce the payload in the order in which
 * it is written, and tables of cases go to a shared checker. A case pairs an input with the text
 * expected after reading and writing, with "=" when that is the input itself, or with "!" and an
 * error message. In refused inputs a caret marks the place of the error. The last test makes two
 * round trips by hand, because its value changes on the first.
 */
#include <gtest/gtest.h>

#include <string>

#include "data_science/dataset_sink.h"
#include "data_science/environment.h"
#include "json_cases.h"

namespace tamric::data_science {
namespace data_science_sink_environment_test {
namespace {

using testing::check_cases;
using testing::JsonCase;

// Both arguments are pasted in as raw JSON, so a string must bring its own quotation marks, as
// "imp" does below. The members stand in write order, which lets the result serve as input and as
// expected output.
std::string sink(const std::string& input_data_type, const std::string& import_id = "null") {
  return R"({"input":{"dependency":"d","datasetName":"n","inputDataType":)" + input_data_type +
         R"(},"encryptionKeyDependency":{"dependency":"k","isKeyHexEncoded":true},"specificationId":"s","datasetImportId":)" +
         import_id + "}";
}

TEST(DatasetSinkComputationNode, ReadsAndWrites) {
  // A missing datasetImportId reads as null and is written out as null, not dropped. Structs are
  // also read from arrays, with the elements in member order, and the two forms can be mixed at
  // different depths; writing turns them all into objects. The unknown member "x" is skipped.
  check_cases<DatasetSinkComputationNode>({
      {sink(R"({"zip":{"files":["a.csv","b"]}})"), "="},
      {sink(R"({"raw":[]})", R"("imp")"), "="},
      {sink(R"({"raw":[ ]})"), sink(R"({"raw":[]})")},
      {sink(R"({"zip":{"all":[]}})"), "="},
      {sink(R"({"zip":{"files":[]}})"), "="},
      {R"({"input":{"dependency":"d","datasetName":"n","inputDataType":{"raw":[]}},)"
       R"("encryptionKeyDependency":{"dependency":"k","isKeyHexEncoded":true},"specificationId":"s"})",
       sink(R"({"raw":[]})")},
      {R"([["d","n",{"raw":[]}],["k",true],"s",null])", sink(R"({"raw":[]})")},
      {R"([["d","n",{"zip":{"all":[]}}],{"isKeyHexEncoded":true,"dependency":"k","x":{}},"s","imp"])",
       sink(R"({"zip":{"all":[]}})", R"("imp")")},
  });
}

TEST(DatasetSinkComputationNode, Refuses) {
  // A wrong type stops reading at once, before absent members are looked for; those are reported
  // only at the closing brace, the first in member order. An array must have its full length, so
  // three elements fail although datasetImportId may be left out of an object. Variants need their
  // content: "raw" takes an empty array and "zip" a further variant, so the bare names are
  // refused. A variant object holds one key, and a second one gives "expected value".
  check_cases<DatasetSinkComputationNode>({
      {R"({}^)", "!missing field `input`"},
      {R"({"input":["d","n",{"raw":[]}],"specificationId":"s"}^)", "!missing field `encryptionKeyDependency`"},
      {R"({"input":[^{"dependency":"d"}]})", "!invalid type: map, expected a string"},
      {R"([["d","n",{"raw":[]}],["k",true],"s"]^)",
       "!invalid length 3, expected struct DatasetSinkComputationNode with 4 elements"},
      {R"({"datasetImportId":null,"datasetImportId"^:"x"})", "!duplicate field `datasetImportId`"},
      {R"({"encryptionKeyDependency":{"dependency":"k","isKeyHexEncoded":"true"^}})",
       "!invalid type: string \"true\", expected a boolean"},
      {R"({"encryptionKeyDependency":{"dependency":"k"}^})", "!missing field `isKeyHexEncoded`"},
      {R"({"encryptionKeyDependency":["k"]^})",
       "!invalid length 1, expected struct DatasetSinkEncryptionKeyDependency with 2 elements"},
      {R"({"input":["d","n"]^})", "!invalid length 2, expected struct DatasetSinkInput with 3 elements"},
      {R"({"input":{"dependency":null^}})", "!invalid type: null, expected a string"},
      {R"({"input":{"inputDataType":"raw"^}})", "!invalid type: unit variant, expected tuple variant"},
      {R"({"input":{"inputDataType":"zip"^}})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"input":{"inputDataType":"tar"^}})", "!unknown variant `tar`, expected `raw` or `zip`"},
      {R"({"input":{"inputDataType":{"raw":null^}}})", "!invalid type: null, expected tuple variant InputDataType::Raw"},
      {R"({"input":{"inputDataType":{"raw":^{}}}})", "!invalid type: map, expected tuple variant InputDataType::Raw"},
      {R"({"input":{"inputDataType":{"raw":[1^]}}})", "!trailing characters"},
      {R"({"input":{"inputDataType":{"raw":[],^"zip":{}}}})", "!expected value"},
      {R"({"input":{"inputDataType":n^ull}})", "!expected value"},
      {R"({"input":{"inputDataType":{"zip":"all"^}}})", "!invalid type: unit variant, expected tuple variant"},
      {R"({"input":{"inputDataType":{"zip":"files"^}}})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"input":{"inputDataType":{"zip":{"some"^:[]}}}})", "!unknown variant `some`, expected `all` or `files`"},
      {R"({"input":{"inputDataType":{"zip":{"all":null^}}}})",
       "!invalid type: null, expected tuple variant ZipInputDataType::All"},
      {R"({"input":{"inputDataType":{"zip":{"files":[1^]}}}})", "!invalid type: integer `1`, expected a string"},
      {R"({"input":{"inputDataType":{"zip":{"files":[null^]}}}})", "!invalid type: null, expected a string"},
  });
}

std::string environment(const std::string& tail = "") {
  // The tail lands inside the innermost object and must begin with its own comma. In these raw
  // strings \n is a JSON escape of two characters, not a line break.
  return R"({"kind":{"python":{"staticContentSpecificationId":"sc","scriptingSpecificationId":"py",)"
         R"("requirementsTxtContent":"pandas==2.0\nnumpy\n")" +
         tail + "}}}";
}

TEST(EnvironmentComputationNode, ReadsAndWrites) {
  // Unlike datasetImportId in the sink, optional members that are null are left out when written.
  // The memory size covers the whole unsigned 64-bit range, up to 18446744073709551615, and is
  // written before the ratio whatever the input order. A whole ratio gains a decimal, 1 becoming
  // 1.0, and -3 shows that reading sets no lower bound of zero. 0.1 must come back as 0.1, without
  // the extra digits of a single-precision value widened to double.
  check_cases<EnvironmentComputationNode>({
      {environment(), "="},
      {environment(R"(,"minimumContainerMemorySize":null)"), environment()},
      {environment(R"(,"extraChunkCacheSizeToAvailableMemoryRatio":null,"minimumContainerMemorySize":null)"),
       environment()},
      {environment(R"(,"minimumContainerMemorySize":18446744073709551615)"), "="},
      {environment(R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1,"minimumContainerMemorySize":0)"),
       environment(R"(,"minimumContainerMemorySize":0,"extraChunkCacheSizeToAvailableMemoryRatio":1.0)")},
      {environment(R"(,"extraChunkCacheSizeToAvailableMemoryRatio":0.1)"), "="},
      {environment(R"(,"extraChunkCacheSizeToAvailableMemoryRatio":-3)"),
       environment(R"(,"extraChunkCacheSizeToAvailableMemoryRatio":-3.0)")},
      {R"({"kind":{"python":["sc","py","pandas==2.0\nnumpy\n",null,null]}})", environment()},
      {R"([{"python":["sc","py","pandas==2.0\nnumpy\n",null,null]}])", environment()},
      {R"({"other":[1,{"a":2}],"kind":{"python":{"requirementsTxtContent":"pandas==2.0\nnumpy\n",)"
       R"("scriptingSpecificationId":"py","x":1,"staticContentSpecificationId":"sc"}}})",
       environment()},
  });
}

TEST(EnvironmentComputationNode, Refuses) {
  // Member names are case-sensitive: "RequirementsTxtContent" is skipped as unknown, and the real
  // member is then missing. The array form needs all five elements, with null for unset options,
  // so four fail. A negative size is an invalid value, but 1e3 is an invalid type, since a number
  // written with an exponent counts as floating point even when it is whole.
  check_cases<EnvironmentComputationNode>({
      {R"({"kind":"python"^})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"kind":"conda"^})", "!unknown variant `conda`, expected `python`"},
      {R"({"kind":{"conda"^:{}}})", "!unknown variant `conda`, expected `python`"},
      {R"({"kind":{"python":["a","b","c",null,null],^"python":{}}})", "!expected value"},
      {R"({"kind":n^ull})", "!expected value"},
      {R"({}^)", "!missing field `kind`"},
      {R"([]^)", "!invalid length 0, expected struct EnvironmentComputationNode with 1 element"},
      {R"([{"python":["a","b","c",null,null]},1^])", "!trailing characters"},
      {R"({"kind":{"python":["a","b","c",null]^}})",
       "!invalid length 4, expected struct PythonEnvironmentComputationNode with 5 elements"},
      {R"({"kind":{"python":["a","b","c"]^}})",
       "!invalid length 3, expected struct PythonEnvironmentComputationNode with 5 elements"},
      {R"({"kind":{"python":{"staticContentSpecificationId":"a","scriptingSpecificationId":"b","RequirementsTxtContent":"c"}^}})",
       "!missing field `requirementsTxtContent`"},
      {R"({"kind":{"python":{}^}})", "!missing field `staticContentSpecificationId`"},
      {R"({"kind":{"python":{"minimumContainerMemorySize":-1^}}})", "!invalid value: integer `-1`, expected u64"},
      {R"({"kind":{"python":{"minimumContainerMemorySize":1.5^}}})", "!invalid type: floating point `1.5`, expected u64"},
      {R"({"kind":{"python":{"minimumContainerMemorySize":1e3^}}})",
       "!invalid type: floating point `1000.0`, expected u64"},
      {R"({"kind":{"python":{"extraChunkCacheSizeToAvailableMemoryRatio":true^}}})",
       "!invalid type: boolean `true`, expected f32"},
      {R"({"kind":{"python":{"requirementsTxtContent":null^}}})", "!invalid type: null, expected a string"},
  });
}

TEST(EnvironmentComputationNode, RatioBeyondSinglePrecisionBecomesNotSet) {
  // 1e39 is above the single-precision maximum of about 3.4e38, so it cannot be held as a finite
  // ratio.
  auto node = json::from_str<EnvironmentComputationNode>(
      environment(R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1e39)"));
  ASSERT_TRUE(node.has_value()) << node.error().display();
  const std::string written = json::to_string(*node);
  // The ratio still counts as set here, so the member is written, but JSON has no infinity and
  // null takes its place.
  EXPECT_EQ(written, environment(R"(,"extraChunkCacheSizeToAvailableMemoryRatio":null)"));
  auto again = json::from_str<EnvironmentComputationNode>(written);
  ASSERT_TRUE(again.has_value()) << again.error().display();
  // Reading that null leaves the ratio unset, so the second writing drops the member.
  EXPECT_EQ(json::to_string(*again), environment());
}

}  // namespace
}  // namespace data_science_sink_environment_test
}  // namespace tamric::data_science
