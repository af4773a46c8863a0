// The bodies of the node functions of v4/shared/node.h, included by the
// units that instantiate them for one node generation each (node.cpp for
// NodeV2 and NodeV6, the version 9 node compiler for NodeV9).
#pragma once

#include "data_science/v4/shared/node.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "compiler/text.h"
#include "data_science/shared/file_name.h"
#include "data_science/shared/privacy_filter.h"
#include "data_science/v4/shared/lookups.h"
#include "data_science/v4/shared/node_patterns.h"
#include "data_science/v4/shared/nodes.h"
#include "data_science/v4/shared/sqlite_worker.h"
#include "proto/codec.h"
#include "validation_config/validation_config.h"

namespace tamric::data_science::v4::shared {

namespace node_detail {

// Turns one node into configuration elements at the end of a shared list. compile_node_with picks
// the compiler for the node's kind; the compilers here look up worker protocols, resolve the nodes
// depended on and append their elements. Dependents reach a node through the id that node_output
// derives from the node map, not by searching the list, so those ids must match the ones the
// compilers append under. A failure returns at once and removes nothing already appended, so the
// order of checks decides both the message and what the list then holds.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets node_output write Overloaded{...} around lambdas, whose types cannot be spelled out as
// template arguments.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Elements built in place at the end of the list.
inline void append_leaf(Elements& elements, std::string id, std::string name, bool is_required) {
  // The reference holds only until the list grows again, so the element is filled before anything
  // else is appended.
  proto::ConfigurationElement& element = elements.emplace_back();
  element.id = std::move(id);
  element.element.emplace(std::in_place_type<proto::ComputeNode>,
                          proto::ComputeNode{std::move(name), proto::ComputeNodeLeaf{is_required}, std::nullopt});
}

// The strings and the list come by value, so callers can move them in. config must already be
// encoded: it is stored as it comes.
inline void append_branch(Elements& elements, std::string id, std::string name, std::string config,
                   std::vector<std::string> dependencies, proto::ComputeNodeFormat format, std::uint32_t protocol,
                   std::string specification_id) {
  proto::ConfigurationElement& element = elements.emplace_back();
  element.id = std::move(id);
  // emplace returns the variant it has just filled, so std::get cannot miss here. Building in
  // place and then moving the fields in avoids assembling a whole element and moving that.
  auto& node = std::get<proto::ComputeNode>(element.element.emplace(std::in_place_type<proto::ComputeNode>));
  node.node_name = std::move(name);
  auto& branch = std::get<proto::ComputeNodeBranch>(node.node.emplace(std::in_place_type<proto::ComputeNodeBranch>));
  branch.config = std::move(config);
  branch.dependencies = std::move(dependencies);
  branch.output_format = format;
  branch.protocol = proto::ComputeNodeProtocol{protocol};
  branch.attestation_specification_id = std::move(specification_id);
}

// Appends the unvalidated data as a leaf "<id>_leaf", then lets the version's builder add the
// validation sub-graph that reads it. For node "t" the builder gets table id "t" and input
// "t_leaf", while dependents are pointed to "t_validation" by node_output.
template <typename Node>
Status compile_table_leaf(const Node& node, const LeafNodeV2& leaf, const TableLeafNodeV2& table,
                          Elements& elements, const WorkerProtocols& worker_protocols, const TableLeafRule& rule,
                          bool force_spark_validation) {
  const auto& validation_node = table.validation_node;
  // An absent flag counts as false, so only an explicit true can be refused or passed on.
  const bool drop_invalid_rows = validation_node.drop_invalid_rows.value_or(false);
  if (rule.drop_invalid_rows == DropInvalidRows::kRefused && drop_invalid_rows) {
    return fail("Validation for table node within a V9 DCR does not support dropping invalid rows");
  }
  const std::string leaf_id = compiler::concat(node.id, "_leaf");
  append_leaf(elements, leaf_id, compiler::concat(node.name, "_leaf"), leaf.is_required);
  // The python specification is looked up before the driver's, so when both are unknown the python
  // message is the one reported.
  auto python = worker_protocols.find(validation_node.python_specification_id);
  if (python == worker_protocols.end()) {
    return fail("No python enclave specification found for '" + validation_node.python_specification_id + "'");
  }
  // The scratch configuration sits beside the vector, not inside it, so the reference survives the
  // builder's appends. Its content lasts only until the next table leaf is compiled.
  validation_config::ValidationConfigV0& config = elements.table_validation;
  // Resizing and then assigning each column leaves nothing of the previous table: going from five
  // columns to three drops two and overwrites the rest.
  config.columns.resize(table.columns.size());
  for (std::size_t i = 0; i < table.columns.size(); ++i) config.columns[i] = table.columns[i].validation;
  config.table = validation_node.validation;
  // Unless the rule asks for the driver's own protocol, the static content id is passed to the
  // builder without having been looked up here.
  std::uint32_t driver_protocol = python->second;
  if (rule.driver_protocol == ValidationDriverProtocol::kStaticContentSpecification) {
    auto driver = worker_protocols.find(validation_node.static_content_specification_id);
    if (driver == worker_protocols.end()) {
      return fail("No driver enclave specification found for '" + validation_node.static_content_specification_id +
                  "'");
    }
    driver_protocol = driver->second;
  }
  // The drop flag is true only if the rule is kPassed and the node asks for it; under kIgnored a
  // true turns into false at this point.
  return rule.build_validation_node({elements, elements.ids}, node.id, leaf_id, config,
                                    validation_node.static_content_specification_id, driver_protocol,
                                    validation_node.python_specification_id, python->second,
                                    force_spark_validation,
                                    rule.drop_invalid_rows == DropInvalidRows::kPassed && drop_invalid_rows);
}

// Compiles to a single branch under the node's own id, which is the id node_output gives for this
// kind. The append comes last, so a failure leaves the list as it was.
template <typename Node>
Status compile_sql(const Node& node, const SqlComputationNode& sql, Elements& elements,
                   const WorkerProtocols& worker_protocols, const NodeMapOf<Node>& nodes) {
  // A table leaf adds its validation check to the dependencies as well.
  std::vector<std::string> dependencies;
  // An upper bound, since node_output yields at most one extra per node: three mappings reserve
  // six slots.
  dependencies.reserve(2 * sql.dependencies.size());
  proto::SqlComputationConfiguration computation;
  computation.table_dependency_mappings.reserve(sql.dependencies.size());
  for (const auto& mapping : sql.dependencies) {
    auto output = find_node_output(mapping.node_id, nodes);
    if (!output) return fail(format_no_node_found(mapping.node_id));
    // The statement's table is mapped to the output alone; a validation check goes only into the
    // dependencies, right after its output.
    std::string table_output = add_node_dependency(std::move(*output), dependencies);
    computation.table_dependency_mappings.push_back({mapping.table_name, std::move(table_output)});
  }
  const std::uint32_t protocol = TRY(lookup_worker_protocol(sql.specification_id, worker_protocols));
  computation.statement = sql.statement;
  // Without a filter the field stays unset. An error from minimum_rows_count ends the compilation
  // before the append.
  if (sql.privacy_filter) {
    computation.privacy_filter = proto::SqlPrivacyFilter{TRY(data_science::shared::minimum_rows_count(*sql.privacy_filter))};
  }
  const proto::SqlWorkerConfiguration configuration{std::move(computation)};
  append_branch(elements, node.id, node.name, proto::encode_length_delimited(configuration),
                                    std::move(dependencies), proto::ComputeNodeFormat::Zip, protocol,
                                    sql.specification_id);
  return ok();
}

// Compiles to two elements: a static content node holding the statement and table mappings, and a
// container that runs them. A node with id "n1" and name "report" gives "n1_configuration" named
// "report_configuration", and "n1_container" named "report".
template <typename Node>
Status compile_sqlite(const Node& node, const SqliteComputationNode& sqlite, Elements& elements,
                      const WorkerProtocols& worker_protocols, const NodeMapOf<Node>& nodes) {
  const std::uint32_t static_protocol = TRY(lookup_worker_protocol(sqlite.static_content_specification_id, worker_protocols));
  auto resolved = TRY(resolve_table_mappings(sqlite.dependencies, nodes));
  // The container finds each table at /input/<node name> and its own
  // configuration at /input/<name>_configuration.
  const std::string configuration_name = node.name + "_configuration";
  // The id identifies the element, the name becomes the file name inside the container; the mount
  // point below ties the two together.
  const std::string configuration_id = node.id + "_configuration";
  // The node's name is checked because it begins the configuration's file name.
  TRY(data_science::shared::check_file_name_prefix(node.name));
  // Runs parallel to resolved: names[i] is the file name for resolved[i]. It is the name of the
  // node mapped, not the id of its output. All names are checked before the first append.
  std::vector<std::string> names;
  names.reserve(resolved.size());
  for (const auto& r : resolved) {
    std::string name = TRY(find_node(r.node_id, nodes));
    TRY(data_science::shared::check_file_name(name));
    names.push_back(std::move(name));
  }

  const proto::SqlWorkerConfiguration sql_configuration{build_sqlite_worker_configuration(sqlite.statement, resolved)};
  const proto::StaticContentConfiguration static_content{
      proto::StaticContent{proto::encode_length_delimited(sql_configuration)}};
  append_branch(elements, configuration_id, configuration_name,
                                    proto::encode_length_delimited(static_content), {},
                                    proto::ComputeNodeFormat::Raw, static_protocol,
                                    sqlite.static_content_specification_id);

  // Looked up after the configuration element is appended, so an unknown sqlite specification is
  // reported last.
  const std::uint32_t sqlite_protocol = TRY(lookup_worker_protocol(sqlite.sqlite_specification_id, worker_protocols));
  proto::ContainerTaskConfiguration task;
  task.command = {"run-sql-worker"};
  // Each table is named in the command and mounted under that same name. For nodes named "a" and
  // "b" used by "report" the command is run-sql-worker --input a --input b --config
  // report_configuration.
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    task.command.push_back("--input");
    task.command.push_back(names[i]);
    task.mount_points.push_back({names[i], resolved[i].output});
  }
  task.command.push_back("--config");
  task.command.push_back(configuration_name);
  task.mount_points.push_back({configuration_name, configuration_id});
  std::vector<std::string> dependencies;
  // Derived from the mount points, so whatever is mounted is also a dependency, the configuration
  // included.
  for (const auto& m : task.mount_points) dependencies.push_back(m.dependency);
  // Validation checks are depended on but not mounted. They follow all mounts, unlike in
  // compile_sql: with one table leaf "t" and node id "n1" the order is "t_validation",
  // "n1_configuration", "t_validation_check".
  for (const auto& r : resolved) {
    dependencies.insert(dependencies.end(), r.extra_dependencies.begin(), r.extra_dependencies.end());
  }
  task.output_path = "/output";
  task.include_logs_on_error = sqlite.enable_logs_on_error;
  task.include_logs_on_success = sqlite.enable_logs_on_success;
  task.minimum_container_memory_size = 2147483648ULL;
  task.extra_chunk_cache_size_to_available_memory_ratio = 1.0F;
  const proto::ContainerWorkerConfiguration container{std::move(task)};
  // The "_container" suffix must agree with the sqlite case of node_output, or dependents would
  // name an element that does not exist.
  append_branch(elements, node.id + "_container", node.name, proto::encode_length_delimited(container),
                                    std::move(dependencies), proto::ComputeNodeFormat::Zip, sqlite_protocol,
                                    sqlite.sqlite_specification_id);
  return ok();
}

}  // namespace node_detail

