/*
 * Supplies what sets version 11's node compiling apart from version 9's: a rule record with a
 * validation builder, two choices for the table leaves and a refusal text. compile_node passes
 * that record to version 9's compiler, which does the work.
 */
#include "data_science/v11/shared/node.h"

#include "validation/v9/mod.h"

namespace tamric::data_science::v11::shared {

namespace {

// One constant feeds both the node rule and the public error function, so the two texts cannot
// drift apart. It views a string literal, so the rule may keep the view for the whole run.
constexpr std::string_view kSnowflakeRefusal = "Snowflake import connector nodes are not supported in v11";

// Validation format version 9 takes the leaf's id before the table's.
Status build_v9_validation_node(validation::shared::ElementList elements, std::string_view table_id,
                                std::string_view input_node_id,
                                const validation_config::ValidationConfigV0& validation_config,
                                std::string_view static_content_specification_id,
                                std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                                std::uint32_t python_worker_protocol, bool force_spark_validation,
                                bool drop_invalid_rows) {
  // Both ids are string views, so swapping them would still compile. For table_id "t" and
  // input_node_id "t_leaf" the builder receives "t_leaf" first, then "t". The literal false means
  // no parquet output.
  return validation::v9::build_validation_node(elements, input_node_id, table_id, validation_config,
                                               static_content_specification_id, static_content_worker_protocol,
                                               python_specification_id, python_worker_protocol, false,
                                               force_spark_validation, drop_invalid_rows);
}

}  // namespace

// The static content specification is not looked up: both sides of the
// sub-graph run on the python specification's protocol, as in versions 4
// to 7.
const v9::shared::NodeRule kNodeRule{
    {&build_v9_validation_node, v4::shared::ValidationDriverProtocol::kPythonSpecification,
     v4::shared::DropInvalidRows::kPassed},
    kSnowflakeRefusal};

std::string snowflake_import_unsupported_error() { return std::string(kSnowflakeRefusal); }

// The room compiler takes this function's address, so its signature has to keep matching the node
// compiler pointer held there.
Status compile_node(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV9& nodes, bool force_spark_validation) {
  return v9::shared::compile_node_with(node, elements, worker_protocols, nodes, force_spark_validation, kNodeRule);
}

}  // namespace tamric::data_science::v11::shared
