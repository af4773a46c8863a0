/*
 * Pins the JSON form of the SQL, SQLite and scripting nodes, including the V9 scripting node,
 * whose language value has a different shape. Inputs go through a shared checker that reads them
 * and compares either the text written back or the error. An expected "=" means the input must
 * return unchanged, a leading "!" introduces an error message, and a caret in the input marks
 * where the error is found. The payload constants and the builder hold members in write order, so
 * other spellings of the same node can be compared with them.
 */
#include <gtest/gtest.h>

#include "data_science/scripting.h"
#include "data_science/sql.h"
#include "json_cases.h"

namespace tamric::data_science {
namespace data_science_sql_scripting_test {
namespace {

using testing::check_cases;
using testing::JsonCase;

// The absent filter is written as an explicit null, so inputs that omit it grow by one member when
// written.
const std::string kSqlNoFilter =
    R"({"specificationId":"s","statement":"q","privacyFilter":null,"dependencies":[]})";

TEST(SqlComputationNode, ReadsAndWrites) {
  // Array elements follow the write order, so the table name comes before the node id in
  // ["t","n"]. The row count is a signed 64-bit number: both ends of its range pass through
  // exactly, and -1 is kept, so reading does not enforce a sensible minimum.
  check_cases<SqlComputationNode>({
      {R"({"statement": "q", "dependencies": [], "specificationId": "s"})", kSqlNoFilter},
      {kSqlNoFilter, "="},
      {R"(["s","q",null,[]])", kSqlNoFilter},
      {R"(["s", "q", {"minimumRowsCount": 10}, [["t", "n"]]])",
       R"({"specificationId":"s","statement":"q","privacyFilter":{"minimumRowsCount":10},)"
       R"("dependencies":[{"tableName":"t","nodeId":"n"}]})"},
      // Unknown members are skipped whatever they hold, and not written back.
      {R"({"extra":{"a":[1,{"b":null}]},"specificationId":"","statement":"",)"
       R"("privacyFilter":{"minimumRowsCount":-1,"other":true},"dependencies":[{"nodeId":"n","tableName":"t"}]})",
       R"({"specificationId":"","statement":"","privacyFilter":{"minimumRowsCount":-1},)"
       R"("dependencies":[{"tableName":"t","nodeId":"n"}]})"},
      {R"({"specificationId":"s","statement":"q","privacyFilter":{"minimumRowsCount":-9223372036854775808},"dependencies":[]})",
       "="},
      {R"({"specificationId":"s","statement":"q","privacyFilter":{"minimumRowsCount":9223372036854775807},"dependencies":[]})",
       "="},
  });
}

TEST(SqlComputationNode, Refuses) {
  // A repeated member is refused at its second name, before the value is read, even when both
  // values are null. 1.0 and 1e3 are refused as floating point although they are whole, while
  // 9223372036854775808 is an integer one past the signed 64-bit maximum and so an invalid value.
  // Type errors on plain values are placed after the value, but an object in the wrong place is
  // reported at its opening brace. An absent filter is allowed, yet a filter that is present must
  // have its row count.
  check_cases<SqlComputationNode>({
      {R"(["s", "q", null]^)", "!invalid length 3, expected struct SqlComputationNode with 4 elements"},
      {R"(["s","q",null,[],1^])", "!trailing characters"},
      {R"({"specificationId":"s","statement":"q"}^)", "!missing field `dependencies`"},
      {R"({"specificationId":"s","Statement":"q","dependencies":[]}^)", "!missing field `statement`"},
      {R"({}^)", "!missing field `specificationId`"},
      {R"({"specificationId":"s","statement":"q","statement"^:"q","dependencies":[]})",
       "!duplicate field `statement`"},
      {R"({"privacyFilter":null,"privacyFilter"^:null})", "!duplicate field `privacyFilter`"},
      {R"({"specificationId":"s","statement":"q","privacyFilter":{"minimumRowsCount":1.0^},"dependencies":[]})",
       "!invalid type: floating point `1.0`, expected i64"},
      {R"({"specificationId":"s","statement":"q","privacyFilter":{"minimumRowsCount":5.0^},"dependencies":[]})",
       "!invalid type: floating point `5.0`, expected i64"},
      {R"({"specificationId":"s","statement":"q","privacyFilter":{"minimumRowsCount":1e3^},"dependencies":[]})",
       "!invalid type: floating point `1000.0`, expected i64"},
      {R"({"specificationId":"s","statement":"q","privacyFilter":{"minimumRowsCount":9223372036854775808^},"dependencies":[]})",
       "!invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"specificationId":"s","statement":"q","privacyFilter":{}^,"dependencies":[]})",
       "!missing field `minimumRowsCount`"},
      {R"({"specificationId":"s","statement":"q","privacyFilter":[]^,"dependencies":[]})",
       "!invalid length 0, expected struct SqlNodePrivacyFilter with 1 element"},
      {R"({"specificationId":"s","statement":"q","privacyFilter":5^,"dependencies":[]})",
       "!invalid type: integer `5`, expected struct SqlNodePrivacyFilter"},
      {R"({"specificationId":"s","statement":"q","dependencies":[{"nodeId":"n"}^]})",
       "!missing field `tableName`"},
      {R"({"specificationId":"s","statement":"q","dependencies":[["t"]^]})",
       "!invalid length 1, expected struct TableMapping with 2 elements"},
      {R"({"specificationId":"s","statement":"q","dependencies":^{}})",
       "!invalid type: map, expected a sequence"},
      {R"({"specificationId":1^})", "!invalid type: integer `1`, expected a string"},
      {R"("x"^)", "!invalid type: string \"x\", expected struct SqlComputationNode"},
      {R"(5^)", "!invalid type: integer `5`, expected struct SqlComputationNode"},
  });
}

// The two log flags differ on purpose of the comparison: if reading or writing swapped them, the
// text would no longer match.
const std::string kSqlite =
    R"({"staticContentSpecificationId":"a","sqliteSpecificationId":"b","statement":"s",)"
    R"("dependencies":[{"tableName":"t","nodeId":"n"}],"enableLogsOnError":true,"enableLogsOnSuccess":false})";

TEST(SqliteComputationNode, ReadsWritesAndRefuses) {
  // Three spellings, the written form, an array and an object in reverse order, must give the same
  // text. Neither log flag has a default, so leaving out the last one fails in both the object
  // form and the array form, where five elements are reported instead of six.
  check_cases<SqliteComputationNode>({
      {kSqlite, "="},
      {R"(["a","b","s",[["t","n"]],true,false])", kSqlite},
      {R"({"enableLogsOnSuccess":false,"enableLogsOnError":true,"dependencies":[{"nodeId":"n","tableName":"t"}],)"
       R"("statement":"s","sqliteSpecificationId":"b","staticContentSpecificationId":"a"})",
       kSqlite},
      {R"({"staticContentSpecificationId":"a","sqliteSpecificationId":"b","statement":"s","dependencies":[],)"
       R"("enableLogsOnError":true}^)",
       "!missing field `enableLogsOnSuccess`"},
      {R"(["a","b","s",[],true]^)", "!invalid length 5, expected struct SqliteComputationNode with 6 elements"},
      {R"({"enableLogsOnError":"yes"^})", "!invalid type: string \"yes\", expected a boolean"},
      {R"(null^)", "!invalid type: null, expected struct SqliteComputationNode"},
  });
}

TEST(TableMapping, ReadsInEitherFormAndWritesTableNameFirst) {
  // With both members absent the error names only tableName, the first in member order.
  check_cases<TableMapping>({
      {R"(["t","n"])", R"({"tableName":"t","nodeId":"n"})"},
      {R"({"nodeId":"n","tableName":"t"})", R"({"tableName":"t","nodeId":"n"})"},
      {R"({"nodeId":"n"}^)", "!missing field `tableName`"},
      {R"({}^)", "!missing field `tableName`"},
      {R"(["t"]^)", "!invalid length 1, expected struct TableMapping with 2 elements"},
  });
}

// A scripting payload with the language given by `language` and the extra
// members `tail` appended after "enableLogsOnSuccess".
std::string scripting(const std::string& language, const std::string& tail = "") {
  // The language is raw JSON, so a plain name needs its quotation marks, as in R"("r")", and an
  // object can be passed in its place. The tail must begin with a comma. Both scripting node types
  // are tested with this payload, which differs between them only in the language value.
  return R"({"staticContentSpecificationId":"sc","scriptingSpecificationId":"py","scriptingLanguage":)" +
         language +
         R"(,"output":"/output","mainScript":{"name":"main.py","content":"print(1)\n"},)"
         R"("additionalScripts":[{"name":"lib.py","content":""}],"dependencies":["a","b"],)"
         R"("enableLogsOnError":true,"enableLogsOnSuccess":false)" +
         tail + "}";
}

TEST(ScriptingComputationNode, ReadsAndWrites) {
  // A language without options is read as a bare name or as an object holding null, and written as
  // the bare name. The memory size is written before the ratio, whatever the input order. A memory
  // size of 0 is a set value and stays, unlike null. Ratios are written as floating point, so 1
  // becomes 1.0 and the 2 in the last array becomes 2.0, while the 7 beside it stays an integer.
  check_cases<ScriptingComputationNode>({
      {scripting(R"("python")"), "="},
      {scripting(R"("r")"), "="},
      {scripting(R"({"r":null})"), scripting(R"("r")")},
      {scripting(R"({ "python" : null })"), scripting(R"("python")")},
      // Optional members: absent and null read alike and are left out.
      {scripting(R"("r")", R"(,"minimumContainerMemorySize":null,"extraChunkCacheSizeToAvailableMemoryRatio":null)"),
       scripting(R"("r")")},
      {scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":0.5,"minimumContainerMemorySize":4096)"),
       scripting(R"("r")", R"(,"minimumContainerMemorySize":4096,"extraChunkCacheSizeToAvailableMemoryRatio":0.5)")},
      {scripting(R"("r")", R"(,"minimumContainerMemorySize":0)"), "="},
      {scripting(R"("r")", R"(,"minimumContainerMemorySize":18446744073709551615)"), "="},
      {scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1)"),
       scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1.0)")},
      {scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":0.1)"), "="},
      // Array form: eleven elements, the optional ones present as null.
      {R"(["sc","py","r","/output",["main.py","print(1)\n"],[["lib.py",""]],["a","b"],true,false,null,null])",
       scripting(R"("r")")},
      {R"(["sc","py","r","o",["m",""],[],[],true,false,7,2])",
       R"({"staticContentSpecificationId":"sc","scriptingSpecificationId":"py","scriptingLanguage":"r","output":"o",)"
       R"("mainScript":{"name":"m","content":""},"additionalScripts":[],"dependencies":[],"enableLogsOnError":true,)"
       R"("enableLogsOnSuccess":false,"minimumContainerMemorySize":7,"extraChunkCacheSizeToAvailableMemoryRatio":2.0})"},
  });
}

