// Container, static content, SQL and synthetic data worker configurations:
// the exact length-delimited bytes that end up in a branch's config.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "proto/worker_configuration.h"
#include "proto_test_util.h"

namespace tamric::proto {
namespace proto_worker_configuration_test {
namespace {

// Spells the length-delimited encoding in hex, so an expected string begins with the varint length
// of the body. A message with nothing to write is just 00.
template <HasSchema M>
std::string ld_hex(const M& m) {
  return spaced_hex(encode_length_delimited(m));
}

// --- container -----------------------------------------------------------------

ContainerWorkerConfiguration container(ContainerTaskConfiguration task) {
  ContainerWorkerConfiguration c;
  c.task = std::move(task);
  return c;
}

TEST(ContainerWorkerConfiguration, AbsentAndEmptyTask) {
  EXPECT_EQ(ld_hex(ContainerWorkerConfiguration{}), "00");
  // A default task is still a present one: it is written as tag 0a with length 00, and those two
  // bytes give the leading 02.
  EXPECT_EQ(ld_hex(container({})), "02 0a 00");
}

// A row sets one field, or the two log flags together, on a default task, so its hex also proves
// that the untouched fields write nothing.
TEST(ContainerWorkerConfiguration, TaskFields) {
  struct Row {
    const char* what;
    ContainerTaskConfiguration task;
    const char* hex;  // the task body
  };
  // Applies a setter to a default task and returns the result. The setters must take auto&,
  // otherwise they would change a copy and the row would test an empty task.
  auto with = [](auto set) {
    ContainerTaskConfiguration t;
    set(t);
    return t;
  };
  // Optional fields and repeated elements are written as soon as they are present, even when empty
  // or zero: memory 0 gives 30 00. For 300 the low seven bits are 2c, which becomes ac with the
  // continuation bit, and the remaining 2 follows, so the value is ac 02. The ratio is a fixed
  // four-byte float, low byte first.
  std::vector<Row> rows = {
      {"empty command element", with([](auto& t) { t.command = {""}; }), "0a 00"},
      {"command", with([](auto& t) { t.command = {"python", "/input/s.py"}; }),
       "0a 06 70 79 74 68 6f 6e 0a 0b 2f 69 6e 70 75 74 2f 73 2e 70 79"},
      {"mount point", with([](auto& t) { t.mount_points = {{"a", "n"}}; }), "12 06 0a 01 61 12 01 6e"},
      {"empty mount point", with([](auto& t) { t.mount_points = {{}}; }), "12 00"},
      {"output path", with([](auto& t) { t.output_path = "/output"; }), "1a 07 2f 6f 75 74 70 75 74"},
      {"log flags", with([](auto& t) { t.include_logs_on_error = t.include_logs_on_success = true; }),
       "20 01 28 01"},
      {"memory present at 0", with([](auto& t) { t.minimum_container_memory_size = 0; }), "30 00"},
      {"memory", with([](auto& t) { t.minimum_container_memory_size = 300; }), "30 ac 02"},
      {"ratio present at 0.0", with([](auto& t) { t.extra_chunk_cache_size_to_available_memory_ratio = 0.0F; }),
       "3d 00 00 00 00"},
      {"ratio present at -0.0",
       with([](auto& t) { t.extra_chunk_cache_size_to_available_memory_ratio = -0.0F; }), "3d 00 00 00 80"},
      {"ratio 0.5", with([](auto& t) { t.extra_chunk_cache_size_to_available_memory_ratio = 0.5F; }),
       "3d 00 00 00 3f"},
      {"network rule not set", with([](auto& t) { t.network_access.emplace(); }), "42 00"},
      {"unrestricted network",
       with([](auto& t) { t.network_access.emplace().rule = ContainerNetworkAccessUnrestricted{}; }),
       "42 02 0a 00"},
      {"restricted network",
       with([](auto& t) {
         // The empty second entry must survive as 0a 00. The list is then 3 + 2 = 5 bytes, and
         // with its own tag and length the rule takes 7.
         t.network_access.emplace().rule = ContainerNetworkAccessList{{"h", ""}};
       }),
       "42 07 12 05 0a 01 68 0a 00"},
      {"empty restricted list",
       with([](auto& t) { t.network_access.emplace().rule = ContainerNetworkAccessList{}; }), "42 02 12 00"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(body_hex(row.task), row.hex) << row.what;
    auto c = container(row.task);
    // The wrapper costs one tag byte plus the varint of the body's length: the 8-byte mount point
    // body becomes 8 + 1 + 1 = 10.
    EXPECT_EQ(encoded_size(c), encoded_size(row.task) + 1 + varint_size(encoded_size(row.task))) << row.what;
  }
}

// The fields are set from the highest number down to the lowest, so the ascending order of the
// output can come from the encoder alone, not from the assignments.
TEST(ContainerWorkerConfiguration, FieldsInNumberOrder) {
  ContainerTaskConfiguration t;
  t.network_access.emplace().rule = ContainerNetworkAccessUnrestricted{};
  t.extra_chunk_cache_size_to_available_memory_ratio = 1.0F;
  t.minimum_container_memory_size = 1;
  t.include_logs_on_success = true;
  t.include_logs_on_error = true;
  t.output_path = "/o";
  t.mount_points = {{"p", "d"}};
  t.command = {"c"};
  EXPECT_EQ(ld_hex(container(t)),
            "20 0a 1e 0a 01 63 12 06 0a 01 70 12 01 64 1a 02 2f 6f 20 01 28 01 30 01 3d 00 00 80 3f 42 02 0a 00");
}

// --- static content ------------------------------------------------------------

TEST(StaticContentConfiguration, Cases) {
  StaticContentConfiguration s;
  EXPECT_EQ(ld_hex(s), "00");
  // Unset, EmptyStaticContent and a StaticContent without bytes are three different states on the
  // wire: nothing, 0a 00 and 12 00.
  s.configuration = EmptyStaticContent{};
  EXPECT_EQ(ld_hex(s), "02 0a 00");
  s.configuration = StaticContent{};
  EXPECT_EQ(ld_hex(s), "02 12 00");
  // The explicit length 2 keeps the NUL; built from the literal alone, the string would stop after
  // the a.
  s.configuration = StaticContent{std::string("a\0", 2)};
  EXPECT_EQ(ld_hex(s), "06 12 04 0a 02 61 00");
}

// The inner message keeps its own length prefix as part of the content. It encodes to 05 12 03 0a
// 01 53, six bytes, which become 0a 06 plus content (8), then 12 08 plus that (10, or 0a).
TEST(StaticContentConfiguration, WrapsAnotherLengthDelimitedConfiguration) {
  SqlWorkerConfiguration sql;
  sql.configuration = SqlComputationConfiguration{"S", std::nullopt, {}, {}};
  StaticContentConfiguration s;
  s.configuration = StaticContent{encode_length_delimited(sql)};
  EXPECT_EQ(ld_hex(s), "0a 12 08 0a 06 05 12 03 0a 01 53");
}

TEST(StaticContentConfiguration, LargeContentTakesAMultiByteLength) {
  StaticContentConfiguration s;
  s.configuration = StaticContent{std::string(200, 'x')};
  std::string out = encode_length_delimited(s);
  // StaticContent: 0a c8 01 + 200 = 203 bytes; the case: 12 cb 01 + 203 = 206.
  ASSERT_EQ(out.size(), 2u + 206);
  // These eight bytes are all the framing there is; the 200 content bytes follow. 206 is 128 + 78,
  // so its varint is ce 01.
  EXPECT_EQ(spaced_hex(out.substr(0, 8)), "ce 01 12 cb 01 0a c8 01");
}

// --- SQL -----------------------------------------------------------------------

TEST(SqlWorkerConfiguration, Cases) {
  struct Row {
    const char* what;
    SqlWorkerConfiguration config;
    const char* hex;
  };
  // Taking the variant itself lets a row pass either a validation or a computation configuration.
  auto sql = [](SqlWorkerConfiguration::Configuration c) {
    SqlWorkerConfiguration s;
    s.configuration = std::move(c);
    return s;
  };
  SqlComputationConfiguration full;
  full.statement = "SELECT 1";
  full.privacy_filter = SqlPrivacyFilter{5};
  // An empty constraint and an empty mapping still count as elements and must come out as 1a 00
  // and 22 00.
  full.constraints = {SqlConstraint{}, SqlConstraint{"c"}};
  full.table_dependency_mappings = {{"t", "n"}, {}};
  SqlComputationConfiguration zero_filter;
  zero_filter.privacy_filter = SqlPrivacyFilter{0};
  SqlValidationConfiguration with_schema;
  SqlNamedColumn named;
  // An empty name is present and gives 0a 00, unlike the last column of the schema, which has no
  // name and an empty body.
  named.name = "";
  SqlNamedColumn typed;
  typed.name = "a";
  typed.column_type = SqlColumnType{SqlPrimitiveType::Float, true};
  SqlNamedColumn string_column;
  string_column.column_type = SqlColumnType{SqlPrimitiveType::String, false};
  SqlNamedColumn integer_column;
  // Integer is the enum's zero value, so a non-nullable integer type writes an empty body, 12 00,
  // where String writes 08 01.
  integer_column.column_type = SqlColumnType{SqlPrimitiveType::Integer, false};
  // The five columns take 4 + 11 + 6 + 4 + 2 = 27 bytes, the 1b in the expected text.
  with_schema.table_schema = SqlTableSchema{{named, typed, string_column, integer_column, SqlNamedColumn{}}};
  std::vector<Row> rows = {
      {"not set", SqlWorkerConfiguration{}, "00"},
      {"validation without schema", sql(SqlValidationConfiguration{}), "02 0a 00"},
      {"validation with empty schema", sql(SqlValidationConfiguration{SqlTableSchema{}}), "04 0a 02 0a 00"},
      {"validation columns", sql(with_schema),
       "1f 0a 1d 0a 1b 0a 02 0a 00 0a 09 0a 01 61 12 04 08 02 10 01 0a 04 12 02 08 01 0a 02 12 00 0a 00"},
      {"empty computation", sql(SqlComputationConfiguration{}), "02 12 00"},
      {"privacy filter at zero", sql(zero_filter), "04 12 02 12 00"},
      {"full computation", sql(full),
       "21 12 1f 0a 08 53 45 4c 45 43 54 20 31 12 02 08 05 1a 00 1a 03 0a 01 63 22 06 0a 01 74 12 01 6e 22 00"},
  };
  for (const auto& row : rows) EXPECT_EQ(ld_hex(row.config), row.hex) << row.what;
}

// --- synthetic data ------------------------------------------------------------

TEST(SyntheticDataWorkerConfiguration, ColumnsFlagAndEpsilon) {
  struct Row {
    const char* what;
    SyntheticDataWorkerConfiguration config;
    const char* hex;
  };
  auto with = [](auto set) {
    SyntheticDataWorkerConfiguration s;
    set(s);
    return s;
  };
  // Epsilon has no presence of its own, so both zeros are left out, unlike the container's cache
  // ratio; NaN is not equal to zero and is written. An index of -1 is sign-extended to 64 bits,
  // which takes ten varint bytes.
  std::vector<Row> rows = {
      {"nothing masked", {}, "00"},
      {"epsilon 0.0", with([](auto& s) { s.epsilon = 0.0F; }), "00"},
      {"epsilon -0.0", with([](auto& s) { s.epsilon = -0.0F; }), "00"},
      {"epsilon NaN", with([](auto& s) { s.epsilon = std::numeric_limits<float>::quiet_NaN(); }),
       "05 1d 00 00 c0 7f"},
      {"epsilon 1.5", with([](auto& s) { s.epsilon = 1.5F; }), "05 1d 00 00 c0 3f"},
      {"statistics", with([](auto& s) { s.output_original_data_statistics = true; }), "02 10 01"},
      {"column of index 0, integer, mask 0",
       with([](auto& s) {
         // Index 0 is left out, while the type and the mask are present and so leave 12 00 and 1a
         // 00 behind.
         s.columns = {{0, SqlColumnType{SqlPrimitiveType::Integer, false}, SyntheticDataMask{0}}};
       }),
       "06 0a 04 12 00 1a 00"},
      {"float nullable column, email mask",
       with([](auto& s) { s.columns = {{3, SqlColumnType{SqlPrimitiveType::Float, true}, SyntheticDataMask{7}}}; }),
       "0e 0a 0c 08 03 12 04 08 02 10 01 1a 02 08 07"},
      {"negative index takes ten bytes",
       with([](auto& s) { s.columns = {{-1, std::nullopt, std::nullopt}}; }),
       "0d 0a 0b 08 ff ff ff ff ff ff ff ff ff 01"},
      {"everything in order",
       with([](auto& s) {
         // Set in reverse, as in the container test; the empty second column must still appear as
         // 0a 00.
         s.epsilon = 2.0F;
         s.output_original_data_statistics = true;
         s.columns = {{1, SqlColumnType{SqlPrimitiveType::String, false}, SyntheticDataMask{10}}, {}};
       }),
       "15 0a 0a 08 01 12 02 08 01 1a 02 08 0a 0a 00 10 01 1d 00 00 00 40"},
  };
  for (const auto& row : rows) EXPECT_EQ(ld_hex(row.config), row.hex) << row.what;
}

}  // namespace
}  // namespace proto_worker_configuration_test
}  // namespace tamric::proto
