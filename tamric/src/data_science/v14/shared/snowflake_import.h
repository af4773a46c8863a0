// What a Snowflake import node carries into the rooms of format versions v14
// to v16: the connector requirement, the import program and its schema
// module (embedded texts, each checked as UTF-8 before use), and the
// settings file that the program reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data_science/v9/shared/node.h"
#include "error.h"

namespace tamric::data_science::v14::shared {

// Fixed names of the nodes that a Snowflake import builds.
inline constexpr std::string_view kSnowflakeDriverSpecificationId = "parvel.driver";
inline constexpr std::string_view kSnowflakeEnvironmentId = "snowflake-python-environment";
inline constexpr std::string_view kSnowflakeMainScriptName = "snowflake_import";
inline constexpr std::string_view kSnowflakeConfigFileName = "snowflake-config";
inline constexpr std::string_view kComputeSqlModuleFileName = "compute_sql_pb2.py";
inline constexpr std::string_view kSnowflakeOutputDirectory = "/output";

// Where a byte sequence stops being UTF-8: the length of its valid prefix,
// and the length of the bad sequence there (0 when the bytes end inside a
// character).
struct Utf8Error {
  std::size_t valid_up_to = 0;
  std::size_t invalid_length = 0;

  // "invalid UTF-8 sequence of N bytes at byte I" or "incomplete UTF-8
  // sequence at byte I".
  std::string text() const;
};

// The bytes as text, or where they stop being UTF-8.
Result<std::string_view, Utf8Error> utf8_text(std::string_view bytes);

// An embedded text for a node: "Failed to convert <name> to string: " and
// the UTF-8 error when its bytes are not text.
Result<std::string_view> embedded_text(std::string_view bytes, std::string_view name);

// The message of a schema module that is not text: "Failed to convert
// protobuf schema to string: " and the UTF-8 error.
std::string protobuf_schema_text_error(Utf8Error error);

// The three embedded texts ("snowflake-connector-python==3.15.0" without a
// line end; the program; the schema module), checked as above with the
// names REQUIREMENTS_TXT and SNOWFLAKE_IMPORT_PY and, for the module,
// protobuf_schema_text_error.
Result<std::string_view> requirements_txt();
Result<std::string_view> snowflake_import_py();
Result<std::string_view> compute_sql_pb2_py();
// The same check of the module's step over any bytes.
Result<std::string_view> protobuf_schema_text(std::string_view bytes);

// The "snowflake-config" file: one compact JSON line of six text members in
// name order (credentialsDependency, databaseName, schemaName, stageName,
// tableName, warehouseName). The writer cannot fail on six texts, so the
// "Failed to convert snowflake-config to string: " failure never occurs.
std::string snowflake_config_text(const SnowflakeConfig& settings, std::string_view credentials_output_id);

// The network rule of the import's container: it reaches Snowflake, so it
// is unrestricted (field 1 holding an empty message).
v9::shared::ContainerExtension snowflake_container_extension();

// The Snowflake import of the versions that have it, called after the
// credentials and specification checks with the credentials node's output
// id. It builds a Python environment "snowflake-python-environment" holding
// the connector (its five elements come first; two imports in one room
// repeat them) and a Python scripting node under the import's id and name
// that runs the import program over "snowflake-config" and the schema
// module, and compiles both under rule: the environment without a network
// rule, the program's container with snowflake_container_extension(). Its
// output is "<id>_container". A failure of either compilation is passed on
// unchanged (a missing "parvel.driver" is the environment's; credentials
// whose output id is not a node id are the program's "Node not found").
Status compile_snowflake_import(const NodeV9& node, const ImportConnectorNodeV9& connector,
                                std::string credentials_output_id, v9::shared::Elements& elements,
                                const v9::shared::WorkerProtocols& worker_protocols,
                                const v9::shared::NodeTableV9& nodes, bool force_spark_validation,
                                const v9::shared::NodeRule& rule);

}  // namespace tamric::data_science::v14::shared