TEST(ScriptingComputationNode, Refuses) {
  // The optional members may be missing from an object but not from an array, so ten elements fail
  // and a twelfth is trailing input. The two long objects each lack one required member, which
  // shows that neither the log flag nor the script list falls back to a default. Language names
  // are case-sensitive, and a language object takes one key whose value must be null. Most of the
  // short objects lack required members too, but the bad value is met first and decides the
  // message.
  check_cases<ScriptingComputationNode>({
      {R"(["sc","py","r","o",["m",""],[],[],true,false,null]^)",
       "!invalid length 10, expected struct ScriptingComputationNode with 11 elements"},
      {R"(["sc","py","r","o",["m",""],[],[],true,false,null,null,1^])", "!trailing characters"},
      {R"({"staticContentSpecificationId":"sc","scriptingSpecificationId":"py","scriptingLanguage":"r","output":"o",)"
       R"("mainScript":{"name":"m","content":""},"additionalScripts":[],"dependencies":[],"enableLogsOnSuccess":false}^)",
       "!missing field `enableLogsOnError`"},
      {R"({"staticContentSpecificationId":"sc","scriptingSpecificationId":"py","scriptingLanguage":"r","output":"o",)"
       R"("mainScript":{"name":"m","content":""},"dependencies":[],"enableLogsOnError":true,"enableLogsOnSuccess":false}^)",
       "!missing field `additionalScripts`"},
      {R"({"minimumContainerMemorySize":-1^})", "!invalid value: integer `-1`, expected u64"},
      {R"({"minimumContainerMemorySize":2.5^})", "!invalid type: floating point `2.5`, expected u64"},
      {R"({"minimumContainerMemorySize":null,"minimumContainerMemorySize"^:1})",
       "!duplicate field `minimumContainerMemorySize`"},
      {R"({"extraChunkCacheSizeToAvailableMemoryRatio":"1"^})",
       "!invalid type: string \"1\", expected f32"},
      {R"({"scriptingLanguage":"Python"^})", "!unknown variant `Python`, expected `python` or `r`"},
      {R"({"scriptingLanguage":{"python":null,^"r":null}})", "!expected value"},
      {R"({"scriptingLanguage":{"r":1^}})", "!invalid type: integer `1`, expected unit"},
      {R"({"scriptingLanguage":5^})", "!expected value"},
      {R"({"mainScript":{"content":""}^})", "!missing field `name`"},
      {R"({"mainScript":{}^})", "!missing field `name`"},
      {R"({"mainScript":["m"]^})", "!invalid length 1, expected struct Script with 2 elements"},
  });
}

