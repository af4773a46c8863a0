// The computation kinds whose version 9 form is this version's own: the
// import and export connectors (S3, Google Cloud Storage, Azure) and the
// custom Python environment. Branches of compile_node; each appends its
// elements or fails.
#pragma once

#include "data_science/node.h"
#include "data_science/v9/shared/node.h"
#include "error.h"

namespace tamric::data_science::v9::shared {

// Reads one object of a bucket (S3, Google Cloud Storage) or an Azure store
// with the credentials another node outputs; a Snowflake import is the
// rule's: refused with its text, or built by its builder.
Status compile_import_connector(const NodeV9& node, const ImportConnectorNodeV9& connector, Elements& elements,
                                const WorkerProtocols& worker_protocols, const NodeTableV9& nodes,
                                bool force_spark_validation, const NodeRule& rule);

// Writes the output of one node (or one or all of its files) to a bucket or
// an Azure store.
Status compile_export_connector(const NodeV9& node, const ExportConnectorNodeV9& connector, Elements& elements,
                                const WorkerProtocols& worker_protocols, const NodeTableV9& nodes);

// Builds a custom Python environment under the node's id.
Status compile_environment(const NodeV9& node, const EnvironmentComputationNode& environment, Elements& elements,
                           const WorkerProtocols& worker_protocols);

}  // namespace tamric::data_science::v9::shared
