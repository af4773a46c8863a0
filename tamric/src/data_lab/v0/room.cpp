/*
 * Turns the common compute fields and a version's traits into a complete data room. compile_room
 * opens a context, places the environment and archive nodes, lets build_nodes append the rest,
 * then moves the gathered permissions and elements into the room. Both write to the same context,
 * so the order of calls is the order of elements. The list of present data sets is worked out once
 * and drives the leaves, validation, configuration, mounts and dependencies, which keeps them in
 * step. A step that fails under TRY ends the compilation with its error.
 */
#include "data_lab/v0/room.h"

#include <array>
#include <utility>

#include "compiler/attestation_element.h"
#include "data_lab/v0/layouts.h"
#include "environment/env.h"
#include "json/json.h"
#include "media_common/layouts.h"
#include "proto/codec.h"
#include "support/archive.h"
#include "templates/embedded.h"

namespace tamric::data_lab::v0 {

namespace {

using validation_config::ValidationConfigV0;

// Elements, mounts, dependencies and permissions refer to one another by these ids, so a changed
// id must reach all of its uses through the constant.
constexpr std::string_view kArchiveNode = "pv_media_dcr";
constexpr std::string_view kApiArchiveNode = "pv_media_dcr_api";
constexpr std::string_view kScriptNode = "publisher_data_statistics_script";
constexpr std::string_view kConfigNode = "data_lab_config";
constexpr std::string_view kStatisticsNode = "publisher_data_statistics";
constexpr std::string_view kAuthenticationMethod = "authentication_method";

// The statistics configuration ("datalab_config.json"). With WriteNull an
// absent data set is written as null, otherwise it is left out.
struct DataLabDatasetPath {
  std::string path;
};
constexpr auto json_schema(json::Tag<DataLabDatasetPath>) {
  return json::record("DataLabDatasetPath", json::member("path", &DataLabDatasetPath::path));
}

// The flag changes no member; it only makes two distinct types, so that each can have a
// json_schema of its own.
template <bool WriteNull>
struct DataLabConfigOf {
  DataLabDatasetPath dataset_users;
  std::optional<DataLabDatasetPath> dataset_segments;
  std::optional<DataLabDatasetPath> dataset_demographics;
  std::optional<DataLabDatasetPath> dataset_embeddings;
};
template <bool WriteNull>
constexpr auto json_schema(json::Tag<DataLabConfigOf<WriteNull>>) {
  using C = DataLabConfigOf<WriteNull>;
  // With users alone, the first form writes "dataset_segments", "dataset_demographics" and
  // "dataset_embeddings" as null, while the second writes "dataset_users" and nothing else. A new
  // member has to be added to both branches.
  if constexpr (WriteNull) {
    return json::record("DataLabConfig", json::member("dataset_users", &C::dataset_users),
                        json::optional_member("dataset_segments", &C::dataset_segments),
                        json::optional_member("dataset_demographics", &C::dataset_demographics),
                        json::optional_member("dataset_embeddings", &C::dataset_embeddings));
  } else {
    return json::record("DataLabConfigV0", json::member("dataset_users", &C::dataset_users),
                        json::omittable_member("dataset_segments", &C::dataset_segments),
                        json::omittable_member("dataset_demographics", &C::dataset_demographics),
                        json::omittable_member("dataset_embeddings", &C::dataset_embeddings));
  }
}

// One present data set. The id is a view of the text behind the traits' data_set_ids, so that text
// must outlive the list.
struct DataSet {
  DataSetKind kind;
  std::string_view id;
  ValidationConfigV0 layout;
};

// For "dataset_users" this gives "/input/dataset_users", or "/input/dataset_users/dataset.parquet"
// with kParquetFiles. The part after "/input/" must equal the mount path that
// validation_node_name_pairs gives the data set.
std::string statistics_path(std::string_view id, StatisticsPaths paths) {
  std::string path = "/input/" + std::string(id);
  if (paths == StatisticsPaths::kParquetFiles) path += "/dataset.parquet";
  return path;
}

// The members are the data set kinds; each path names the data set's node
// (mounted under its id).
template <bool WriteNull>
std::string config_json(const std::vector<DataSet>& data_sets, StatisticsPaths paths) {
  DataLabConfigOf<WriteNull> config;
  // A kind missing from the list leaves its optional empty. The users member is not optional and
  // relies on present_data_sets putting users in every list.
  for (const DataSet& data_set : data_sets) {
    DataLabDatasetPath path{statistics_path(data_set.id, paths)};
    switch (data_set.kind) {
      case DataSetKind::kUsers: config.dataset_users = std::move(path); break;
      case DataSetKind::kSegments: config.dataset_segments = std::move(path); break;
      case DataSetKind::kDemographics: config.dataset_demographics = std::move(path); break;
      case DataSetKind::kEmbeddings: config.dataset_embeddings = std::move(path); break;
    }
  }
  return json::to_string(config);
}

// Turns the runtime path style into the compile-time flag: Parquet paths go with written nulls,
// directory paths with left-out members.
std::string statistics_config_json(const std::vector<DataSet>& data_sets, StatisticsPaths paths) {
  return paths == StatisticsPaths::kParquetFiles ? config_json<true>(data_sets, paths)
                                                 : config_json<false>(data_sets, paths);
}

std::string statistics_script(const RoomTraits& traits) {
  std::string_view text = templates::get(traits.script);
  // An empty version means the template has no placeholder to fill, so its text is used as it
  // stands, without a render.
  if (traits.script_version.empty()) return std::string(text);
  return templates::render(text, {{"version", traits.script_version}});
}

// Users always; the others when provided as data sets (segments always when
// the version does not make them optional). The embeddings count is checked
// before any layout is built.
Result<std::vector<DataSet>> present_data_sets(const DataLabCompileContext& context, const RoomTraits& traits) {
  const ComputeFields& compute = context.compute;
  // When segments are not optional the left side is already true and the provided data sets are
  // not consulted.
  const bool segments = !traits.segments_optional || provides_dataset(context.provides, "SEGMENTS_DATA");
  const bool demographics = provides_dataset(context.provides, "DEMOGRAPHICS_DATA");
  const bool embeddings = provides_dataset(context.provides, "EMBEDDINGS_DATA");
  if (embeddings) TRY(check_num_embeddings(compute.num_embeddings));
  // The kind's numeric value is the index into data_set_ids, so DataSetKind and DataSetIds must
  // keep the same order: kSegments is 1 and picks "dataset_segments" from the default ids.
  const auto entry = [&traits](DataSetKind kind, ValidationConfigV0 layout) {
    return DataSet{kind, traits.data_set_ids[static_cast<std::size_t>(kind)], std::move(layout)};
  };
  std::vector<DataSet> data_sets;
  // The hashing pointer must be set, though the optional it points to may be empty. The order of
  // the pushes from here on fixes the order of leaves, mounts and dependencies in the room.
  data_sets.push_back(entry(DataSetKind::kUsers, traits.users_layout(compute.matching_id_format,
                                                                     *compute.matching_id_hashing_algorithm)));
  if (segments) data_sets.push_back(entry(DataSetKind::kSegments, media_common::segments_validation_config()));
  if (demographics) {
    data_sets.push_back(entry(DataSetKind::kDemographics, media_common::demographics_validation_config()));
  }
  if (embeddings) {
    data_sets.push_back(entry(DataSetKind::kEmbeddings, traits.embeddings_layout(compute.num_embeddings)));
  }
  return data_sets;
}

// Element id and node name are both the data set id, the same id that the validation builder is
// then given as the table to validate.
void append_leaf(std::vector<proto::ConfigurationElement>& elements, std::string_view id) {
  proto::ComputeNode node;
  node.node_name = std::string(id);
  node.node = proto::ComputeNodeLeaf{true};
  proto::ConfigurationElement element;
  element.id = std::string(id);
  element.element = std::move(node);
  elements.push_back(std::move(element));
}

// Grants the publisher its rights on one data set. "dataset_users" with neither report nor log
// gets six permissions: two on the leaf, then execute and retrieve on each of
// "dataset_users_validation_check" and "dataset_users_validation_report". A report node adds two
// in third and fourth place, and a log adds two at the end.
void append_data_set_permissions(DataLabCompileContext& context, std::string_view id, const RoomTraits& traits) {
  const std::string d(id);
  std::vector<proto::Permission> list{proto::Permission::leaf_crud(d), proto::Permission::execute_compute(d)};
  if (traits.env_report_node_id != nullptr) {
    // Repeated per data set even where the environment is shared.
    const std::string report = traits.env_report_node_id(id);
    list.push_back(proto::Permission::execute_compute(report));
    list.push_back(proto::Permission::retrieve_compute_result(report));
  }
  std::vector<std::string_view> suffixes{"_validation_check", "_validation_report"};
  if (traits.validation_log_permissions) suffixes.push_back("_validation_log");
  for (std::string_view suffix : suffixes) {
    list.push_back(proto::Permission::execute_compute(d + std::string(suffix)));
    list.push_back(proto::Permission::retrieve_compute_result(d + std::string(suffix)));
  }
  context.add_permissions(std::move(list));
}

// Wraps a permission that names no node, unlike execute_compute and its like, which take an id.
proto::Permission permission(proto::Permission::Kind kind) {
  proto::Permission p;
  p.permission = std::move(kind);
  return p;
}

}  // namespace

// Keeps the order of the calls and drops no duplicates, so a repeated grant stays in the list
// twice.
void DataLabCompileContext::add_permissions(std::vector<proto::Permission> list) {
  for (proto::Permission& p : list) permissions.push_back(std::move(p));
}

bool provides_dataset(const feature::Requirements& provides, std::string_view data_type) {
  const feature::RequirementFlag flag = feature::RequirementFlag::dataset(data_type);
  return provides.optional_contains(flag) || provides.required_contains(flag);
}

// The first of each pair is the mount path and the second the node mounted there: "dataset_users"
// gives ("dataset_users", "dataset_users_validation"). The statistics script therefore finds the
// output of the validation node, not the raw leaf, under the plain data set id.
std::vector<std::pair<std::string, std::string>> validation_node_name_pairs(const std::vector<std::string>& ids) {
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(ids.size());
  for (const std::string& id : ids) pairs.emplace_back(id, id + "_validation");
  return pairs;
}

std::vector<std::string> validation_check_node_ids(const std::vector<std::string>& ids) {
  std::vector<std::string> checks;
  checks.reserve(ids.size());
  for (const std::string& id : ids) checks.push_back(id + "_validation_check");
  return checks;
}

// Needs the attestation ids and worker protocols that compile_room has put into the context; the
// elements may already hold environment and archive nodes. On failure the context keeps what was
// appended so far, so the caller has to discard it.
Status build_nodes(DataLabCompileContext& context, const RoomTraits& traits) {
  // The driver's specification first: when both are bad, its error counts.
  const ComputeFields& compute = context.compute;
  context.elements.push_back(TRY(tamric::compiler::attestation_element(
      context.driver_attestation_id, compute.driver_enclave_specification->attestation_proto_base64)));
  context.elements.push_back(TRY(tamric::compiler::attestation_element(
      context.python_attestation_id, compute.python_enclave_specification->attestation_proto_base64)));

  // Comes before the first leaf, so an embeddings count above the bound fails before any data set
  // node is appended.
  const std::vector<DataSet> data_sets = TRY(present_data_sets(context, traits));
  const validation::shared::Enclaves enclaves{context.driver_attestation_id, context.driver_worker_protocol,
                                              context.python_attestation_id, context.python_worker_protocol};
  const bool force_spark = context.features.contains("FORCE_SPARK_VALIDATION");
  const bool drop_invalid_rows = context.features.contains("DROP_INVALID_ROWS");
  std::vector<std::string> present;
  // Each round appends the leaf, then the validation nodes that read it, and records the id and
  // permissions only once the builder has succeeded.
  for (const DataSet& data_set : data_sets) {
    append_leaf(context.elements, data_set.id);
    // Every version's embeddings validation keeps its invalid rows.
    TRY(traits.validation_builder(context.elements, data_set.id, data_set.layout, enclaves, force_spark,
                                  drop_invalid_rows && data_set.kind != DataSetKind::kEmbeddings));
    present.emplace_back(data_set.id);
    append_data_set_permissions(context, data_set.id, traits);
  }

  validation::shared::append_static_content(context.elements, std::string(kScriptNode), statistics_script(traits),
                                            enclaves);
  // Built from the same list as the mounts below, so the configuration names exactly the data sets
  // that the container can read.
  validation::shared::append_static_content(context.elements, std::string(kConfigNode),
                                            statistics_config_json(data_sets, traits.statistics_paths), enclaves);

  validation::shared::ContainerTask task;
  // Paths are relative to "/input/", as the command below shows. The order matters to kMountOrder,
  // which copies it: script, configuration, archives, then data sets.
  task.mount_points = {{"publisher_data_statistics.py", std::string(kScriptNode)},
                       {"datalab_config.json", std::string(kConfigNode)}};
  if (!traits.archive.empty()) task.mount_points.push_back({"pv_media_dcr.tar.gz", std::string(kArchiveNode)});
  if (!traits.api_archive.empty()) {
    task.mount_points.push_back({"pv_media_dcr_api.tar.gz", std::string(kApiArchiveNode)});
  }
  // The path may be moved out because the pairs are a temporary that lives until the loop ends.
  for (auto& [path, node] : validation_node_name_pairs(present)) task.mount_points.push_back({std::move(path), node});
  if (traits.statistics_environment.empty()) {
    task.command = {"python3", "/input/publisher_data_statistics.py"};
  } else {
    // Keep this between the data set mounts and the switch: the call is handed the mount list, and
    // whatever the list holds afterwards becomes the dependencies under kMountOrder.
    task.command = environment::activate_environment(traits.statistics_environment, traits.statistics_environment,
                                                     "publisher_data_statistics.py", task.mount_points);
  }
  switch (traits.statistics_dependencies) {
    // In a v0 room with users and segments the list is data_lab_config,
    // publisher_data_statistics_script, dataset_users_validation, dataset_segments_validation,
    // dataset_users_validation_check, dataset_segments_validation_check. The checks come from no
    // mount, so this list is what ties them to the statistics.
    case StatisticsDependencies::kConfigurationFirstWithChecks:
      task.dependencies = {std::string(kConfigNode), std::string(kScriptNode)};
      if (!traits.archive.empty()) task.dependencies.emplace_back(kArchiveNode);
      if (!traits.api_archive.empty()) task.dependencies.emplace_back(kApiArchiveNode);
      for (const std::string& id : present) task.dependencies.push_back(id + "_validation");
      for (std::string& check : validation_check_node_ids(present)) task.dependencies.push_back(std::move(check));
      break;
    // Starts with the script and then the configuration, the reverse of the case above, and adds
    // no check nodes of its own.
    case StatisticsDependencies::kMountOrder:
      for (const proto::ContainerMountPoint& mount : task.mount_points) task.dependencies.push_back(mount.dependency);
      break;
  }
  task.include_logs_on_error = true;
  task.include_logs_on_success = true;
  validation::shared::append_container(context.elements, std::string(kStatisticsNode), std::move(task), enclaves);

  context.add_permissions({proto::Permission::execute_compute(kStatisticsNode),
                           proto::Permission::retrieve_compute_result(kStatisticsNode)});
  // This report belongs to the environment of the statistics container and is separate from the
  // per data set reports granted through env_report_node_id.
  if (!traits.statistics_environment.empty()) {
    const std::string report = environment::env_report_node_id(traits.statistics_environment);
    context.add_permissions(
        {proto::Permission::execute_compute(report), proto::Permission::retrieve_compute_result(report)});
  }
  // These three concern the room as a whole and are granted whatever the version or the data sets.
  context.add_permissions({permission(proto::UpdateDataRoomStatusPermission{}),
                           permission(proto::RetrieveDataRoomPermission{}),
                           permission(proto::RetrieveAuditLogPermission{})});

  // The user permission made in compile_room names this element by its id, so both must use
  // kAuthenticationMethod. The publisher is authenticated against the root certificate from the
  // payload.
  proto::ConfigurationElement authentication;
  authentication.id = std::string(kAuthenticationMethod);
  authentication.element = proto::AuthenticationMethod{
      std::nullopt, proto::PkiPolicy{std::string(compute.authentication_root_certificate_pem)}, std::nullopt};
  context.elements.push_back(std::move(authentication));
  return ok();
}

// The pointers in compute and the layout and builder functions in traits must be set, as they are
// used directly. The finished room owns copies of the payload's strings, so it may outlive
// compute.
Result<proto::DataRoom> compile_room(const ComputeFields& compute, const FeatureSet& features,
                                     const feature::Requirements& provides, const RoomTraits& traits) {
  // The attestation ids derive from the specification ids alone, so they are known before
  // build_nodes creates the attestation elements. The context holds references to compute,
  // features and provides and must not outlive them.
  DataLabCompileContext context{
      .driver_attestation_id = tamric::compiler::attestation_element_id(compute.driver_enclave_specification->id),
      .python_attestation_id = tamric::compiler::attestation_element_id(compute.python_enclave_specification->id),
      .permissions = {},
      .elements = {},
      .compute = compute,
      .features = features,
      .provides = provides,
      .driver_worker_protocol = compute.driver_enclave_specification->worker_protocol,
      .python_worker_protocol = compute.python_enclave_specification->worker_protocol,
  };
  const validation::shared::Enclaves enclaves{context.driver_attestation_id, context.driver_worker_protocol,
                                              context.python_attestation_id, context.python_worker_protocol};
  // The environment and archive nodes come ahead of the attestation elements they name, which
  // build_nodes appends later; the link is by id, not by position.
  if (!traits.statistics_environment.empty()) {
    environment::add_environment_creation_nodes(
        traits.statistics_environment, context.elements, templates::get(traits.statistics_environment_requirements),
        context.driver_attestation_id, context.driver_worker_protocol, context.python_attestation_id,
        context.python_worker_protocol, std::nullopt, std::nullopt);
    environment::add_environment_activation_script_node(traits.statistics_environment, context.elements,
                                                        context.driver_attestation_id,
                                                        context.driver_worker_protocol);
  }
  if (!traits.archive.empty()) {
    validation::shared::append_static_content(context.elements, std::string(kArchiveNode),
                                              std::string(support::archive(traits.archive)), enclaves);
  }
  // Must follow the first archive, since the room's element order puts this one second.
  if (!traits.api_archive.empty()) {
    validation::shared::append_static_content(context.elements, std::string(kApiArchiveNode),
                                              std::string(support::archive(traits.api_archive)), enclaves);
  }
  TRY(build_nodes(context, traits));

  // Has to come after build_nodes: the permission list is moved out here, and a permission added
  // to the context later would not reach the room.
  proto::ConfigurationElement user;
  user.id = "permission_publisher_" + std::string(compute.publisher_email);
  user.element = proto::UserPermission{std::string(compute.publisher_email), std::move(context.permissions),
                                       std::string(kAuthenticationMethod)};
  context.elements.push_back(std::move(user));

  proto::DataRoom room;
  room.id = std::string(compute.id);
  room.name = std::string(compute.name);
  // The compute fields hold no description, so the name serves as both.
  room.description = std::string(compute.name);
  room.governance_protocol = proto::GovernanceProtocol{proto::StaticDataRoomPolicy{}};
  // Takes the elements out of the context, so it must come after the last push, that of the user
  // permission.
  room.initial_configuration = proto::DataRoomConfiguration{std::move(context.elements)};
  return room;
}

}  // namespace tamric::data_lab::v0
