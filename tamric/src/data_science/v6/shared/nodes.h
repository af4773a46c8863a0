// The computation kinds that NodeV6 adds to NodeV2: preview, import
// connector, export connector and dataset sink. Branches of compile_node; each
// appends one element or fails, appending nothing.
#pragma once

#include "data_science/node.h"
#include "data_science/v6/shared/node.h"
#include "error.h"

namespace tamric::data_science::v6::shared {

// An airlock over the output of its dependency; no enclave is involved.
template <typename Node>
Status compile_preview(const Node& node, const PreviewComputationNode& preview, Elements& elements,
                       const v4::shared::NodeMapOf<Node>& nodes);

// Reads one object of an S3 bucket with the credentials another node outputs.
Status compile_import_connector(const NodeV6& node, const ImportConnectorNode& connector, Elements& elements,
                                const WorkerProtocols& worker_protocols, const NodeTableV6& nodes);

// Writes the output of one node (or one or all of its files) to an S3 bucket.
Status compile_export_connector(const NodeV6& node, const ExportConnectorNode& connector, Elements& elements,
                                const WorkerProtocols& worker_protocols, const NodeTableV6& nodes);

// Stores the output of one node as a data set, encrypted with a key another
// node outputs.
template <typename Node>
Status compile_dataset_sink(const Node& node, const DatasetSinkComputationNode& sink, Elements& elements,
                            const WorkerProtocols& worker_protocols, const v4::shared::NodeMapOf<Node>& nodes,
                            SingleZipFile single_zip_file = SingleZipFile::kUnnamed);

// Preview and dataset sink serve every node generation from NodeV6 on
// (bodies in nodes_impl.h, instantiated for NodeV6 in nodes.cpp).

}  // namespace tamric::data_science::v6::shared
