/*
 * Compiles v4 rooms by running v3's graph compiler with other traits: v3's configuration record,
 * the v4 scripts, a validation step for the audiences and no memory settings. The archive is a
 * parameter of the traits function, so a version that changes nothing else can reuse the rest.
 */
#include "media_insights/v4/compile.h"

#include <utility>

#include "media_insights/v3/compile.h"
#include "media_insights/v3/package.h"
#include "media_insights/v4/package.h"
#include "validation/v6/mod.h"

namespace tamric::media_insights::v4 {

namespace {

// The validated audiences are written as "dataset.parquet", which the
// ingest reads; Spark is not forced.
Status validate_audiences(v0::DataRoomBuilder& builder, const validation_config::ValidationConfigV0& config) {
  // Reads the driver's and Python's attestation ids and protocols from the builder, so they must
  // be set before this is called.
  return validation::v6::build_validation_node(builder.elements, "audiences", "audiences", config,
                                               builder.driver_attestation_id, builder.driver_protocol,
                                               builder.python_attestation_id, builder.python_protocol,
                                               /*should_write_parquet=*/true, /*force_spark_validation=*/false);
}

}  // namespace

v3::GraphTraits graph_traits(const media_common::ComputeMembers& compute, const std::vector<std::string>& features,
                             std::string_view archive) {
  v0::GraphVersion version{v3::MediaInsightsDcrConfig::of(compute.model_evaluation, features).to_json(), archive,
                           node_scripts()};
  // v3's own traits leave this hook at its default; setting it is what brings audience validation
  // into the graph.
  version.validate_audiences = &validate_audiences;
  // The empty node list below speaks only for nodes past "compute_overlap_statistics", so the
  // earlier ones need this flag as well.
  version.early_memory_settings = false;
  return {std::move(version), {}};  // no node asks for memory
}

Result<proto::DataRoom> compile(const MediaInsightsComputeV4& compute, const std::vector<std::string>& features,
                                const compatibility::ConsumerRequirements& consumes) {
  return v3::compile_graph(compute, features, consumes, graph_traits(compute, features, media_package_archive()));
}

}  // namespace tamric::media_insights::v4
