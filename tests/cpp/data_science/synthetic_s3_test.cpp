/*
 * Reads JSON into SyntheticDataComputationNode and S3SinkComputationNode and checks what is
 * written back or which error comes out. The string helpers build the text of a node, and the
 * tests hand check_cases a table of pairs: the input, then the expected result. There "=" means
 * that the input comes back unchanged, a leading "!" introduces an error message, and other text
 * is the form written after reading. A ^ in a refused input is a marker and not JSON; it stands
 * where reading stops.
 */
#include <gtest/gtest.h>

#include "data_science/s3_sink.h"
#include "data_science/synthetic_data.h"
#include "json_cases.h"

namespace tamric::data_science {
namespace data_science_synthetic_s3_test {
namespace {

using testing::check_cases;
using testing::JsonCase;

// Spelt just as the writer spells it, so cases built on it can expect "=". It holds the values
// that column() cannot give: a masked column and a format that is not nullable.
const std::string kColumn =
    R"({"index":0,"name":"a","shouldMaskColumn":true,"dataFormat":{"isNullable":false,"dataType":"string"},"maskType":"email"})";

// The arguments go in as raw JSON, so strings must bring their own quotes: null without quotes
// gives a JSON null, and {"iban":null} gives the object form of a mask.
std::string column(const std::string& index, const std::string& name, const std::string& mask,
                   const std::string& type = R"("string")") {
  return R"({"index":)" + index + R"(,"name":)" + name +
         R"(,"shouldMaskColumn":false,"dataFormat":{"isNullable":true,"dataType":)" + type +
         R"(},"maskType":)" + mask + "}";
}

// The epsilon is text and not a number because its spelling is under test: 1 and 1.0 must reach
// the reader as different inputs. An empty columns text gives an empty list.
std::string synthetic(const std::string& columns, const std::string& epsilon) {
  return R"({"staticContentSpecificationId":"sc","synthSpecificationId":"sy","columns":[)" + columns +
         R"(],"dependency":"d","outputOriginalDataStatistics":false,"epsilon":)" + epsilon +
         R"(,"enableLogsOnError":false,"enableLogsOnSuccess":true})";
}

TEST(SyntheticDataComputationNode, ReadsAndWrites) {
  // An epsilon of 1 is written as 1.0, while 0.1 has to come back as 0.1 and not as the longer
  // decimal of its single-precision value. The array form takes its elements in the order the
  // writer uses, so the 1 in sixth place is the epsilon. Enum values are read as a plain string or
  // as an object such as {"float":null}, and are written as the plain string.
  check_cases<SyntheticDataComputationNode>({
      {synthetic(kColumn, "1.0"), "="},
      {synthetic(kColumn, "1"), synthetic(kColumn, "1.0")},
      {synthetic(kColumn, "0.1"), "="},
      {synthetic(kColumn, "-2.5"), "="},
      {synthetic("", "0.5"), "="},
      // All members in another order, with an unknown one.
      {R"({"enableLogsOnSuccess":true,"epsilon":2,"x":[{}],"dependency":"d","columns":[],)"
       R"("enableLogsOnError":false,"synthSpecificationId":"sy","outputOriginalDataStatistics":false,)"
       R"("staticContentSpecificationId":"sc"})",
       synthetic("", "2.0")},
      {R"(["sc","sy",[],"d",false,1,false,true])", synthetic("", "1.0")},
      // Columns: a missing name and a null name read alike and are written as null.
      {synthetic(R"({"index":-1,"shouldMaskColumn":false,"dataFormat":{"isNullable":true,"dataType":"string"},"maskType":"iban"})",
                 "1.0"),
       synthetic(column("-1", "null", R"("iban")"), "1.0")},
      {synthetic(column("-1", "null", R"("iban")"), "1.0"), "="},
      {synthetic(column("2147483647", R"("")", R"({"iban":null})"), "1.0"),
       synthetic(column("2147483647", R"("")", R"("iban")"), "1.0")},
      {synthetic(R"([3,"c",false,[true,"integer"],"genericNumber"])", "1.0"),
       synthetic(column("3", R"("c")", R"("genericNumber")", R"("integer")"), "1.0")},
      {synthetic(column("0", "null", R"("timestamp")", R"({"float":null})"), "1.0"),
       synthetic(column("0", "null", R"("timestamp")", R"("float")"), "1.0")},
  });
}

// A faulty member is reported as soon as it is read, while missing members are looked for at the
// end of the object. That is why {"epsilon":"1"} gives the type error although seven other members
// are missing.
TEST(SyntheticDataComputationNode, Refuses) {
  // The large index cases lie one step outside the 32-bit range: 2147483647 is accepted in the
  // test above, 2147483648 is refused here. A null name still counts as seen, so a second name
  // after it is a duplicate. An enum object holds a single key, so a comma after the first pair
  // ends the read.
  check_cases<SyntheticDataComputationNode>({
      {R"({}^)", "!missing field `staticContentSpecificationId`"},
      {R"(["sc","sy",[],"d",false,1,false]^)",
       "!invalid length 7, expected struct SyntheticDataComputationNode with 8 elements"},
      {R"({"epsilon":1,"epsilon"^:1})", "!duplicate field `epsilon`"},
      {R"({"epsilon":"1"^})", "!invalid type: string \"1\", expected f32"},
      {R"({"epsilon":null^})", "!invalid type: null, expected f32"},
      // An epsilon beyond single precision would be written back as null,
      // which no reader takes: it is refused when read.
      {R"({"epsilon":1e39^})", "!invalid value: floating point `1000000000000000000000000000000000000000.0`, expected a finite f32"},
      {R"({"epsilon":-1e39^})", "!invalid value: floating point `-1000000000000000000000000000000000000000.0`, expected a finite f32"},
      {R"({"columns":[{"index":0,"shouldMaskColumn":false,"dataFormat":{"isNullable":true,"dataType":"string"}}^]})",
       "!missing field `maskType`"},
      {R"({"columns":[{"name":null,"name"^:"a"}]})", "!duplicate field `name`"},
      {R"({"columns":[{"name":5^}]})", "!invalid type: integer `5`, expected a string"},
      {R"({"columns":[{"index":2147483648^}]})", "!invalid value: integer `2147483648`, expected i32"},
      {R"({"columns":[{"index":-2147483649^}]})", "!invalid value: integer `-2147483649`, expected i32"},
      {R"({"columns":[{"index":1.5^}]})", "!invalid type: floating point `1.5`, expected i32"},
      {R"({"columns":[[0,null,true,[true,"string"]]^]})",
       "!invalid length 4, expected struct SyntheticNodeColumn with 5 elements"},
      {R"({"columns":[{"maskType":{"iban":1^}}]})", "!invalid type: integer `1`, expected unit"},
      {R"({"columns":[{"maskType":{"iban":null,^"email":null}}]})", "!expected value"},
      {R"({"columns":[{"maskType":"Email"^}]})",
       "!unknown variant `Email`, expected one of `genericString`, `genericNumber`, `name`, `address`, "
       "`postcode`, `phoneNumber`, `socialSecurityNumber`, `email`, `date`, `timestamp`, `iban`"},
      {R"({"columns":[{"maskType":3^}]})", "!expected value"},
      {R"({"columns":[{"maskType":n^ull}]})", "!expected value"},
      {R"({"columns":[{"dataFormat":{"isNullable":true,"dataType":"Integer"^}}]})",
       "!unknown variant `Integer`, expected one of `integer`, `float`, `string`"},
      {R"({"columns":[{"dataFormat":{"dataType":"integer"}^}]})", "!missing field `isNullable`"},
      {R"({"columns":[{"dataFormat":[true]^}]})", "!invalid length 1, expected struct ColumnDataFormat with 2 elements"},
      {R"({"columns":^{}})", "!invalid type: map, expected a sequence"},
  });
}

// Region "" and provider Aws are the values taken when an input leaves these members out. The text
// is also in written form, so it serves as an expected result and as an input that comes back
// unchanged.
const std::string kS3Defaults =
    R"({"specificationId":"s","endpoint":"e","region":"","credentialsDependencyId":"c","uploadDependencyId":"u","s3Provider":"Aws"})";

std::string s3(const std::string& region, const std::string& provider) {
  return R"({"specificationId":"s","endpoint":"e","region":)" + region +
         R"(,"credentialsDependencyId":"c","uploadDependencyId":"u","s3Provider":)" + provider + "}";
}

TEST(S3SinkComputationNode, ReadsWithDefaultsAndWritesEveryMember) {
  // The member with a capital S is passed over as unknown; had it been matched, the result would
  // name Gcs and not the default Aws.
  check_cases<S3SinkComputationNode>({
      {R"({"specificationId":"s","endpoint":"e","credentialsDependencyId":"c","uploadDependencyId":"u"})", kS3Defaults},
      {kS3Defaults, "="},
      {s3(R"("eu-west-1")", R"("Gcs")"), "="},
      {s3(R"("")", R"({"Gcs":null})"), s3(R"("")", R"("Gcs")")},
      {s3(R"("r")", R"({ "Aws" : null })"), s3(R"("r")", R"("Aws")")},
      // A member spelt with a capital S is not the provider.
      {R"({"specificationId":"s","endpoint":"e","credentialsDependencyId":"c","uploadDependencyId":"u","S3Provider":"Gcs"})",
       kS3Defaults},
      // Array form: a missing sixth element gives Aws.
      {R"(["s","e","","c","u"])", kS3Defaults},
      {R"(["s","e","r","c","u","Gcs"])", s3(R"("r")", R"("Gcs")")},
  });
}

TEST(S3SinkComputationNode, Refuses) {
  // A default covers a missing member and not a null one, so a null region is refused. For
  // ["s","e"] element 2, the region, is missing but has a default, and element 3 has none, so the
  // error reports 3 and not 2.
  check_cases<S3SinkComputationNode>({
      {R"({"s3Provider":"aws"^})", "!unknown variant `aws`, expected `Aws` or `Gcs`"},
      {R"({"s3Provider":"AWS"^})", "!unknown variant `AWS`, expected `Aws` or `Gcs`"},
      {R"({"s3Provider":n^ull})", "!expected value"},
      {R"({"s3Provider":[^]})", "!expected value"},
      {R"({"s3Provider":{"Aws":5^}})", "!invalid type: integer `5`, expected unit"},
      {R"({"s3Provider":{"Aws":null,^"Gcs":null}})", "!expected value"},
      {R"({"region":null^})", "!invalid type: null, expected a string"},
      {R"({"region":"","region"^:"x"})", "!duplicate field `region`"},
      {R"({"s3Provider":"Aws","s3Provider"^:"Aws"})", "!duplicate field `s3Provider`"},
      {R"({"specificationId":"s","region":"r","credentialsDependencyId":"c","uploadDependencyId":"u"}^)",
       "!missing field `endpoint`"},
      // The count of a short array is the place of the first member that
      // has no element and no default.
      {R"([]^)", "!invalid length 0, expected struct S3SinkComputationNode with 6 elements"},
      {R"(["s"]^)", "!invalid length 1, expected struct S3SinkComputationNode with 6 elements"},
      {R"(["s","e"]^)", "!invalid length 3, expected struct S3SinkComputationNode with 6 elements"},
      {R"(["s","e","r"]^)", "!invalid length 3, expected struct S3SinkComputationNode with 6 elements"},
      {R"(["s","e","r","c"]^)", "!invalid length 4, expected struct S3SinkComputationNode with 6 elements"},
      {R"(["s","e","r","c","u","Aws",1^])", "!trailing characters"},
  });
}

}  // namespace
}  // namespace data_science_synthetic_s3_test
}  // namespace tamric::data_science