// Derives the ids from the node alone, so it works whether or not the node has been compiled yet.
// A change of suffix here needs the same change where the element is appended.
template <typename Node>
NodeOutput node_output(const Node& node) {
  return std::visit(
      node_detail::Overloaded{
          [&](const LeafNodeV2& leaf) -> NodeOutput {
            // A raw leaf is its own output. A table leaf "t" gives "t_validation" with
            // "t_validation_check" as the extra, so dependents wait for the check as well as the
            // data.
            if (std::holds_alternative<RawLeafNode>(leaf.kind.value)) return {node.id, {}};
            // The check's id moves into the list (a braced list would copy it).
            std::vector<std::string> check;
            check.push_back(compiler::concat(node.id, "_validation_check"));
            return {compiler::concat(node.id, "_validation"), std::move(check)};
          },
          [&](const auto& computation) -> NodeOutput {
            // Switches on the index because this generic lambda is compiled for several node
            // generations, and naming a kind that one of them lacks would not compile. The numbers
            // follow the order of the variant's alternatives, so reordering those would silently
            // change the ids.
            switch (computation.kind.value.index()) {
              case 1:  // sqlite
              case 2:  // scripting
              case 3:  // syntheticData
                return {compiler::concat(node.id, "_container"), {}};
              case 5:  // match
                return {compiler::concat(node.id, "_match_node"), {}};
              case 11:  // environment (NodeV9): dependents use the built environment
                return {compiler::concat(node.id, "_env_create"), {}};
              case 8:  // importConnector: a Snowflake import's data comes from its container
                // For generations other than NodeV9 the test is false at compile time, so index 8
                // gives the plain id there.
                if (is_snowflake_import(node)) return {compiler::concat(node.id, "_container"), {}};
                return {node.id, {}};
              default:  // sql, s3Sink, post; preview and the connector and sink kinds of NodeV6
                return {node.id, {}};
            }
          },
      },
      node.kind.value);
}

