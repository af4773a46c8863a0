// The JSON readers and writers of the connector and dataset sink nodes,
// compiled here once for every node generation that holds them.
#include "data_science/connectors.h"
#include "data_science/dataset_sink.h"
#include "json/json.h"

namespace tamric::data_science {

TAMRIC_JSON_COMPILE(ImportConnectorNode);
TAMRIC_JSON_COMPILE(ExportConnectorNode);
TAMRIC_JSON_COMPILE(ImportConnectorNodeV9);
TAMRIC_JSON_COMPILE(ExportConnectorNodeV9);
TAMRIC_JSON_COMPILE(DatasetSinkComputationNode);

}  // namespace tamric::data_science
