/*
 * Turns a Snowflake import node into two ordinary nodes, a Python environment and a scripting
 * node, and compiles both into the caller's elements. The texts they carry come from embedded
 * templates, and each passes through a strict UTF-8 check that reports where it fails. The
 * connection settings travel as a small JSON file beside the program, and the credentials node is
 * mounted as a dependency of the scripting node.
 */
#include "data_science/v14/shared/snowflake_import.h"

#include <utility>
#include <variant>

#include "codec/utf8.h"
#include "data_science/connectors.h"
#include "json/json.h"
#include "templates/embedded.h"

namespace tamric::data_science::v14::shared {

namespace {

// The program's own record of its settings: the node's Snowflake settings
// and the credentials file's name. Declared in name order, the order the
// program's readers expect.
struct SnowflakeImportConfig {
  // Holds the credentials node's output id, not a path: the program finds the file by that name
  // under "/input".
  std::string credentials_dependency;
  std::string database_name;
  std::string schema_name;
  std::string stage_name;
  std::string table_name;
  std::string warehouse_name;
};

constexpr auto json_schema(json::Tag<SnowflakeImportConfig>) {
  return json::record("SnowflakeImportConfig",
                      json::member("credentialsDependency", &SnowflakeImportConfig::credentials_dependency),
                      json::member("databaseName", &SnowflakeImportConfig::database_name),
                      json::member("schemaName", &SnowflakeImportConfig::schema_name),
                      json::member("stageName", &SnowflakeImportConfig::stage_name),
                      json::member("tableName", &SnowflakeImportConfig::table_name),
                      json::member("warehouseName", &SnowflakeImportConfig::warehouse_name));
}

constexpr std::string_view kRequirementsPath = "data_science/v14/requirements.txt";
constexpr std::string_view kImportScriptPath = "data_science/v14/snowflake_import.py";
constexpr std::string_view kSchemaModulePath = "data_science/v14/compute_sql_pb2.py";

}  // namespace

// A length of 0 can stand for "incomplete" because a truly bad sequence has at least one byte. For
// example, {5, 0} reads "incomplete UTF-8 sequence at byte 5" and {5, 2} reads "invalid UTF-8
// sequence of 2 bytes at byte 5".
std::string Utf8Error::text() const {
  if (invalid_length == 0) return "incomplete UTF-8 sequence at byte " + std::to_string(valid_up_to);
  return "invalid UTF-8 sequence of " + std::to_string(invalid_length) + " bytes at byte " +
         std::to_string(valid_up_to);
}

// Walks the bytes one character at a time, with i on the first byte of the next character, so on
// failure i is the length of the valid prefix. On success the view returned is the one passed in,
// not a copy, so it lives only as long as the caller's bytes. Empty input succeeds.
Result<std::string_view, Utf8Error> utf8_text(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    if (first < 0x80) {
      ++i;
      continue;
    }
    const codec::utf8::Lead lead = codec::utf8::lead(first);
    // ASCII was handled above, so no following bytes means that this byte cannot start a
    // character, as with a stray 0x80; it alone is the bad sequence.
    if (lead.following == 0) return Utf8Error{i, 1};
    // The bad sequence ends at the first byte that cannot continue it.
    for (std::size_t k = 1; k <= lead.following; ++k) {
      // The end is tested before the byte is read, which keeps the index in range. E2 82 with
      // nothing after it passes k = 1 and stops here at k = 2, giving {0, 0}.
      if (i + k >= bytes.size()) return Utf8Error{i, 0};
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      // The second byte's range depends on the lead byte, which is how UTF-8 excludes overlong
      // forms and surrogates; later bytes need only the top bits 10.
      const bool fits = k == 1 ? next >= lead.second_min && next <= lead.second_max : (next & 0xC0) == 0x80;
      // k counts the lead and the continuation bytes accepted so far, leaving out the byte that
      // did not fit. In 41 E2 28 the 28 fails at k = 1, giving {1, 1}; in E2 82 41 the 41 fails at
      // k = 2, giving {0, 2}.
      if (!fits) return Utf8Error{i, k};
    }
    i += lead.following + 1;
  }
  return bytes;
}

Result<std::string_view> embedded_text(std::string_view bytes, std::string_view name) {
  auto text = utf8_text(bytes);
  if (!text.has_value()) {
    return fail("Failed to convert " + std::string(name) + " to string: " + text.error().text());
  }
  return *text;
}

std::string protobuf_schema_text_error(Utf8Error error) {
  return "Failed to convert protobuf schema to string: " + error.text();
}