// An unknown id gives an empty optional and no error, since callers word the failure differently:
// some name the id, others say only "Node not found".
template <typename Node>
std::optional<NodeOutput> find_node_output(std::string_view id, const NodeMapOf<Node>& nodes) {
  auto it = nodes.find(id);
  if (it == nodes.end()) return std::nullopt;
  return node_output(it->second);
}

// Gives one entry per mapping in the mappings' order, repeats included. The extra dependencies
// stay with their entry, so the caller decides where they go in its own list.
template <typename Node>
Result<std::vector<ResolvedTableMapping>> resolve_table_mappings(const std::vector<TableMapping>& mappings,
                                                                  const NodeMapOf<Node>& nodes) {
  std::vector<ResolvedTableMapping> out;
  out.reserve(mappings.size());
  for (const auto& mapping : mappings) {
    auto output = find_node_output(mapping.node_id, nodes);
    if (!output) return fail(format_no_node_found(mapping.node_id));
    out.push_back({mapping.node_id, std::move(output->output), std::move(output->extra_dependencies),
                   mapping.table_name});
  }
  return out;
}

// Keeps each id beside its output, because dependency_mount_points needs the id to find the node's
// name. The dependencies grow along the way; after a failure they still hold those of the ids
// before it.
template <typename Node>
Result<std::vector<std::pair<std::string, std::string>>> resolve_dependency_outputs(
    const std::vector<std::string>& ids, const NodeMapOf<Node>& nodes, std::vector<std::string>& dependencies) {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(ids.size());
  for (const auto& id : ids) {
    auto output = find_node_output(id, nodes);
    if (!output) return fail("Node not found");
    out.emplace_back(id, add_node_dependency(std::move(*output), dependencies));
  }
  return out;
}