TEST(ScriptingComputationNodeV9, ReadsAndWrites) {
  // In V9 the Python language carries options, and an unset environment id is written as an
  // explicit null. This is therefore the common written form of {"python":{}}, {"python":[null]}
  // and the full object.
  const std::string python_none = R"({"python":{"customVirtualEnvironmentId":null}})";
  check_cases<ScriptingComputationNodeV9>({
      {scripting(R"("r")"), "="},
      {scripting(R"({"r":null})"), scripting(R"("r")")},
      {scripting(python_none), "="},
      {scripting(R"({"python":{}})"), scripting(python_none)},
      {scripting(R"({"python":[null]})"), scripting(python_none)},
      {scripting(R"({"python":{"customVirtualEnvironmentId":"env","other":1}})"),
       scripting(R"({"python":{"customVirtualEnvironmentId":"env"}})")},
      {scripting(R"({"python":["env"]})"), scripting(R"({"python":{"customVirtualEnvironmentId":"env"}})")},
      {scripting(python_none, R"(,"minimumContainerMemorySize":4096)"), "="},
  });
}

TEST(ScriptingComputationNodeV9, Refuses) {
  // The spelling "python", valid for the other scripting node, fails here because the options must
  // be given, and null does not stand for empty options. An empty object is accepted as options
  // but an empty array is not, since an array cannot leave out even an optional element. Errors
  // about the whole struct carry the V9 name.
  check_cases<ScriptingComputationNodeV9>({
      {R"({"scriptingLanguage":"python"^})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"scriptingLanguage":{"python":null^}})", "!invalid type: null, expected struct PythonOptions"},
      {R"({"scriptingLanguage":{"python":[]^}})",
       "!invalid length 0, expected struct PythonOptions with 1 element"},
      {R"({"scriptingLanguage":{"python":{"customVirtualEnvironmentId":null,"customVirtualEnvironmentId"^:"e"}}})",
       "!duplicate field `customVirtualEnvironmentId`"},
      {R"({"scriptingLanguage":"Python"^})", "!unknown variant `Python`, expected `python` or `r`"},
      {R"(["sc","py","r","o",["m",""],[],[],true,false,null]^)",
       "!invalid length 10, expected struct ScriptingComputationNodeV9 with 11 elements"},
  });
}

