/*
 * Checks the script and requirements texts embedded in the program, and the functions that turn
 * such bytes into text or write Snowflake settings as JSON. The first namespace looks scripts up
 * by path in the embedded table; the second calls functions that return either the text or an
 * error with a message. Comparing the import script with its table entry ties the two halves
 * together. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "data_science/connectors.h"
#include "data_science/v14/shared/snowflake_import.h"
#include "templates/embedded.h"

namespace tamric::templates {
namespace data_science_shared_scripts_test {
namespace {

struct ScriptCase {
  std::string_view path;
  std::size_t bytes;  // 0: no fixed size
  std::size_t lines;  // 0: no fixed line count
};

// The programs that data science nodes place into their containers; verify
// recompiles rooms with them, so their bytes must stay as they are.
TEST(SharedDataScienceScripts, AreEmbeddedWhole) {
  // The first two scripts are pinned to exact byte and line counts, so an edit to either must
  // change its numbers here too. The zeros for match.py switch off both count checks, while the
  // other checks still apply to it.
  const ScriptCase cases[] = {
      {"data_science/shared/main_script_wrapper.py", 274, 14},
      {"data_science/shared/match_filter.py", 148, 2},
      {"data_science/shared/match.py", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(contains(c.path));
    const std::string_view text = get(c.path);
    // back() on an empty view is undefined, so an empty text has to end the test before the next
    // line.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Placed verbatim: a placeholder left in would reach the enclave.
    EXPECT_EQ(text.find("\xE2\x9F\xA6"), std::string_view::npos);
    if (c.bytes != 0) {
      EXPECT_EQ(text.size(), c.bytes);
    }
    if (c.lines != 0) {
      EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.lines);
    }
  }
  EXPECT_NE(get("data_science/shared/match.py").find("def main():"), std::string_view::npos);
}

}  // namespace
}  // namespace data_science_shared_scripts_test
}  // namespace tamric::templates

namespace tamric::data_science::v14::shared {
namespace data_science_shared_scripts_test {
namespace {

TEST(SnowflakeImportTexts, AreEmbeddedAsText) {
  auto requirements = requirements_txt();
  ASSERT_TRUE(requirements.has_value());
  EXPECT_EQ(*requirements, "snowflake-connector-python==3.15.0");
  // 26 characters of name, 2 of == and 6 of version make 34, which leaves no room for a trailing
  // newline.
  EXPECT_EQ(requirements->size(), 34u);

  auto script = snowflake_import_py();
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(*script, templates::get("data_science/v14/snowflake_import.py"));
  EXPECT_NE(script->find("CHUNK_SIZE_BYTES = 16 * 1024 * 1024"), std::string_view::npos);

  auto module = compute_sql_pb2_py();
  ASSERT_TRUE(module.has_value());
  EXPECT_NE(module->find("DescriptorPool()"), std::string_view::npos);
  for (auto text : {*script, *module}) {
    EXPECT_EQ(text.find("\xE2\x9F\xA6"), std::string_view::npos);
  }
}

// Only the prefixes of these messages are fixed; the rest says where the
// bytes stop being text.
TEST(SnowflakeImportTexts, BytesThatAreNotTextFailWithTheirName) {
  struct Case {
    std::string_view bytes;
    std::string_view error;
  };
  // The byte number counts from zero and marks where the bad sequence starts: three good letters
  // put \xFF at byte 3. The length covers the bytes that still fitted: \xE2\x82 begins a
  // three-byte character and x breaks it, giving 2. Input that ends inside a character is
  // incomplete instead, as with three of the four bytes that \xF0 announces.
  const Case cases[] = {
      {"abc\xFF", "invalid UTF-8 sequence of 1 bytes at byte 3"},
      {"\x80", "invalid UTF-8 sequence of 1 bytes at byte 0"},
      {"a\xC0\x80", "invalid UTF-8 sequence of 1 bytes at byte 1"},      // overlong
      {"\xED\xA0\x80", "invalid UTF-8 sequence of 1 bytes at byte 0"},  // surrogate
      {"\xE2\x82x", "invalid UTF-8 sequence of 2 bytes at byte 0"},
      {"ok \xF0\x9F\x98", "incomplete UTF-8 sequence at byte 3"},
      {"\xC3", "incomplete UTF-8 sequence at byte 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto requirements = embedded_text(c.bytes, "REQUIREMENTS_TXT");
    ASSERT_FALSE(requirements.has_value());
    EXPECT_EQ(requirements.error().message, "Failed to convert REQUIREMENTS_TXT to string: " + std::string(c.error));
    auto script = embedded_text(c.bytes, "SNOWFLAKE_IMPORT_PY");
    ASSERT_FALSE(script.has_value());
    EXPECT_EQ(script.error().message, "Failed to convert SNOWFLAKE_IMPORT_PY to string: " + std::string(c.error));
    auto module = protobuf_schema_text(c.bytes);
    ASSERT_FALSE(module.has_value());
    EXPECT_EQ(module.error().message, "Failed to convert protobuf schema to string: " + std::string(c.error));
    // Passing the plain decoding error to the message builder must give the same words as the
    // combined call.
    EXPECT_EQ(protobuf_schema_text_error(utf8_text(c.bytes).error()), module.error().message);
  }
  // Characters of one to four bytes come back unchanged; the last one is U+10FFFF, the highest
  // code point.
  for (std::string_view text : {"", "plain", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"}) {
    auto read = embedded_text(text, "X");
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(*read, text);
  }
}

TEST(SnowflakeImportTexts, ConfigIsOneCompactLineInNameOrder) {
  struct Case {
    // Filled by position as warehouse, database, schema, table, stage, while the output is sorted
    // by member name, so T and S change places.
    SnowflakeConfig settings;
    std::string_view credentials;
    std::string_view text;
  };
  const Case cases[] = {
      {{"WH", "DB", "PUBLIC", "T", "S"},
       "creds",
       R"({"credentialsDependency":"creds","databaseName":"DB","schemaName":"PUBLIC","stageName":"S",)"
       R"("tableName":"T","warehouseName":"WH"})"},
      {{"w", "d", "s", "t", "st"},
       "c_container",
       R"({"credentialsDependency":"c_container","databaseName":"d","schemaName":"s","stageName":"st",)"
       R"("tableName":"t","warehouseName":"w"})"},
      // Quotation marks, reverse solidi and control characters are escaped;
      // every other character is written as it is.
      {{"", "\xC3\xA9", "a\"b", "t\\", "x\ny\x1F\x7F"},
       "",
       "{\"credentialsDependency\":\"\",\"databaseName\":\"\xC3\xA9\",\"schemaName\":\"a\\\"b\","
       "\"stageName\":\"x\\ny\\u001f\x7F\",\"tableName\":\"t\\\\\",\"warehouseName\":\"\"}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(snowflake_config_text(c.settings, c.credentials), c.text);
  }
}

}  // namespace
}  // namespace data_science_shared_scripts_test
}  // namespace tamric::data_science::v14::shared
