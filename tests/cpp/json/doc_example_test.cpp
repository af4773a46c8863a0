// The declaration example of docs/json.md, kept compiling and true.
#include <gtest/gtest.h>

#include "json/json.h"

namespace tamric::json_doc_example {

struct TableMapping {
  std::string table_name;
  std::string node_id;
};
constexpr auto json_schema(json::Tag<TableMapping>) {
  return json::record("TableMapping",
      json::member("tableName", &TableMapping::table_name),
      json::member("nodeId", &TableMapping::node_id));
}

enum class FormatType { String, Integer, Float };
constexpr auto json_schema(json::Tag<FormatType>) {
  // Names pair with the enumerators by position: "FLOAT" reads as Float because both stand third.
  // Reordering one list alone would change what is read and written.
  return json::enumeration("STRING", "INTEGER", "FLOAT");
}

struct SqlNode { std::string statement; std::vector<TableMapping> dependencies; };
constexpr auto json_schema(json::Tag<SqlNode>) {
  return json::record("SqlNode", json::member("statement", &SqlNode::statement),
                      json::member("dependencies", &SqlNode::dependencies));
}
struct Unit {};
struct Kind {
  // Unit stands twice, so the last two cases can be told apart by index only, not by type.
  std::variant<SqlNode, Unit, Unit> value;
};
constexpr auto json_schema(json::Tag<Kind>) {
  // Entries follow the order of the variant's alternatives. The payload case wraps its value as
  // {"sql":{...}}, the unit case is the bare string "none", and the empty case is written
  // {"nothing":[]}.
  return json::tagged_union("Kind", &Kind::value,
      json::payload("sql"),
      json::unit("none"),
      json::empty("nothing"));
}

struct Settings {
  std::string name;
  std::optional<std::uint32_t> limit;
  std::optional<std::string> comment;
  bool drop_invalid_rows = true;
  FormatType format = FormatType::String;
  Kind kind;
  float epsilon = 0;
  json::Value extra;
};
constexpr auto json_schema(json::Tag<Settings>) {
  // Three members may be missing, and each is written differently: an empty limit as null, an
  // empty comment not at all, and a missing dropInvalidRows as the default, true.
  return json::record("Settings",
      json::member("name", &Settings::name),
      json::optional_member("limit", &Settings::limit),
      json::omittable_member("comment", &Settings::comment),
      json::defaulted_member("dropInvalidRows", &Settings::drop_invalid_rows, true),
      json::member("formatType", &Settings::format),
      json::member("kind", &Settings::kind),
      json::member("epsilon", &Settings::epsilon),
      json::member("extra", &Settings::extra));
}

namespace json_doc_example_test {
namespace {

TEST(DocExample, ReadsAndWrites) {
  // The dependency comes in array form, ["t","n1"], filled by member order, and is written back as
  // an object.
  auto s = json::from_str<Settings>(
      R"({"name":"n","formatType":"FLOAT","kind":{"sql":{"statement":"SELECT 1","dependencies":[["t","n1"]]}},)"
      R"("epsilon":1,"extra":{"any":[1]}})");
  ASSERT_TRUE(s.has_value()) << s.error().display();
  EXPECT_EQ(json::to_string(*s),
            R"({"name":"n","limit":null,"dropInvalidRows":true,"formatType":"FLOAT",)"
            R"("kind":{"sql":{"statement":"SELECT 1","dependencies":[{"tableName":"t","nodeId":"n1"}]}},)"
            R"("epsilon":1.0,"extra":{"any":[1]}})");
  s->kind.value.emplace<2>();
  EXPECT_EQ(json::to_string(s->kind), R"({"nothing":[]})");
  EXPECT_EQ(json::from_str<Kind>(R"("none")")->value.index(), 1u);
  // Column 24 is the closing quote of "sql". The read stops there, before the absent formatType
  // matters.
  auto bad = json::from_str<Settings>(R"({"name":"n","kind":"sql"})");
  EXPECT_EQ(bad.error().display(), "invalid type: unit variant, expected newtype variant at line 1 column 24");
  EXPECT_EQ(json::from_str<Settings>(R"({"name":"n","kind":"none","formatType":"TEXT"})").error().display(),
            "unknown variant `TEXT`, expected one of `STRING`, `INTEGER`, `FLOAT` at line 1 column 45");
  // epsilon and extra are missing too; the first in schema order is named, at the closing brace.
  EXPECT_EQ(json::from_str<Settings>(R"({"name":"n","kind":"none"})").error().display(),
            "missing field `formatType` at line 1 column 26");
}

}  // namespace
}  // namespace json_doc_example_test
}  // namespace tamric::json_doc_example