// Expects the pairs from resolve_dependency_outputs and keeps their order. The pair ("t",
// "t_validation") with a node named "customers" mounts "t_validation" as "customers".
template <typename Node>
Result<std::vector<proto::ContainerMountPoint>> dependency_mount_points(
    const std::vector<std::pair<std::string, std::string>>& outputs, const NodeMapOf<Node>& nodes) {
  std::vector<proto::ContainerMountPoint> out;
  out.reserve(outputs.size());
  for (const auto& [id, output] : outputs) {
    std::string name = TRY(find_node(id, nodes));
    TRY(data_science::shared::check_file_name(name));
    out.push_back({std::move(name), output});
  }
  return out;
}

// Handles leaves first, then chooses by the index of the computation kind. Only table leaves use
// the rule and the Spark flag.
template <typename Node>
Status compile_node_with(const Node& node, Elements& elements, const WorkerProtocols& worker_protocols,
                         const NodeMapOf<Node>& nodes, const TableLeafRule& table_leaf_rule,
                         bool force_spark_validation) {
  if (const auto* leaf = std::get_if<LeafNodeV2>(&node.kind.value)) {
    if (std::holds_alternative<RawLeafNode>(leaf->kind.value)) {
      node_detail::append_leaf(elements, node.id, node.name, leaf->is_required);
      return ok();
    }
    return node_detail::compile_table_leaf(node, *leaf, std::get<TableLeafNodeV2>(leaf->kind.value), elements, worker_protocols,
                              table_leaf_rule, force_spark_validation);
  }
  // Taken by position because the computation type differs between node generations; the leaf
  // alternative has been dealt with above, so this get cannot miss.
  const auto& kind = std::get<1>(node.kind.value).kind.value;
  switch (kind.index()) {
    case 0:
      return node_detail::compile_sql(node, std::get<0>(kind), elements, worker_protocols, nodes);
    case 1:
      return node_detail::compile_sqlite(node, std::get<1>(kind), elements, worker_protocols, nodes);
    case 2:
      return compile_scripting(node, std::get<2>(kind), elements, worker_protocols, nodes);
    case 3:
      return compile_synthetic_data(node, std::get<3>(kind), elements, worker_protocols, nodes);
    case 4:
      return compile_s3_sink(node, std::get<4>(kind), elements, worker_protocols, nodes);
    case 5:
      return compile_matching(node, std::get<5>(kind), elements, worker_protocols, nodes);
    // Receives neither the node nor the list, so this kind adds no element.
    case 6:
      return compile_post(std::get<6>(kind));
    // Reaching this is a programming error and not bad input, hence a panic instead of a failed
    // Status: a caller whose node generation has further kinds must handle them before calling.
    default:
      panic("compile_node_with: computation kind " + std::to_string(kind.index()) + " belongs to a later version");
  }
}

// The explicit instantiations of the functions above for one node generation.
#define TAMRIC_DS_V4_NODE_FUNCTIONS(Node)                                                                         \
  template NodeOutput node_output(const Node&);                                                                 \
  template std::optional<NodeOutput> find_node_output(std::string_view, const NodeMapOf<Node>&);                \
  template Result<std::vector<ResolvedTableMapping>> resolve_table_mappings(const std::vector<TableMapping>&,    \
                                                                            const NodeMapOf<Node>&);            \
  template Result<std::vector<std::pair<std::string, std::string>>> resolve_dependency_outputs(                 \
      const std::vector<std::string>&, const NodeMapOf<Node>&, std::vector<std::string>&);                      \
  template Result<std::vector<proto::ContainerMountPoint>> dependency_mount_points(                             \
      const std::vector<std::pair<std::string, std::string>>&, const NodeMapOf<Node>&);                         \
  template Status compile_node_with(const Node&, Elements&, const WorkerProtocols&, const NodeMapOf<Node>&,     \
                                    const TableLeafRule&, bool)

}  // namespace tamric::data_science::v4::shared
