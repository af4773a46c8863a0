// The shared records the node model holds: enclave specifications and the
// validation rules of tables and columns.
#include <gtest/gtest.h>

#include "compiler/enclave_specification.h"
#include "data_science/shared/privacy_filter.h"
#include "json_cases.h"
#include "validation_config/validation_config.h"

namespace tamric {
namespace data_science_shared_definitions_test {
namespace {

using data_science::testing::check_cases;

// Checks the bounds of the worker protocol, an unsigned 32-bit number, along with the object and
// array forms.
TEST(EnclaveSpecification, ReadsWritesAndRefuses) {
  // 4294967295 is the greatest value of 32 unsigned bits, 2^32 - 1, and must come back without
  // loss.
  const std::string spec = R"({"id":"e","attestationProtoBase64":"AAE=","workerProtocol":4294967295})";
  // An integer out of range, such as 4294967296 or -1, is an invalid value, while 1.0 and "1" are
  // invalid types even though they denote a number that would fit.
  check_cases<compiler::EnclaveSpecification>({
      {spec, "="},
      {R"({"workerProtocol":4294967295,"x":[{}],"attestationProtoBase64":"AAE=","id":"e"})", spec},
      {R"(["e","AAE=",4294967295])", spec},
      {R"(["e","AAE="]^)", "!invalid length 2, expected struct EnclaveSpecification with 3 elements"},
      {R"({"id":"e","attestationProtoBase64":""}^)", "!missing field `workerProtocol`"},
      {R"({"workerProtocol":4294967296^})", "!invalid value: integer `4294967296`, expected u32"},
      {R"({"workerProtocol":-1^})", "!invalid value: integer `-1`, expected u32"},
      {R"({"workerProtocol":1.0^})", "!invalid type: floating point `1.0`, expected u32"},
      {R"({"workerProtocol":"1"^})", "!invalid type: string \"1\", expected u32"},
      {R"({"id":"a","id"^:"b"})", "!duplicate field `id`"},
      {R"(null^)", "!invalid type: null, expected struct EnclaveSpecification"},
  });
}

// Optional members that are absent or null disappear from the written text, while an explicit
// false stays.
TEST(ColumnValidationV0, WritesOnlyWhatIsPresent) {
  // A range is the exception to leaving out nulls: once inRange is present its four bounds are
  // written, the missing ones as null, and the integer 5 comes back as 5.0 because bounds are
  // floating point. An empty object is refused for formatType and not for name, as name is
  // optional. The array form still needs five elements, so a trailing optional one must be given
  // as null.
  check_cases<validation_config::ColumnValidationV0>({
      {R"({"allowNull":true,"formatType":"EMAIL"})", R"({"formatType":"EMAIL","allowNull":true})"},
      {R"({"name":null,"formatType":"STRING","allowNull":false,"hashWith":null,"inRange":null})",
       R"({"formatType":"STRING","allowNull":false})"},
      {R"(["c","INTEGER",false,"SHA256_HEX",{"greaterThan":5}])",
       R"({"name":"c","formatType":"INTEGER","allowNull":false,"hashWith":"SHA256_HEX",)"
       R"("inRange":{"greaterThanEquals":null,"greaterThan":5.0,"lessThan":null,"lessThanEquals":null}})"},
      {R"({"formatType":{"EMAIL":null},"allowNull":true})", R"({"formatType":"EMAIL","allowNull":true})"},
      {R"({"allowNull":true}^)", "!missing field `formatType`"},
      {R"({}^)", "!missing field `formatType`"},
      {R"({"formatType":"EMAIL"}^)", "!missing field `allowNull`"},
      {R"({"name":null,"name"^:"x"})", "!duplicate field `name`"},
      {R"(["c","INTEGER",false,null]^)", "!invalid length 4, expected struct ColumnValidationV0 with 5 elements"},
      {R"({"formatType":"email"^})",
       "!unknown variant `email`, expected one of `STRING`, `INTEGER`, `FLOAT`, `EMAIL`, `DATE_ISO8601`, "
       "`PHONE_NUMBER_E164`, `HASH_SHA256_HEX`"},
      {R"({"hashWith":"SHA256"^})", "!unknown variant `SHA256`, expected `SHA256_HEX`"},
  });
}

TEST(TableValidationV0, WritesOnlyWhatIsPresent) {
  // Every member is optional, so {} is valid and nulls reduce to it. The array [null,5] inside
  // numRows sets only atMost, and atLeast is left out, not written as null. Once uniqueness is
  // given, though, its uniqueKeys are required.
  check_cases<validation_config::TableValidationV0>({
      {"{}", "="},
      {R"({"allowEmpty":null,"uniqueness":null,"numRows":null})", "{}"},
      {R"({"numRows":{"atLeast":10},"allowEmpty":false,"uniqueness":{"uniqueKeys":[{"columns":[0,2]}]}})",
       R"({"allowEmpty":false,"uniqueness":{"uniqueKeys":[{"columns":[0,2]}]},"numRows":{"atLeast":10}})"},
      {R"([null,null,[null,5]])", R"({"numRows":{"atMost":5}})"},
      {R"({"numRows":{"atLeast":-1^}})", "!invalid value: integer `-1`, expected u64"},
      {R"({"numRows":{"atLeast":2.0^}})", "!invalid type: floating point `2.0`, expected u64"},
      {R"({"uniqueness":{"uniqueKeys":null^}})", "!invalid type: null, expected a sequence"},
      {R"({"uniqueness":{}^})", "!missing field `uniqueKeys`"},
      {R"([null,null]^)", "!invalid length 2, expected struct TableValidationV0 with 3 elements"},
  });
}

// Covers both ends of the signed 64-bit input as well as the border between 0 and -1.
TEST(MinimumRowsCount, RefusesNegativeCounts) {
  EXPECT_EQ(*data_science::shared::minimum_rows_count({0}), 0u);
  // The greatest signed value, 2^63 - 1, has to pass into the unsigned result unchanged.
  EXPECT_EQ(*data_science::shared::minimum_rows_count({9223372036854775807}), 9223372036854775807u);
  auto negative = data_science::shared::minimum_rows_count({-1});
  // Stops the test on an unexpected success, so that the error is read only from a failed result.
  ASSERT_FALSE(negative.has_value());
  EXPECT_EQ(negative.error().message, "Invalid minimumRowsCount '-1': it cannot be negative");
  // The lowest value has no positive counterpart in 64 signed bits, so a message made by negating
  // the count would overflow; the full number is expected in the text.
  auto lowest = data_science::shared::minimum_rows_count({INT64_MIN});
  ASSERT_FALSE(lowest.has_value());
  EXPECT_EQ(lowest.error().message, "Invalid minimumRowsCount '-9223372036854775808': it cannot be negative");
}

}  // namespace
}  // namespace data_science_shared_definitions_test
}  // namespace tamric