Result<std::string_view> protobuf_schema_text(std::string_view bytes) {
  auto text = utf8_text(bytes);
  if (!text.has_value()) return fail(protobuf_schema_text_error(text.error()));
  return *text;
}

Result<std::string_view> requirements_txt() {
  return embedded_text(templates::get(kRequirementsPath), "REQUIREMENTS_TXT");
}

Result<std::string_view> snowflake_import_py() {
  return embedded_text(templates::get(kImportScriptPath), "SNOWFLAKE_IMPORT_PY");
}

Result<std::string_view> compute_sql_pb2_py() { return protobuf_schema_text(templates::get(kSchemaModulePath)); }

std::string snowflake_config_text(const SnowflakeConfig& settings, std::string_view credentials_output_id) {
  // The initializers are matched by position and all six fields are strings, so a swapped pair
  // would still compile and write values under the wrong keys. Keep this order equal to the
  // struct's.
  const SnowflakeImportConfig config{std::string(credentials_output_id), settings.database_name,
                                     settings.schema_name,               settings.stage_name,
                                     settings.table_name,                settings.warehouse_name};
  return json::to_string(config);
}

v9::shared::ContainerExtension snowflake_container_extension() {
  return v9::shared::ContainerExtension{proto::ContainerNetworkAccessUnrestricted{}};
}

// Both nodes are compiled under the rule passed in, not under this version's kNodeRule, so a later
// version gets its own validation format. The first failing step ends the import. The environment
// is compiled before the program and schema texts are checked, so its failure is reported ahead of
// theirs.
Status compile_snowflake_import(const NodeV9& node, const ImportConnectorNodeV9& connector,
                                std::string credentials_output_id, v9::shared::Elements& elements,
                                const v9::shared::WorkerProtocols& worker_protocols,
                                const v9::shared::NodeTableV9& nodes, bool force_spark_validation,
                                const v9::shared::NodeRule& rule) {
  // The connector must hold Snowflake settings: std::get throws for any other kind, so the caller
  // has to choose by kind first.
  const auto& settings = std::get<SnowflakeConfig>(connector.kind.value);
  const std::string_view requirements = TRY(requirements_txt());

  PythonEnvironmentComputationNode python;
  python.static_content_specification_id = std::string(kSnowflakeDriverSpecificationId);
  python.scripting_specification_id = connector.specification_id;
  python.requirements_txt_content = std::string(requirements);
  // The environment's id and name are the same fixed text, which the scripting node repeats in its
  // PythonOptions to select it.
  const NodeV9 environment{std::string(kSnowflakeEnvironmentId), std::string(kSnowflakeEnvironmentId),
                           NodeKindV9{ComputationNodeV9{
                               ComputationNodeKindV9{EnvironmentComputationNode{std::move(python)}}}}};
  TRY(v9::shared::compile_node_with(environment, elements, worker_protocols, nodes, force_spark_validation, rule));

  const std::string_view program = TRY(snowflake_import_py());
  // Must come before credentials_output_id is moved into the dependencies below; afterwards the
  // settings would be built from a moved-from string.
  std::string config = snowflake_config_text(settings, credentials_output_id);
  const std::string_view schema_module = TRY(compute_sql_pb2_py());

  ScriptingComputationNodeV9 scripting;
  scripting.static_content_specification_id = std::string(kSnowflakeDriverSpecificationId);
  scripting.scripting_specification_id = connector.specification_id;
  scripting.scripting_language.value = PythonOptions{std::string(kSnowflakeEnvironmentId)};
  scripting.output = std::string(kSnowflakeOutputDirectory);
  scripting.main_script = Script{std::string(kSnowflakeMainScriptName), std::string(program)};
  scripting.additional_scripts.push_back(Script{std::string(kSnowflakeConfigFileName), std::move(config)});
  scripting.additional_scripts.push_back(Script{std::string(kComputeSqlModuleFileName), std::string(schema_module)});
  // The program opens "/input/<credentials output id>", the name the
  // settings give; the scripting node mounts the credentials node's output
  // under that node's name.
  scripting.dependencies.push_back(std::move(credentials_output_id));
  scripting.enable_logs_on_error = true;
  scripting.enable_logs_on_success = false;
  const NodeV9 program_node{node.id, node.name,
                            NodeKindV9{ComputationNodeV9{ComputationNodeKindV9{std::move(scripting)}}}};
  return v9::shared::compile_node_with(program_node, elements, worker_protocols, nodes, force_spark_validation, rule,
                                       snowflake_container_extension());
}

}  // namespace tamric::data_science::v14::shared
