// Worker configurations of container, static content, SQL and synthetic data
// nodes. A compiler builds one, encodes it length-delimited and places the
// bytes into a branch's `config` (or into a static content node that a
// container reads). They are never read back, but recompiled rooms are
// compared byte for byte, so field order and omissions are part of the
// contract:
//
//   ContainerWorkerConfiguration c;
//   auto& task = c.task.emplace();
//   task.command = {"python", "/input/script.py"};
//   task.output_path = "/output";
//   branch.config = proto::encode_length_delimited(c);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "proto/codec.h"

namespace tamric::proto {

// --- container -----------------------------------------------------------------

struct ContainerMountPoint {
  std::string path;        // relative to /input
  std::string dependency;  // the node whose output is mounted
};

// Holds no data: being the chosen case of a rule is all it says.
struct ContainerNetworkAccessUnrestricted {};

// An empty list is still a chosen case, so it stays distinct from an unset rule.
struct ContainerNetworkAccessList {
  std::vector<std::string> entries;
};

struct ContainerNetworkAccess {
  using Rule = std::variant<ContainerNetworkAccessUnrestricted, ContainerNetworkAccessList>;
  // Three states: unset, unrestricted or a list. The alternatives must stay in the order of the
  // cases in the schema below, because those cases name no C++ type.
  std::optional<Rule> rule;
};

struct ContainerTaskConfiguration {
  // One item per argument, not one shell line; the order of the items is the order in the encoded
  // bytes.
  std::vector<std::string> command;
  std::vector<ContainerMountPoint> mount_points;
  std::string output_path;
  bool include_logs_on_error = false;
  bool include_logs_on_success = false;
  // Optional, so that a given 0 can be told from no value at all; the plain bools above cannot
  // make that distinction.
  std::optional<std::uint64_t> minimum_container_memory_size;
  std::optional<float> extra_chunk_cache_size_to_available_memory_ratio;
  // Left absent except on the containers that must reach outside services
  // (environment creation installs packages; the Snowflake connector).
  std::optional<ContainerNetworkAccess> network_access;
};

struct ContainerWorkerConfiguration {
  // Unset until emplaced; a configuration without a task has no field to write and encodes to an
  // empty message.
  std::optional<ContainerTaskConfiguration> task;
};

// --- static content ------------------------------------------------------------

struct EmptyStaticContent {};

struct StaticContent {
  std::string content;  // bytes
};

// The compilers always use the content case, also for an empty file.
struct StaticContentConfiguration {
  using Configuration = std::variant<EmptyStaticContent, StaticContent>;
  // StaticContent with an empty string is a set case and differs from both EmptyStaticContent and
  // an unset optional.
  std::optional<Configuration> configuration;
};

// --- SQL -----------------------------------------------------------------------

// Note the order: "string" is 1 and "float" is 2.
enum class SqlPrimitiveType : std::int32_t { Integer = 0, String = 1, Float = 2 };

// Used by SQL table schemas and by synthetic data columns alike, so a change to it or to its table
// alters the bytes of both.
struct SqlColumnType {
  SqlPrimitiveType primitive_type = SqlPrimitiveType::Integer;
  bool nullable = false;
};

struct SqlNamedColumn {
  // A column without a name is distinct from one whose name is the empty string.
  std::optional<std::string> name;
  std::optional<SqlColumnType> column_type;
};

struct SqlTableSchema {
  std::vector<SqlNamedColumn> columns;
};

struct SqlValidationConfiguration {
  std::optional<SqlTableSchema> table_schema;
};

struct SqlPrivacyFilter {
  std::uint64_t minimum_rows_count = 0;
};

// A message around one string rather than a bare string, so each constraint carries its own key
// and length inside the outer one.
struct SqlConstraint {
  std::string text;
};

struct SqlTableDependencyMapping {
  std::string table_name;
  std::string dependency;
};

struct SqlComputationConfiguration {
  std::string statement;
  // No filter and a filter with a minimum of 0 are different: the second still writes the field,
  // with an empty message in it.
  std::optional<SqlPrivacyFilter> privacy_filter;
  std::vector<SqlConstraint> constraints;
  std::vector<SqlTableDependencyMapping> table_dependency_mappings;
};

struct SqlWorkerConfiguration {
  using Configuration = std::variant<SqlValidationConfiguration, SqlComputationConfiguration>;
  // As with the network rule, the order of the alternatives has to match the order of the oneof
  // cases in the table.
  std::optional<Configuration> configuration;
};

// --- synthetic data ------------------------------------------------------------

struct SyntheticDataMask {
  // The position of the JSON mask type in: genericString, genericNumber,
  // name, address, postcode, phoneNumber, socialSecurityNumber, email, date,
  // timestamp, iban.
  std::int32_t mask_type = 0;
};

struct SyntheticDataColumn {
  // Carried explicitly rather than taken from the position in the columns list, so reordering that
  // list does not renumber the columns.
  std::int32_t index = 0;
  std::optional<SqlColumnType> column_type;
  // No mask is not the same as mask type 0, which means genericString. Counting from there, email
  // is 7 and iban is 10.
  std::optional<SyntheticDataMask> mask;
};

struct SyntheticDataWorkerConfiguration {
  std::vector<SyntheticDataColumn> columns;
  bool output_original_data_statistics = false;
  float epsilon = 0.0F;  // left out at ±0.0; a NaN is written
};

// --- tables --------------------------------------------------------------------

template <>
inline constexpr auto schema<ContainerMountPoint> = message_schema<ContainerMountPoint>(
    "ContainerMountPoint",
    text(1, "path", &ContainerMountPoint::path),
    text(2, "dependency", &ContainerMountPoint::dependency));

// With no entries the message body is empty. As the first case of the network rule it still takes
// two bytes, 0A 00: the key of field 1, then length 0. Tables of nested messages stand before the
// tables that hold them, since a specialization must be declared before a use that would
// instantiate the primary template.
template <>
inline constexpr auto schema<ContainerNetworkAccessUnrestricted> =
    message_schema<ContainerNetworkAccessUnrestricted>("ContainerNetworkAccessUnrestricted");

// A repeated text writes its key again for each item: the entries "a" and "b" give 0A 01 61 0A 01
// 62.
template <>
inline constexpr auto schema<ContainerNetworkAccessList> = message_schema<ContainerNetworkAccessList>(
    "ContainerNetworkAccessList", text(1, "entries", &ContainerNetworkAccessList::entries));

// The first case belongs to the variant's first alternative and the second to its second. Swapping
// two lines here without swapping the variant would put the wrong message under a field number.
template <>
inline constexpr auto schema<ContainerNetworkAccess> = message_schema<ContainerNetworkAccess>(
    "ContainerNetworkAccess",
    oneof("rule", &ContainerNetworkAccess::rule,
          message_case(1, "unrestricted", "Unrestricted"),
          message_case(2, "restricted", "Restricted")));

// Both the numbers and the order of these entries shape the bytes that recompiled rooms are
// compared by. A new field needs an unused number, and should be left out at its default so that
// existing configurations encode as before. Numbers up to 15 keep the key to one byte; the float
// at 7, for example, has key 3D (7 << 3 | 5) and then four bytes.
template <>
inline constexpr auto schema<ContainerTaskConfiguration> = message_schema<ContainerTaskConfiguration>(
    "ContainerTaskConfiguration",
    text(1, "command", &ContainerTaskConfiguration::command),
    message(2, "mount_points", &ContainerTaskConfiguration::mount_points),
    text(3, "output_path", &ContainerTaskConfiguration::output_path),
    boolean(4, "include_logs_on_error", &ContainerTaskConfiguration::include_logs_on_error),
    boolean(5, "include_logs_on_success", &ContainerTaskConfiguration::include_logs_on_success),
    uint64(6, "minimum_container_memory_size", &ContainerTaskConfiguration::minimum_container_memory_size),
    float32(7, "extra_chunk_cache_size_to_available_memory_ratio",
            &ContainerTaskConfiguration::extra_chunk_cache_size_to_available_memory_ratio),
    message(8, "network_access", &ContainerTaskConfiguration::network_access));

template <>
inline constexpr auto schema<ContainerWorkerConfiguration> = message_schema<ContainerWorkerConfiguration>(
    "ContainerWorkerConfiguration", message(1, "task", &ContainerWorkerConfiguration::task));

template <>
inline constexpr auto schema<EmptyStaticContent> = message_schema<EmptyStaticContent>("EmptyStaticContent");

// Declared as bytes and not text although the member is a std::string, because file content need
// not be UTF-8.
template <>
inline constexpr auto schema<StaticContent> =
    message_schema<StaticContent>("StaticContent", bytes(1, "content", &StaticContent::content));

// An empty file in the content case encodes as 12 00, while the empty case encodes as 0A 00, so
// the two stay apart on the wire.
template <>
inline constexpr auto schema<StaticContentConfiguration> = message_schema<StaticContentConfiguration>(
    "StaticContentConfiguration",
    oneof("configuration", &StaticContentConfiguration::configuration,
          message_case(1, "empty", "Empty"),
          message_case(2, "content", "Content")));

// Each name is tied to its enumerator, not to its position; a new enumerator needs its own line
// here to have a name.
template <>
inline constexpr auto enum_names<SqlPrimitiveType> = std::array{
    NamedValue<SqlPrimitiveType>{SqlPrimitiveType::Integer, "INTEGER"},
    NamedValue<SqlPrimitiveType>{SqlPrimitiveType::String, "STRING"},
    NamedValue<SqlPrimitiveType>{SqlPrimitiveType::Float, "FLOAT"},
};

// A nullable string column gives 08 01 10 01. A non-nullable integer has both fields at their
// defaults and gives an empty body, so only the enclosing field shows that a type was set.
template <>
inline constexpr auto schema<SqlColumnType> = message_schema<SqlColumnType>(
    "SqlColumnType",
    enumeration(1, "primitive_type", &SqlColumnType::primitive_type),
    boolean(2, "nullable", &SqlColumnType::nullable));

// A nullable integer column called "id" gives 0A 02 69 64 12 02 10 01: the name, then a two-byte
// type that holds just the nullable flag.
template <>
inline constexpr auto schema<SqlNamedColumn> = message_schema<SqlNamedColumn>(
    "SqlNamedColumn",
    text(1, "name", &SqlNamedColumn::name),
    message(2, "column_type", &SqlNamedColumn::column_type));

template <>
inline constexpr auto schema<SqlTableSchema> =
    message_schema<SqlTableSchema>("SqlTableSchema", message(1, "columns", &SqlTableSchema::columns));

template <>
inline constexpr auto schema<SqlValidationConfiguration> = message_schema<SqlValidationConfiguration>(
    "SqlValidationConfiguration", message(1, "table_schema", &SqlValidationConfiguration::table_schema));

// The count is a varint: 100 gives 08 64, and 300 needs two value bytes, 08 AC 02.
template <>
inline constexpr auto schema<SqlPrivacyFilter> = message_schema<SqlPrivacyFilter>(
    "SqlPrivacyFilter", uint64(1, "minimum_rows_count", &SqlPrivacyFilter::minimum_rows_count));

template <>
inline constexpr auto schema<SqlConstraint> =
    message_schema<SqlConstraint>("SqlConstraint", text(1, "text", &SqlConstraint::text));

template <>
inline constexpr auto schema<SqlTableDependencyMapping> = message_schema<SqlTableDependencyMapping>(
    "SqlTableDependencyMapping",
    text(1, "table_name", &SqlTableDependencyMapping::table_name),
    text(2, "dependency", &SqlTableDependencyMapping::dependency));

// Entries are written in this order whatever order the compiler fills the struct in; an empty list
// adds no bytes.
template <>
inline constexpr auto schema<SqlComputationConfiguration> = message_schema<SqlComputationConfiguration>(
    "SqlComputationConfiguration",
    text(1, "statement", &SqlComputationConfiguration::statement),
    message(2, "privacy_filter", &SqlComputationConfiguration::privacy_filter),
    message(3, "constraints", &SqlComputationConfiguration::constraints),
    message(4, "table_dependency_mappings", &SqlComputationConfiguration::table_dependency_mappings));

// The key alone tells the two cases apart: 0A opens a validation and 12 a computation.
template <>
inline constexpr auto schema<SqlWorkerConfiguration> = message_schema<SqlWorkerConfiguration>(
    "SqlWorkerConfiguration",
    oneof("configuration", &SqlWorkerConfiguration::configuration,
          message_case(1, "validation", "Validation"),
          message_case(2, "computation", "Computation")));

template <>
inline constexpr auto schema<SyntheticDataMask> =
    message_schema<SyntheticDataMask>("SyntheticDataMask", int32(1, "mask_type", &SyntheticDataMask::mask_type));

template <>
inline constexpr auto schema<SyntheticDataColumn> = message_schema<SyntheticDataColumn>(
    "SyntheticDataColumn",
    int32(1, "index", &SyntheticDataColumn::index),
    message(2, "column_type", &SyntheticDataColumn::column_type),
    message(3, "mask", &SyntheticDataColumn::mask));

// An epsilon of 0.5 is written as 1D 00 00 00 3F: the key (3 << 3 | 5), then the float's four
// bytes, lowest first.
template <>
inline constexpr auto schema<SyntheticDataWorkerConfiguration> = message_schema<SyntheticDataWorkerConfiguration>(
    "SyntheticDataWorkerConfiguration",
    message(1, "columns", &SyntheticDataWorkerConfiguration::columns),
    boolean(2, "output_original_data_statistics", &SyntheticDataWorkerConfiguration::output_original_data_statistics),
    float32(3, "epsilon", &SyntheticDataWorkerConfiguration::epsilon));

}  // namespace tamric::proto
