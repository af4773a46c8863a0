#include "validation/shared/frame.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "data_science/v9/env/env.h"
#include "templates/embedded.h"

namespace tamric::validation::shared {

namespace env = data_science::v9::env;

namespace {

std::string concat(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}

proto::ContainerMountPoint mount(std::string_view path, std::string_view node) {
  proto::ContainerMountPoint point;
  point.path = std::string(path);
  point.dependency = std::string(node);
  return point;
}

// Each word built once, in place (a braced list of std::string would build
// every word and then copy it).
std::vector<std::string> words(std::initializer_list<std::string_view> list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (std::string_view word : list) out.emplace_back(word);
  return out;
}

// The environment builder has no failure of its own.
void add_environment(std::vector<proto::ConfigurationElement>& elements, std::string_view environment_id,
                     const VersionTraits& traits, const Enclaves& enclaves) {
  env::add_environment_creation_nodes(environment_id, elements, templates::get(traits.requirements),
                                      enclaves.static_content_specification_id,
                                      enclaves.static_content_worker_protocol, enclaves.python_specification_id,
                                      enclaves.python_worker_protocol, std::nullopt, std::nullopt);
  env::add_environment_activation_script_node(environment_id, elements, enclaves.static_content_specification_id,
                                              enclaves.static_content_worker_protocol);
}

}  // namespace

std::string validation_config_file(ValidationConfigArg config) {
  const auto hashed = [](const validation_config::ColumnValidationV0& column) { return column.hash_with.has_value(); };
  if (std::none_of(config.columns.begin(), config.columns.end(), hashed)) {
    return validation_config::ValidationConfig::to_json(config);
  }
  validation_config::ValidationConfigV0 copy = config;
  for (validation_config::ColumnValidationV0& column : copy.columns) {
    if (column.hash_with.has_value()) {
      column.format_type = validation_config::FormatType::HashSha256Hex;
      column.hash_with.reset();
    }
  }
  return validation_config::ValidationConfig::to_json(copy);
}

std::string package_arguments_json(const PackageArguments& arguments) {
  auto boolean = [](bool value) { return value ? "true" : "false"; };
  std::string out = "{\"should_write_parquet\":";
  out += boolean(arguments.should_write_parquet);
  out += ",\"force_spark_validation\":";
  out += boolean(arguments.force_spark_validation);
  out += ",\"should_drop_invalid_rows\":";
  out += boolean(arguments.should_drop_invalid_rows);
  out += '}';
  return out;
}

Status build_sub_graph(std::vector<proto::ConfigurationElement>& elements, const VersionTraits& traits,
                       TableRequest request) {
  const Enclaves& enclaves = request.enclaves;
  const std::string config_name = concat(request.table_id, "_validation_config");
  const std::string validation_name = concat(request.table_id, "_validation");
  const std::string args_name = concat(request.table_id, "_validation_args");

  // The script node is looked for before a per-table environment is added.
  bool has_script = contains_element(elements, kScriptNode);
  std::string environment_id;
  switch (traits.environment) {
    case Environment::kNone:
      break;
    case Environment::kPerTable:
      // Only the activation script tells whether the environment is there.
      environment_id = validation_name;
      if (!contains_element(elements, concat(environment_id, "_env_activation_script"))) {
        add_environment(elements, environment_id, traits, enclaves);
      }
      break;
    case Environment::kShared: {
      environment_id = std::string(kSharedEnvironmentId);
      const bool has_activation = contains_element(elements, concat(environment_id, "_env_activation_script"));
      const bool has_creation = contains_element(elements, concat(environment_id, "_env_create"));
      if (has_activation != has_creation) return fail(std::string(kBrokenEnvironment));
      if (!has_activation) add_environment(elements, environment_id, traits, enclaves);
      has_script = contains_element(elements, kScriptNode);
      break;
    }
  }

  if (!has_script) {
    const std::string_view script = templates::get(traits.script);
    if (traits.script_version.empty()) {
      append_static_content(elements, std::string(kScriptNode), std::string(script), enclaves);
    } else {
      append_static_content(elements, std::string(kScriptNode),
                            templates::render(script, {{"version", traits.script_version}}), enclaves);
    }
  }
  if (!contains_element(elements, kCheckNode)) {
    append_static_content(elements, std::string(kCheckNode), std::string(templates::get(kCheckScript)), enclaves);
  }
  const bool with_environment = traits.environment != Environment::kNone;
  if (with_environment) {
    append_static_content(elements, args_name, package_arguments_json(request.arguments), enclaves);
  }
  append_static_content(elements, config_name, validation_config_file(request.validation_config), enclaves);

  ContainerTask validation;
  // Room for the environment's two mounts as well.
  validation.mount_points.reserve(6);
  validation.mount_points.push_back(mount("run_validation.py", kScriptNode));
  validation.mount_points.push_back(mount("validation_config", config_name));
  validation.mount_points.push_back(mount("input_data", request.input_node_id));
  validation.dependencies.reserve(6);
  validation.dependencies.emplace_back(request.input_node_id);
  validation.dependencies.emplace_back(kScriptNode);
  validation.dependencies.push_back(config_name);
  if (with_environment) {
    validation.mount_points.push_back(mount("args.json", args_name));
    validation.dependencies.push_back(args_name);
    const std::size_t own = validation.mount_points.size();
    validation.command =
        env::activate_environment(environment_id, environment_id, "run_validation.py", validation.mount_points);
    for (std::size_t i = own; i < validation.mount_points.size(); ++i) {
      validation.dependencies.push_back(validation.mount_points[i].dependency);
    }
  } else {
    validation.command = std::move(request.validation_command);
  }
  validation.include_logs_on_success = traits.log_node;
  append_container(elements, validation_name, std::move(validation), enclaves);

  // The nodes reading the validation's output each mount and depend on it.
  const auto reader = [&validation_name](std::initializer_list<std::string_view> command) {
    ContainerTask task;
    task.command = words(command);
    task.mount_points.reserve(2);
    task.dependencies.reserve(2);
    task.dependencies.push_back(validation_name);
    return task;
  };
  if (traits.log_node) {
    ContainerTask log = reader({"sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"});
    log.mount_points.push_back(mount("upstream", validation_name));
    log.include_logs_on_success = true;
    append_container(elements, concat(request.table_id, "_validation_log"), std::move(log), enclaves);
  }

  ContainerTask report = reader({"cp", "/input/validation/validation-report.json", "/output/validation-report.json"});
  report.mount_points.push_back(mount("validation", validation_name));
  append_container(elements, concat(request.table_id, "_validation_report"), std::move(report), enclaves);

  ContainerTask check = reader({"python", "/input/check_validation.py"});
  check.mount_points.push_back(mount("check_validation.py", kCheckNode));
  check.mount_points.push_back(mount("validation", validation_name));
  check.dependencies.emplace_back(kCheckNode);
  append_container(elements, concat(request.table_id, "_validation_check"), std::move(check), enclaves);
  return ok();
}

}  // namespace tamric::validation::shared
