// The validation sub-graph of one table, shared by every validation format
// version: the versions differ only in the traits and arguments they pass.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "proto/data_room.h"
#include "validation/shared/nodes.h"
#include "validation_config/validation_config.h"

namespace tamric::validation::shared {

// Names every version shares.
inline constexpr std::string_view kScriptNode = "__validation_script";
inline constexpr std::string_view kCheckNode = "__validation_check";
inline constexpr std::string_view kSharedEnvironmentId = "__validation_python_env";
inline constexpr std::string_view kCheckScript = "validation/shared/check_validation.py";
inline constexpr std::string_view kBrokenEnvironment =
    "The python environment for the validation was not constructed correctly. The environment "
    "needs to have both a creation and an activation node!";

// The table's validation configuration as the builders receive it: read
// only, the builders write a copy.
using ValidationConfigArg = const validation_config::ValidationConfigV0&;

// The "validation_config" file of the table: the configuration as version
// "v0", in which every column that names a hashing algorithm has become a
// column of hex SHA-256 digests without the algorithm (the validation program
// sees the hashed values, not the raw ones). Everything else stays as it is.
// Writing cannot fail: the configuration holds no value JSON cannot express.
std::string validation_config_file(ValidationConfigArg config);
// The same bytes, appended to out.
void append_validation_config_file(std::string& out, ValidationConfigArg config);

// Where the Python environment holding the validation package comes from.
enum class Environment {
  kNone,      // the script runs on the worker's own Python
  kPerTable,  // each table builds its own, "{id}_validation"
  kShared,    // one per data room, kSharedEnvironmentId
};

// What a version's sub-graph differs in; constants of each version.
struct VersionTraits {
  std::string_view script;        // template path of run_validation.py
  bool log_node = false;          // "{id}_validation_log", and all logs of the validation node
  Environment environment = Environment::kNone;
  std::string_view requirements;  // template path of the environment's requirements text
  // Stamped into the script's ⟦version⟧ placeholder when the script text
  // serves several versions; empty when the script has no placeholder.
  std::string_view script_version;
};

// The three truth values that the package script reads from "args.json".
struct PackageArguments {
  bool should_write_parquet = false;
  bool force_spark_validation = false;
  bool should_drop_invalid_rows = false;
};

// One table, as the caller describes it.
struct TableRequest {
  std::string_view table_id;
  std::string_view input_node_id;
  ValidationConfigArg validation_config;  // written with validation_config_file
  Enclaves enclaves;
  // Versions without an environment run this command in "{id}_validation";
  // the others run run_validation.py in their environment.
  Command validation_command;
  PackageArguments arguments;          // versions with an environment
};

// The "args.json" file: compact, members in this order.
std::string package_arguments_json(const PackageArguments& arguments);

// Appends the table's sub-graph (and the shared nodes that are still missing)
// to elements, in the order the enclave expects them.
Status build_sub_graph(ElementList elements, const VersionTraits& traits, const TableRequest& request);

}  // namespace tamric::validation::shared
