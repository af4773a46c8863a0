/*
 * Assembles the validation sub-graph of one table and writes the two JSON files it feeds to the
 * validation script. build_sub_graph first makes sure that the environment, the script and the
 * check program are in the list, adding what is missing, then appends the table's own files, the
 * validation container and the containers that read its output. The nodes are linked by names
 * derived from the table id. Mounts hold views of those names, so the order in which strings are
 * stored, moved and used matters throughout.
 */
#include "validation/shared/frame.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <span>
#include <utility>

#include "compiler/text.h"
#include "environment/env.h"
#include "templates/embedded.h"

namespace tamric::validation::shared {

namespace env = environment;

namespace {

// The commands of the nodes that read the validation's output.
constexpr std::string_view kLogCommand[] = {"sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"};
// These arrays are template arguments of encoded_command, so they have to be constants with static
// storage rather than locals of the function using them.
constexpr std::string_view kReportCommand[] = {"cp", "/input/validation/validation-report.json",
                                               "/output/validation-report.json"};
constexpr std::string_view kCheckCommand[] = {"python", "/input/check_validation.py"};

// A list of strings made from views, each copied once (a braced list of
// strings would be copied twice).
std::vector<std::string> texts(std::initializer_list<std::string_view> views) {
  std::vector<std::string> out;
  out.reserve(views.size());
  for (std::string_view view : views) out.emplace_back(view);
  return out;
}

// The environment builder has no failure of its own.
void add_environment(std::vector<proto::ConfigurationElement>& elements, std::string_view environment_id,
                     const VersionTraits& traits, const Enclaves& enclaves) {
  // The two empty options leave the memory settings of the environment's containers unset. The
  // activation script is appended last, and build_sub_graph later looks for it to learn whether
  // the environment exists.
  env::add_environment_creation_nodes(environment_id, elements, templates::get(traits.requirements),
                                      enclaves.static_content_specification_id,
                                      enclaves.static_content_worker_protocol, enclaves.python_specification_id,
                                      enclaves.python_worker_protocol, std::nullopt, std::nullopt);
  env::add_environment_activation_script_node(environment_id, elements, enclaves.static_content_specification_id,
                                              enclaves.static_content_worker_protocol);
}

}  // namespace

std::string validation_config_file(ValidationConfigArg config) {
  std::string out;
  append_validation_config_file(out, config);
  return out;
}

void append_validation_config_file(std::string& out, ValidationConfigArg config) {
  const auto hashed = [](const validation_config::ColumnValidationV0& column) { return column.hash_with.has_value(); };
  // Without a hashed column the configuration is written as it stands, which spares the copy
  // below. An empty column list takes this way too.
  if (std::none_of(config.columns.begin(), config.columns.end(), hashed)) {
    validation_config::ValidationConfig::append_json(out, config);
    return;
  }
  // The argument is read only, so the columns are changed in a copy. A column with hash_with set
  // has its former format type replaced and the algorithm removed; its neighbours are left alone.
  validation_config::ValidationConfigV0 copy = config;
  for (validation_config::ColumnValidationV0& column : copy.columns) {
    if (column.hash_with.has_value()) {
      column.format_type = validation_config::FormatType::HashSha256Hex;
      column.hash_with.reset();
    }
  }
  validation_config::ValidationConfig::append_json(out, copy);
}

std::string package_arguments_json(const PackageArguments& arguments) {
  auto boolean = [](bool value) { return value ? "true" : "false"; };
  // Written by hand because the members are three plain truth values and nothing needs escaping.
  // The default arguments give false for each of them.
  std::string out = "{\"should_write_parquet\":";
  out += boolean(arguments.should_write_parquet);
  out += ",\"force_spark_validation\":";
  out += boolean(arguments.force_spark_validation);
  out += ",\"should_drop_invalid_rows\":";
  out += boolean(arguments.should_drop_invalid_rows);
  out += '}';
  return out;
}

// Fails in a single case, a shared environment of which one half is missing, and that is found
// before anything is appended, so the list is then unchanged. Calling it for several tables on one
// list reuses the shared nodes; the table's own nodes are appended without a lookup, so a table id
// should occur once.
Status build_sub_graph(ElementList list, const VersionTraits& traits, const TableRequest& request) {
  std::vector<proto::ConfigurationElement>& elements = list.elements;
  const Enclaves& enclaves = request.enclaves;
  // The validation node's dependencies. Its mounts view texts held here: the
  // list is reserved for all of them, so they stay where they are, also when
  // the list moves into the node.
  std::vector<std::string> dependencies;
  // Six is the largest count: input, script, configuration, arguments and the two environment
  // mounts. Without an environment three are used.
  dependencies.reserve(6);
  dependencies.emplace_back(request.input_node_id);
  dependencies.emplace_back(kScriptNode);
  const std::string& config_name = dependencies.emplace_back(compiler::concat(request.table_id, "_validation_config"));
  std::string validation_name = compiler::concat(request.table_id, "_validation");
  const bool with_environment = traits.environment != Environment::kNone;
  // Stays empty without an environment, where no arguments node is written or mounted.
  const std::string args_name = with_environment ? compiler::concat(request.table_id, "_validation_args") : std::string();

  // The script node is looked for before a per-table environment is added.
  bool has_script = list.contains(kScriptNode);
  std::string environment_id;
  switch (traits.environment) {
    case Environment::kNone:
      break;
    case Environment::kPerTable:
      // Only the activation script tells whether the environment is there.
      environment_id = validation_name;
      // For table "t1" this looks for "t1_validation_env_activation_script".
      if (!list.contains(compiler::concat(environment_id, "_env_activation_script"))) {
        add_environment(elements, environment_id, traits, enclaves);
      }
      break;
    case Environment::kShared: {
      environment_id = std::string(kSharedEnvironmentId);
      const bool has_activation = list.contains(compiler::concat(environment_id, "_env_activation_script"));
      const bool has_creation = list.contains(compiler::concat(environment_id, "_env_create"));
      // Both nodes or neither: with one of them present, adding the environment would append an id
      // twice, and going on would mount a node that does not exist.
      if (has_activation != has_creation) return fail(std::string(kBrokenEnvironment));
      if (!has_activation) add_environment(elements, environment_id, traits, enclaves);
      has_script = list.contains(kScriptNode);
      break;
    }
  }

  if (!has_script) {
    const std::string_view script = templates::get(traits.script);
    if (traits.script_version.empty()) {
      append_static_content(elements, std::string(kScriptNode), script, enclaves);
    } else {
      // The rendered text needs to live just for this call, since its bytes are copied into the
      // node's configuration.
      append_static_content(elements, std::string(kScriptNode),
                            templates::render(script, {{"version", traits.script_version}}), enclaves);
    }
  }
  // The first table appends the check program, and later tables on the same list find it here.
  if (!list.contains(kCheckNode)) {
    append_static_content(elements, std::string(kCheckNode), templates::get(kCheckScript), enclaves);
  }
  if (with_environment) {
    append_static_content(elements, args_name, package_arguments_json(request.arguments), enclaves);
  }
  {
    // Written straight into the node's configuration, after room for its framing.
    std::string framed(kStaticContentHeadroom, '\0');
    // The JSON lands behind the reserved bytes, so append_static_content_framed can put the
    // framing in front and take over the string instead of copying a large configuration.
    append_validation_config_file(framed, request.validation_config);
    append_static_content_framed(elements, config_name, std::move(framed), enclaves);
  }

  // Room for the arguments' and the environment's mounts as well.
  Mount mount_list[6] = {{"run_validation.py", kScriptNode},
                         {"validation_config", config_name},
                         {"input_data", request.input_node_id}};
  // Counts the entries filled in above; the remaining three are for the arguments and the two
  // environment mounts.
  std::size_t mount_count = 3;
  if (with_environment) {
    mount_list[mount_count++] = {"args.json", args_name};
    dependencies.push_back(args_name);
    std::vector<proto::ContainerMountPoint> environment_mounts;
    const std::vector<std::string> words =
        env::activate_environment(environment_id, environment_id, "run_validation.py", environment_mounts);
    for (const proto::ContainerMountPoint& point : environment_mounts) {
      // Guards both limits. One mount more would write past the array, and one dependency more
      // could reallocate the vector and leave the configuration's mount viewing freed memory.
      if (mount_count == std::size(mount_list) || dependencies.size() == dependencies.capacity()) {
        panic("build_sub_graph: more environment mounts than expected");
      }
      // This views the strings of environment_mounts, which lives until the end of this block and
      // so outlasts the append_container call.
      mount_list[mount_count++] = {point.path, point.dependency};
      dependencies.push_back(point.dependency);
    }
    // Views into words, which must stay alive and unchanged until the container is appended.
    const std::vector<std::string_view> command(words.begin(), words.end());
    append_container(elements, validation_name, Command{command, {}}, std::span(mount_list, mount_count),
                     std::move(dependencies), true, traits.log_node, enclaves);
  } else {
    // Logs on error are always requested, logs on success just when a log node will read them.
    append_container(elements, validation_name, request.validation_command, std::span(mount_list, mount_count),
                     std::move(dependencies), true, traits.log_node, enclaves);
  }

  // The nodes reading the validation's output each mount and depend on it.
  if (traits.log_node) {
    const Mount log_mounts[] = {{"upstream", validation_name}};
    // The copy command ends in "|| :", so a missing container.log leaves the log node without that
    // file instead of making it fail.
    append_container(elements, compiler::concat(request.table_id, "_validation_log"), encoded_command<kLogCommand>(),
                     log_mounts, texts({validation_name}), true, true, enclaves);
  }

  const Mount report_mounts[] = {{"validation", validation_name}};
  // The name is copied into the dependencies here because the check node below still needs it.
  append_container(elements, compiler::concat(request.table_id, "_validation_report"), encoded_command<kReportCommand>(),
                   report_mounts, texts({validation_name}), true, false, enclaves);

  // The last reader takes the name itself, and its mount views it there.
  std::vector<std::string> check_dependencies;
  // Without this room the second emplace_back could reallocate, and validation_text, a reference
  // into the vector, would dangle.
  check_dependencies.reserve(2);
  const std::string& validation_text = check_dependencies.emplace_back(std::move(validation_name));
  check_dependencies.emplace_back(kCheckNode);
  const Mount check_mounts[] = {{"check_validation.py", kCheckNode}, {"validation", validation_text}};
  // validation_name has been moved from by now, so a further reader of the validation's output has
  // to be added before the check node.
  append_container(elements, compiler::concat(request.table_id, "_validation_check"), encoded_command<kCheckCommand>(),
                   check_mounts, std::move(check_dependencies), true, false, enclaves);
  return ok();
}

}  // namespace tamric::validation::shared
