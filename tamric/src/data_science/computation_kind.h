// The computation kinds of the three node generations: V2 (format versions
// v4 and v5), V6 (v6 to v8) and V9 (v9 to v16). Each newer generation keeps
// the older tags in their order and appends its own; the order is the one
// the unknown-tag message lists.
#pragma once

#include <type_traits>
#include <variant>

#include "data_science/connectors.h"
#include "data_science/dataset_sink.h"
#include "data_science/environment.h"
#include "data_science/matching.h"
#include "data_science/preview_post.h"
#include "data_science/s3_sink.h"
#include "data_science/scripting.h"
#include "data_science/sql.h"
#include "data_science/union_members.h"
#include "data_science/synthetic_data.h"
#include "json/schema.h"

namespace tamric::data_science {

// Each kind's copy, move, destruction and comparison are compiled once, in
// node_members.cpp: generated inline, the visits over a dozen payloads
// were a large part of every unit that passes a node on (tests, tools and
// the compilers of every version).

struct ComputationNodeKindV2 {
  using Value = std::variant<SqlComputationNode, SqliteComputationNode, ScriptingComputationNode,
                             SyntheticDataComputationNode, S3SinkComputationNode, MatchingComputationNode,
                             PostComputationNode>;
  Value value;

  TAMRIC_UNION_MEMBERS_DECLARED(ComputationNodeKindV2);  // NOLINT: converts from Value, as the aggregate did
};

constexpr auto json_schema(json::Tag<ComputationNodeKindV2>) {
  return json::tagged_union("ComputationNodeKindV2", &ComputationNodeKindV2::value, json::payload("sql"),
                            json::payload("sqlite"), json::payload("scripting"), json::payload("syntheticData"),
                            json::payload("s3Sink"), json::payload("match"), json::payload("post"));
}

struct ComputationNodeKindV6 {
  using Value = std::variant<SqlComputationNode, SqliteComputationNode, ScriptingComputationNode,
                             SyntheticDataComputationNode, S3SinkComputationNode, MatchingComputationNode,
                             PostComputationNode, PreviewComputationNode, ImportConnectorNode, ExportConnectorNode,
                             DatasetSinkComputationNode>;
  Value value;

  TAMRIC_UNION_MEMBERS_DECLARED(ComputationNodeKindV6);  // NOLINT: converts from Value, as the aggregate did
};

constexpr auto json_schema(json::Tag<ComputationNodeKindV6>) {
  return json::tagged_union("ComputationNodeKindV6", &ComputationNodeKindV6::value, json::payload("sql"),
                            json::payload("sqlite"), json::payload("scripting"), json::payload("syntheticData"),
                            json::payload("s3Sink"), json::payload("match"), json::payload("post"),
                            json::payload("preview"), json::payload("importConnector"),
                            json::payload("exportConnector"), json::payload("datasetSink"));
}

struct ComputationNodeKindV9 {
  using Value = std::variant<SqlComputationNode, SqliteComputationNode, ScriptingComputationNodeV9,
                             SyntheticDataComputationNode, S3SinkComputationNode, MatchingComputationNode,
                             PostComputationNode, PreviewComputationNode, ImportConnectorNodeV9,
                             ExportConnectorNodeV9, DatasetSinkComputationNode, EnvironmentComputationNode>;
  Value value;

  TAMRIC_UNION_MEMBERS_DECLARED(ComputationNodeKindV9);  // NOLINT: converts from Value, as the aggregate did
};

constexpr auto json_schema(json::Tag<ComputationNodeKindV9>) {
  return json::tagged_union("ComputationNodeKindV9", &ComputationNodeKindV9::value, json::payload("sql"),
                            json::payload("sqlite"), json::payload("scripting"), json::payload("syntheticData"),
                            json::payload("s3Sink"), json::payload("match"), json::payload("post"),
                            json::payload("preview"), json::payload("importConnector"),
                            json::payload("exportConnector"), json::payload("datasetSink"),
                            json::payload("environment"));
}

}  // namespace tamric::data_science
