/*
 * Checks the JSON that the data science connector types read and write, and the messages they give
 * when they refuse an input. The tests hand check_cases a table of rows for one type: an input,
 * then "=" where the same text comes back, another JSON text where it is normalised, or a message
 * after "!". A caret stands in the refused inputs only, at the point where reading gives up. The
 * small configurations and the export type come first, then the connector nodes that contain them,
 * so a fault in a part shows up before the tables that embed it.
 */
#include <gtest/gtest.h>

#include <string>

#include "data_science/connectors.h"
#include "json_cases.h"

namespace tamric::data_science {
namespace data_science_connectors_test {
namespace {

using testing::check_cases;
using testing::JsonCase;

// The members stand in the order in which they are written out, with objectKey first. Rows compare
// whole texts, so another order here would fail the rows that expect this constant.
const std::string kAws = R"({"objectKey":"K","bucket":"B","region":"R"})";
// An objectKey that was left out is written as an explicit null, so an input with only bucket and
// region is expected to give this text.
const std::string kAwsNoKey = R"({"objectKey":null,"bucket":"B","region":"R"})";

TEST(AwsConfig, ReadsAndWrites) {
  // An array is read by position, so ["K","B","R"] gives object key K, bucket B and region R. The
  // object form may omit objectKey but the array form may not: ["B","R"] is refused with length 2
  // instead of being read as bucket and region. An empty string stays an empty string and does not
  // become null. "Bucket" does not match "bucket", so the row that has it ends with bucket
  // missing.
  check_cases<AwsConfig>({
      {R"({"bucket": "B", "region": "R"})", kAwsNoKey},
      {kAwsNoKey, "="},
      {kAws, "="},
      {R"(["K","B","R"])", kAws},
      {R"([null,"B","R"])", kAwsNoKey},
      {R"({"bucket":"","region":"","objectKey":""})", R"({"objectKey":"","bucket":"","region":""})"},
      {R"(["B","R"]^)", "!invalid length 2, expected struct AwsConfig with 3 elements"},
      {R"(["K","B","R","^x"])", "!trailing characters"},
      {R"({"objectKey":null,"objectKey"^:"K"})", "!duplicate field `objectKey`"},
      {R"({"bucket":"B"}^)", "!missing field `region`"},
      {R"({}^)", "!missing field `bucket`"},
      {R"({"Bucket":"B","region":"R"}^)", "!missing field `bucket`"},
      {R"({"bucket":"B","region":null^})", "!invalid type: null, expected a string"},
      {R"("B"^)", "!invalid type: string \"B\", expected struct AwsConfig"},
  });
}

TEST(ExportType, ReadsItsThreeForms) {
  // raw and zipAllFiles carry an empty array and zipSingleFile carries a string, so a bare name
  // such as "raw" is refused for each of them. Most refused rows leave out "name" and still report
  // the export type, because a member's value is read before missing members are looked for. The
  // caret stands before the bracket of an unexpected map or sequence, but after an unexpected
  // scalar such as null or 5.
  check_cases<ExportNodeDependency>({
      {R"({"name":"n","exportType":{"raw": []}})", R"({"name":"n","exportType":{"raw":[]}})"},
      {R"({"name":"n","exportType":{"raw": [ ]}})", R"({"name":"n","exportType":{"raw":[]}})"},
      {R"({"name":"n","exportType":{"zipAllFiles":[]}})", "="},
      {R"({"name":"n","exportType":{"zipSingleFile":"f.csv"}})", "="},
      {R"(["n",{"raw":[]}])", R"({"name":"n","exportType":{"raw":[]}})"},
      {R"({"exportType":{"raw":null^}})", "!invalid type: null, expected tuple variant ExportType::Raw"},
      {R"({"exportType":{"raw":^{}}})", "!invalid type: map, expected tuple variant ExportType::Raw"},
      {R"({"exportType":{"zipAllFiles":null^}})", "!invalid type: null, expected tuple variant ExportType::ZipAllFiles"},
      {R"({"exportType":{"raw":[1^]}})", "!trailing characters"},
      {R"({"exportType":{"raw":[,]^}})", "!trailing comma"},
      {R"({"exportType":"raw"^})", "!invalid type: unit variant, expected tuple variant"},
      {R"({"exportType":"zipAllFiles"^})", "!invalid type: unit variant, expected tuple variant"},
      {R"({"exportType":"zipSingleFile"^})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"exportType":{"zipSingleFile":null^}})", "!invalid type: null, expected a string"},
      {R"({"exportType":{"zipSingleFile":5^}})", "!invalid type: integer `5`, expected a string"},
      {R"({"exportType":{"zipSingleFile":^[]}})", "!invalid type: sequence, expected a string"},
      {R"({"exportType":{"zip"^:[]}})", "!unknown variant `zip`, expected one of `raw`, `zipSingleFile`, `zipAllFiles`"},
      {R"({"exportType":"Raw"^})", "!unknown variant `Raw`, expected one of `raw`, `zipSingleFile`, `zipAllFiles`"},
      {R"({"exportType":7^})", "!expected value"},
      {R"({"name":"n"}^)", "!missing field `exportType`"},
      {R"(["n"]^)", "!invalid length 1, expected struct ExportNodeDependency with 2 elements"},
  });
}

const std::string kImportV6 =
    R"({"kind":{"aws":{"objectKey":null,"bucket":"B","region":"R"}},"credentialsDependency":"C","specificationId":"S"})";
// The two literals join into one text, split after the comma that follows specificationId.
const std::string kExportV6 =
    R"({"kind":{"aws":{"objectKey":"K","bucket":"B","region":"R"}},"credentialsDependency":"C","specificationId":"S",)"
    R"("dependency":{"name":"n","exportType":{"raw":[]}}})";

// The V6 nodes know aws as their only kind, so gcs and azure, which the V9 nodes accept, are
// unknown variants here.
TEST(ConnectorsV6, ReadAndWrite) {
  // The unknown member "description" is dropped on reading, which is why the first row expects
  // kImportV6 without it. A kind holds exactly one variant: {} is refused, and so is a second
  // member, even one that repeats "aws". The variant name is checked before its content, so "gcs"
  // fails whatever follows it.
  check_cases<ImportConnectorNode>({
      {R"({"kind":{"aws":{"bucket":"B","region":"R"}},"credentialsDependency":"C","specificationId":"S","description":{"a":[]}})",
       kImportV6},
      {kImportV6, "="},
      {R"([{"aws":[null,"B","R"]},"C","S"])", kImportV6},
      {R"({"kind":"aws"^})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"kind":{"gcs"^:{"bucket":"B"}}})", "!unknown variant `gcs`, expected `aws`"},
      {R"({"kind":{"azure"^:[]}})", "!unknown variant `azure`, expected `aws`"},
      {R"({"kind":{"Aws"^:{}}})", "!unknown variant `Aws`, expected `aws`"},
      {R"({"kind":{"aws":{"bucket":"B","region":"R"},^"aws":{}}})", "!expected value"},
      {R"({"kind":{}^})", "!expected value"},
      {R"({"kind":{1^:2}})", "!invalid type: integer `1`, expected variant identifier"},
      {R"({"kind":[^]})", "!expected value"},
      {R"({"kind":{"aws":{"bucket":"B","region":"R"}},"credentialsDependency":^{"user":"C"}})",
       "!invalid type: map, expected a string"},
      {R"({"specificationId":"S"}^)", "!missing field `kind`"},
      {R"([{"aws":[null,"B","R"]},"C"]^)", "!invalid length 2, expected struct ImportConnectorNode with 3 elements"},
  });
  // The export node adds the dependency as its fourth element, so an array of three that would do
  // for an import node is refused with length 3. With several members absent the first in
  // declaration order is named: the row without kind and dependency reports kind.
  check_cases<ExportConnectorNode>({
      {kExportV6, "="},
      {R"([{"aws":["K","B","R"]},"C","S",["n",{"raw":[]}]])", kExportV6},
      {R"({"kind":{"aws":["K","B","R"]},"credentialsDependency":"C","specificationId":"S"}^)",
       "!missing field `dependency`"},
      {R"({"credentialsDependency":"C","specificationId":"S"}^)", "!missing field `kind`"},
      {R"({"credentialsDependency":^{"user":"K"}})", "!invalid type: map, expected a string"},
      {R"([{"aws":["K","B","R"]},"C","S"]^)", "!invalid length 3, expected struct ExportConnectorNode with 4 elements"},
      {R"(null^)", "!invalid type: null, expected struct ExportConnectorNode"},
  });
}

TEST(ConnectorsV9, ImportReadsAndWrites) {
  // Unlike the aws configuration, gcs has no region, so its array form has two elements:
  // [null,"B"].
  const std::string gcs =
      R"({"kind":{"gcs":{"objectKey":null,"bucket":"B"}},"credentialsDependency":"C","specificationId":"S"})";
  const std::string snowflake =
      R"({"kind":{"snowflake":{"warehouseName":"w","databaseName":"d","schemaName":"s","tableName":"t","stageName":"st"}},)"
      R"("credentialsDependency":"C","specificationId":"S"})";
  // azure has no settings and is written with an empty array, as raw is in the export type.
  const std::string azure = R"({"kind":{"azure":[]},"credentialsDependency":"C","specificationId":"S"})";
  // Array and object forms may be mixed at each level, as in an array node around an object
  // configuration. The output uses objects throughout, whichever form was read, apart from the
  // empty array of azure.
  check_cases<ImportConnectorNodeV9>({
      {R"({"kind": {"gcs": {"bucket": "B"}}, "credentialsDependency": "C", "specificationId": "S"})", gcs},
      {gcs, "="},
      {R"({"kind":{"gcs":[null,"B"]},"credentialsDependency":"C","specificationId":"S"})", gcs},
      {R"({"kind":{"gcs":["K","B"]},"credentialsDependency":"C","specificationId":"S"})",
       R"({"kind":{"gcs":{"objectKey":"K","bucket":"B"}},"credentialsDependency":"C","specificationId":"S"})"},
      {snowflake, "="},
      {R"([{"snowflake":["w","d","s","t","st"]},"C","S"])", snowflake},
      {azure, "="},
      {R"({"kind":{"azure":[ ]},"credentialsDependency":"C","specificationId":"S"})", azure},
      {R"([{"aws":{"bucket":"B","region":"R"}},"C","S"])",
       R"({"kind":{"aws":{"objectKey":null,"bucket":"B","region":"R"}},"credentialsDependency":"C","specificationId":"S"})"},
  });
}

TEST(ConnectorsV9, ImportRefuses) {
  // Errors inside a configuration come out with that configuration's own type name, such as
  // GcsConfig, and not the node's. Here credentialsDependency is a plain string, so {"user":"C"},
  // which the V9 export node accepts, is refused.
  check_cases<ImportConnectorNodeV9>({
      {R"({"kind":{"gcs":{"objectKey":null,"objectKey"^:"K"}}})", "!duplicate field `objectKey`"},
      {R"({"kind":{"gcs":["B"]^}})", "!invalid length 1, expected struct GcsConfig with 2 elements"},
      {R"({"kind":{"gcs":{}^}})", "!missing field `bucket`"},
      {R"({"kind":{"gcs":"B"^}})", "!invalid type: string \"B\", expected struct GcsConfig"},
      {R"({"kind":"azure"^})", "!invalid type: unit variant, expected tuple variant"},
      {R"({"kind":"gcs"^})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"kind":{"azure":null^}})", "!invalid type: null, expected tuple variant ImportConnectorKind::Azure"},
      {R"({"kind":{"azure":^{}}})", "!invalid type: map, expected tuple variant ImportConnectorKind::Azure"},
      {R"({"kind":{"azure":[1^]}})", "!trailing characters"},
      {R"({"kind":{"s3"^:{}}})", "!unknown variant `s3`, expected one of `aws`, `azure`, `gcs`, `snowflake`"},
      {R"({"kind":{"aws":{"bucket":"B","region":"R"},^"gcs":{"bucket":"B"}}})", "!expected value"},
      {R"({"kind":{"snowflake":{}^}})", "!missing field `warehouseName`"},
      {R"({"kind":{"snowflake":["w","d","s","t"]^}})",
       "!invalid length 4, expected struct SnowflakeConfig with 5 elements"},
      {R"({"kind":{"azure":[]},"credentialsDependency":^{"user":"C"}})", "!invalid type: map, expected a string"},
      {R"({"kind":{"azure":[]}}^)", "!missing field `credentialsDependency`"},
      {R"([{"azure":[]},"C"]^)", "!invalid length 2, expected struct ImportConnectorNodeV9 with 3 elements"},
      {R"([{"azure":[]},"C","S","^x"])", "!trailing characters"},
      {R"("x"^)", "!invalid type: string \"x\", expected struct ImportConnectorNodeV9"},
  });
}

// Both arguments are inserted as raw JSON, so a string must bring its own quotes: "vavirudDsp" is
// passed with them, while {"user":"C"} is passed as an object.
std::string export_v9(const std::string& kind, const std::string& credentials) {
  return R"({"kind":)" + kind + R"(,"credentialsDependency":)" + credentials +
         R"(,"specificationId":"S","dependency":{"name":"n","exportType":{"zipSingleFile":"f"}}})";
}

TEST(ConnectorsV9, ExportReadsAndWrites) {
  const std::string gcs = R"({"gcs":{"objectKey":"K","bucket":"B"}})";
  // vavirudDsp carries no data, so it is read both as a bare string and as an object holding null,
  // and is written as the bare string. user carries a string, which may be empty, and keeps its
  // object form.
  check_cases<ExportConnectorNodeV9>({
      {export_v9(gcs, R"("vavirudDsp")"), "="},
      {export_v9(gcs, R"({"vavirudDsp":null})"), export_v9(gcs, R"("vavirudDsp")")},
      {export_v9(gcs, R"({ "vavirudDsp" : null })"), export_v9(gcs, R"("vavirudDsp")")},
      {export_v9(R"({"azure":[]})", R"({"user":"C"})"), "="},
      {export_v9(R"({"aws":{"objectKey":null,"bucket":"B","region":"R"}})", R"({"user":""})"), "="},
  });
}

TEST(ConnectorsV9, ExportRefuses) {
  // The export kinds leave out snowflake, which the V9 import node accepts, so the name is refused
  // before its content is read. The two credential forms are not interchangeable: user needs a
  // string, so its bare name fails, while vavirudDsp takes nothing but null as its content. A
  // misspelt bare value such as dsp is reported as an unknown variant.
  check_cases<ExportConnectorNodeV9>({
      {R"({"kind":{"snowflake"^:{}}})", "!unknown variant `snowflake`, expected one of `aws`, `azure`, `gcs`"},
      {R"({"kind":{"azure":null^}})", "!invalid type: null, expected tuple variant ExportConnectorKind::Azure"},
      {R"({"credentialsDependency":"user"^})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"credentialsDependency":{"user":null^}})", "!invalid type: null, expected a string"},
      {R"({"credentialsDependency":{"vavirudDsp":"C"^}})", "!invalid type: string \"C\", expected unit"},
      {R"({"credentialsDependency":{"vavirudDsp":^[]}})", "!invalid type: sequence, expected unit"},
      {R"({"credentialsDependency":"dsp"^})", "!unknown variant `dsp`, expected `user` or `vavirudDsp`"},
      {R"({"credentialsDependency":n^ull})", "!expected value"},
      {R"({"kind":{"azure":[]},"credentialsDependency":"vavirudDsp","specificationId":"S"}^)",
       "!missing field `dependency`"},
      {R"({}^)", "!missing field `kind`"},
      {R"([{"azure":[]},"vavirudDsp","S"]^)", "!invalid length 3, expected struct ExportConnectorNodeV9 with 4 elements"},
  });
}

}  // namespace
}  // namespace data_science_connectors_test
}  // namespace tamric::data_science