// A ratio beyond the single-precision range reads as an infinity, is written
// as null, and null reads back as "not set".
TEST(ScriptingComputationNode, RatioBeyondSinglePrecisionBecomesNotSet) {
  // 1e300 fits in double precision but not in single precision, so it is the narrowing that loses
  // the value, not the parsing of the number.
  auto node = json::from_str<ScriptingComputationNode>(
      scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":1e300)"));
  // The node is dereferenced below, so a failed read has to end the test here and show its error.
  ASSERT_TRUE(node.has_value()) << node.error().display();
  const std::string written = json::to_string(*node);
  // The member is written even though its value has no JSON number; an unset ratio would have been
  // left out altogether.
  EXPECT_EQ(written, scripting(R"("r")", R"(,"extraChunkCacheSizeToAvailableMemoryRatio":null)"));
  auto again = json::from_str<ScriptingComputationNode>(written);
  ASSERT_TRUE(again.has_value()) << again.error().display();
  // Checks the field itself, since the text alone could not tell an unset ratio from one that the
  // writer dropped.
  EXPECT_FALSE(again->extra_chunk_cache_size_to_available_memory_ratio.has_value());
  // From here on the text is stable: it equals the payload that had no ratio at all.
  EXPECT_EQ(json::to_string(*again), scripting(R"("r")"));
}

}  // namespace
}  // namespace data_science_sql_scripting_test
}  // namespace tamric::data_science
