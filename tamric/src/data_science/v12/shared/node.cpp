#include "data_science/v12/shared/node.h"

#include "validation/v10/mod.h"

namespace tamric::data_science::v12::shared {

namespace {
constexpr std::string_view kSnowflakeRefusal = "Snowflake import connector nodes are not supported in v12";
}  // namespace

// As version 11: both sides of the sub-graph on the python specification's
// protocol, "dropInvalidRows" passed to the builder.
const v9::shared::NodeRule kNodeRule{
    {&build_table_validation<&validation::v10::build_validation_node>,
     v4::shared::ValidationDriverProtocol::kPythonSpecification, v4::shared::DropInvalidRows::kPassed},
    kSnowflakeRefusal};

std::string snowflake_import_not_supported_error() { return std::string(kSnowflakeRefusal); }

Status compile_node(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV9& nodes, bool force_spark_validation) {
  return v9::shared::compile_node_with(node, elements, worker_protocols, nodes, force_spark_validation, kNodeRule);
}

}  // namespace tamric::data_science::v12::shared
