// The JSON readers and writers of the leaf and computation node records that
// the node generations share, compiled here once: each generation's unit
// (node_json_vN.cpp) then compiles only its own unions.
#include "data_science/environment.h"
#include "data_science/leaf.h"
#include "data_science/matching.h"
#include "data_science/preview_post.h"
#include "data_science/s3_sink.h"
#include "data_science/scripting.h"
#include "data_science/sql.h"
#include "data_science/synthetic_data.h"
#include "json/json.h"

namespace tamric::data_science {

TAMRIC_JSON_COMPILE(LeafNodeV2);
TAMRIC_JSON_COMPILE(SqlComputationNode);
TAMRIC_JSON_COMPILE(SqliteComputationNode);
TAMRIC_JSON_COMPILE(ScriptingComputationNode);
TAMRIC_JSON_COMPILE(ScriptingComputationNodeV9);
TAMRIC_JSON_COMPILE(SyntheticDataComputationNode);
TAMRIC_JSON_COMPILE(S3SinkComputationNode);
TAMRIC_JSON_COMPILE(MatchingComputationNode);
TAMRIC_JSON_COMPILE(PreviewComputationNode);
TAMRIC_JSON_COMPILE(PostComputationNode);
TAMRIC_JSON_COMPILE(EnvironmentComputationNode);

}  // namespace tamric::data_science
