#include "data_science/v13/shared/node.h"

#include "validation/v11/mod.h"

namespace tamric::data_science::v13::shared {

namespace {
constexpr std::string_view kSnowflakeRefusal = "Snowflake connector nodes can only be added to Davedore Rarididuz AVA >= v14";
}  // namespace

// As version 11: both sides of the sub-graph on the python specification's
// protocol, "dropInvalidRows" passed to the builder.
const v9::shared::NodeRule kNodeRule{
    {&v12::shared::build_table_validation<&validation::v11::build_validation_node>,
     v4::shared::ValidationDriverProtocol::kPythonSpecification, v4::shared::DropInvalidRows::kPassed},
    kSnowflakeRefusal};

std::string snowflake_import_not_supported_error() { return std::string(kSnowflakeRefusal); }

Status compile_node(const NodeV9& node, Elements& elements, const WorkerProtocols& worker_protocols,
                    const NodeTableV9& nodes, bool force_spark_validation) {
  return v9::shared::compile_node_with(node, elements, worker_protocols, nodes, force_spark_validation, kNodeRule);
}

}  // namespace tamric::data_science::v13::shared
