/*
 * Checks the JSON reading and writing of the validation configuration types against exact texts. A
 * table row pairs an input with the text it is written back as or the message it fails with, and
 * check_cases runs such a table through round_trip for one type. The rows cover both forms a
 * struct is read from: an object with named members, and an array with the members in declared
 * order. The last test starts from values built in code and checks just the text they are written
 * as.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/json.h"
#include "support/json_round_trip.h"
#include "validation_config/validation_config.h"

namespace tamric::validation_config {
namespace validation_config_validation_config_test {
namespace {

using test_support::round_trip;
using Case = test_support::RoundTripCase;

// T cannot be deduced from the cases, so the caller names it. EXPECT_EQ lets the later rows run
// after a mismatch, and the streamed input tells which row failed, since the rows share one source
// line.
template <typename T>
void check_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(round_trip<T>(c.input), c.expected) << c.input;
}

// Members come back in the fixed order name, formatType, allowNull, hashWith, inRange, whatever
// order the input had. A null optional member is left out on writing, but an empty inRange object
// is a present rule and comes back with its four bounds as null.
TEST(ColumnValidationV0, ReadsAndWrites) {
  // Columns count from 1 and point at the last character read. A missing field is noticed at the
  // closing brace, column 18 in {"allowNull":true}. A duplicate is noticed at the end of the
  // second key, before its value, and a first value of null still counts as seen. The array form
  // needs exactly five elements: a short one fails at its closing bracket, a long one where the
  // sixth element begins.
  check_cases<ColumnValidationV0>({
      // Only the required members: written back with exactly those two.
      {R"({"allowNull":true,"formatType":"EMAIL"})", R"({"formatType":"EMAIL","allowNull":true})"},
      {R"({"formatType":"EMAIL","allowNull":true,"hashWith":null,"name":null,"inRange":null})",
       R"({"formatType":"EMAIL","allowNull":true})"},
      {R"({"name":"a\"b","formatType":{"STRING":null},"allowNull":false,"hashWith":"SHA256_HEX",)"
       R"("inRange":{"lessThan":1e300}})",
       R"({"name":"a\"b","formatType":"STRING","allowNull":false,"hashWith":"SHA256_HEX",)"
       R"("inRange":{"greaterThanEquals":null,"greaterThan":null,"lessThan":1e300,"lessThanEquals":null}})"},
      // Unknown members of any kind are skipped.
      {R"({"formatType":"FLOAT","extra":{"x":[1,{"y":null}]},"allowNull":true,"other":"s"})",
       R"({"formatType":"FLOAT","allowNull":true})"},
      {R"(["id","INTEGER",false,null,null])", R"({"name":"id","formatType":"INTEGER","allowNull":false})"},
      {R"([null,"INTEGER",false,"SHA256_HEX",{}])",
       R"({"formatType":"INTEGER","allowNull":false,"hashWith":"SHA256_HEX",)"
       R"("inRange":{"greaterThanEquals":null,"greaterThan":null,"lessThan":null,"lessThanEquals":null}})"},
      {R"({"allowNull":true})", "error: missing field `formatType` at line 1 column 18"},
      {R"({})", "error: missing field `formatType` at line 1 column 2"},
      {R"({"formatType":"EMAIL"})", "error: missing field `allowNull` at line 1 column 22"},
      {R"({"formatType":"EMAIL","formatType":"EMAIL","allowNull":true})",
       "error: duplicate field `formatType` at line 1 column 34"},
      {R"({"name":null,"name":"x","formatType":"EMAIL","allowNull":true})",
       "error: duplicate field `name` at line 1 column 19"},
      {R"(["id","INTEGER",false,null])",
       "error: invalid length 4, expected struct ColumnValidationV0 with 5 elements at line 1 column 27"},
      {R"(["id","INTEGER",false,null,null,null])", "error: trailing characters at line 1 column 33"},
      {R"(["id","INTEGER",false,null,null,])", "error: trailing comma at line 1 column 33"},
      {R"({"formatType":"email","allowNull":true})",
       "error: unknown variant `email`, expected one of `STRING`, `INTEGER`, `FLOAT`, `EMAIL`, `DATE_ISO8601`, "
       "`PHONE_NUMBER_E164`, `HASH_SHA256_HEX` at line 1 column 21"},
      {R"({"formatType":"EMAIL","allowNull":1})", "error: invalid type: integer `1`, expected a boolean at line 1 column 35"},
      {R"({"formatType":"EMAIL","allowNull":true,"name":5})",
       "error: invalid type: integer `5`, expected a string at line 1 column 47"},
      {R"("column")", R"(error: invalid type: string "column", expected struct ColumnValidationV0 at line 1 column 8)"},
  });
}

// Unlike the optional members of the other structs here, an absent bound is written as null, so
// the output has four members in any case.
TEST(NumericRangeRule, WritesEveryBoundInOrder) {
  // Integers are read as doubles, so 5 comes back as 5.0 and -0 keeps its sign.
  // 18446744073709551616 is one more than the largest u64 and still reads, rounded to a double,
  // while 1e400 is beyond the range of a double and fails at the end of the number.
  check_cases<NumericRangeRule>({
      {R"({"greaterThan":5})", R"({"greaterThanEquals":null,"greaterThan":5.0,"lessThan":null,"lessThanEquals":null})"},
      {R"({"lessThanEquals":-0.25,"greaterThanEquals":1e-7,"lessThan":-0})",
       R"({"greaterThanEquals":1e-7,"greaterThan":null,"lessThan":-0.0,"lessThanEquals":-0.25})"},
      {R"([1,2,3,18446744073709551616])",
       R"({"greaterThanEquals":1.0,"greaterThan":2.0,"lessThan":3.0,"lessThanEquals":1.8446744073709552e19})"},
      {R"({"lessThan":1e400})", "error: number out of range at line 1 column 17"},
      {R"({"lessThan":"1"})", R"(error: invalid type: string "1", expected f64 at line 1 column 15)"},
      {R"([1,2,3])", "error: invalid length 3, expected struct NumericRangeRule with 4 elements at line 1 column 7"},
  });
  // Bounds that are not finite cannot come from JSON, but are written as null.
  NumericRangeRule rule;
  // One infinite and one NaN bound stand beside two absent ones. The expected text shows four
  // nulls, so once written, a bound that is not finite can no longer be told from an absent one.
  rule.greater_than = std::numeric_limits<double>::infinity();
  rule.less_than = std::nan("");
  EXPECT_EQ(json::to_string(rule),
            R"({"greaterThanEquals":null,"greaterThan":null,"lessThan":null,"lessThanEquals":null})");
}

// Here absent bounds are left out, so an empty rule is written as {}.
TEST(NumRowsValidationRule, ReadsUnsignedBounds) {
  // The largest u64, 18446744073709551615, is kept digit for digit. One more no longer fits an
  // integer, is read as a floating point number and is refused as such. 2.0 is refused too: the
  // form of the number decides, not whether its value is whole.
  check_cases<NumRowsValidationRule>({
      {R"({"atLeast":10})", R"({"atLeast":10})"},
      {R"({})", R"({})"},
      {R"({"atMost":18446744073709551615,"atLeast":0})", R"({"atLeast":0,"atMost":18446744073709551615})"},
      {R"({"atLeast":-1})", "error: invalid value: integer `-1`, expected u64 at line 1 column 13"},
      {R"({"atLeast":1.5})", "error: invalid type: floating point `1.5`, expected u64 at line 1 column 14"},
      {R"({"atLeast":2.0})", "error: invalid type: floating point `2.0`, expected u64 at line 1 column 14"},
      {R"({"atLeast":18446744073709551616})",
       "error: invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 31"},
      {R"({"atLeast":"1"})", R"(error: invalid type: string "1", expected u64 at line 1 column 14)"},
      {R"([null,null])", R"({})"},
      {R"([1])", "error: invalid length 1, expected struct NumRowsValidationRule with 2 elements at line 1 column 3"},
  });
}

// In the first row [[2]] is a ColumnTuple in array form: the outer brackets are the struct, the
// inner ones its columns member. That is why a bare [] fails with length 0 instead of giving a
// tuple without columns. An empty uniqueKeys list is accepted, null is not.
TEST(UniquenessValidationRule, ReadsColumnPositions) {
  check_cases<UniquenessValidationRule>({
      {R"({"uniqueKeys":[{"columns":[0,1]},[[2]]]})", R"({"uniqueKeys":[{"columns":[0,1]},{"columns":[2]}]})"},
      {R"({"uniqueKeys":[]})", R"({"uniqueKeys":[]})"},
      {R"({"uniqueKeys":null})", "error: invalid type: null, expected a sequence at line 1 column 18"},
      {R"({})", "error: missing field `uniqueKeys` at line 1 column 2"},
      {R"({"uniqueKeys":[{"columns":[-1]}]})", "error: invalid value: integer `-1`, expected usize at line 1 column 29"},
      {R"({"uniqueKeys":[{"columns":[0.0]}]})",
       "error: invalid type: floating point `0.0`, expected usize at line 1 column 30"},
      {R"({"uniqueKeys":[{"columns":["0"]}]})", R"(error: invalid type: string "0", expected usize at line 1 column 30)"},
      {R"({"uniqueKeys":[{}]})", "error: missing field `columns` at line 1 column 17"},
      {R"({"uniqueKeys":[[]]})", "error: invalid length 0, expected struct ColumnTuple with 1 element at line 1 column 17"},
      {R"([])", "error: invalid length 0, expected struct UniquenessValidationRule with 1 element at line 1 column 2"},
  });
  // Positions read from parsed values take the same rules.
  auto v = json::parse_value(R"({"columns":[3,-2]})");
  // A parsed value has no text position, so the message ends without the line and column that the
  // rows above carry.
  EXPECT_EQ(json::from_value<ColumnTuple>(*v).error().display(), "invalid value: integer `-2`, expected usize");
}

// Null and absent rules both vanish on writing, while a rule that is present but empty stays as
// {}, as numRows does in the fourth row. The array form needs its three places filled, if only
// with null.
TEST(TableValidationV0, LeavesOutAbsentRules) {
  check_cases<TableValidationV0>({
      {R"({})", R"({})"},
      {R"({"allowEmpty":null,"uniqueness":null,"numRows":null})", R"({})"},
      {R"({"numRows":{"atMost":3},"allowEmpty":false})", R"({"allowEmpty":false,"numRows":{"atMost":3}})"},
      {R"([true,{"uniqueKeys":[]},{}])", R"({"allowEmpty":true,"uniqueness":{"uniqueKeys":[]},"numRows":{}})"},
      {R"([true,null])", "error: invalid length 2, expected struct TableValidationV0 with 3 elements at line 1 column 11"},
      {"5", "error: invalid type: integer `5`, expected struct TableValidationV0 at line 1 column 1"},
  });
}

// Builds configs member by member or by position, so the brace lists below depend on the order in
// which the structs declare their members.
TEST(ValidationConfig, WritesTheFileText) {
  ColumnValidationV0 user_id;
  user_id.name = "user_id";
  // formatType and allowNull are the two members the reader insists on, so the columns built here
  // set both.
  user_id.format_type = FormatType::String;
  user_id.allow_null = false;
  ValidationConfig config{ValidationConfigV0{{user_id}, std::nullopt}};
  EXPECT_EQ(config.to_json(),
            R"({"version":"v0","config":{"columns":[{"name":"user_id","formatType":"STRING","allowNull":false}]}})");

  // A table without rules differs from no table: nullopt above leaves the member out, this one is
  // written as "table":{}.
  ValidationConfig empty{ValidationConfigV0{{}, TableValidationV0{}}};
  EXPECT_EQ(empty.to_json(), R"({"version":"v0","config":{"columns":[],"table":{}}})");

  ColumnValidationV0 amount;
  amount.format_type = FormatType::Float;
  amount.allow_null = true;
  amount.hash_with = HashingAlgorithm::Sha256Hex;
  // By position the bounds are greaterThanEquals, greaterThan, lessThan, lessThanEquals, so this
  // is the range from 0 inclusive to 100.5 exclusive.
  amount.in_range = NumericRangeRule{0.0, std::nullopt, 100.5, std::nullopt};
  TableValidationV0 table;
  // The nested braces are the list of keys, one key, and its column positions; 0 is the amount
  // column, the first and sole column of this config.
  table.uniqueness = UniquenessValidationRule{{ColumnTuple{{0}}}};
  table.num_rows = NumRowsValidationRule{1, std::nullopt};
  ValidationConfig full{ValidationConfigV0{{amount}, table}};
  EXPECT_EQ(full.to_json(),
            R"({"version":"v0","config":{"columns":[{"formatType":"FLOAT","allowNull":true,"hashWith":"SHA256_HEX",)"
            R"("inRange":{"greaterThanEquals":0.0,"greaterThan":null,"lessThan":100.5,"lessThanEquals":null}}],)"
            R"("table":{"uniqueness":{"uniqueKeys":[{"columns":[0]}]},"numRows":{"atLeast":1}}}})");
}

}  // namespace
}  // namespace validation_config_validation_config_test
}  // namespace tamric::validation_config
