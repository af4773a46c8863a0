// Compiling v2 to v6 AB media rooms: one frame around the version's graph
// builder, and v2's compile. The frame creates the build context, lets the graph builder add
// the attestation elements, every compute node, the group permissions and
// "authentication_method", then checks the participants and closes the room
// with their user permission elements (as v0 does).
#pragma once

#include <type_traits>

#include <string>
#include <string_view>

#include "ab_media/data_room/compute.h"
#include "ab_media/v2/build_context.h"
#include "error.h"
#include "feature/flags.h"
#include "media_common/consumer_requirements.h"
#include "proto/data_room.h"

namespace tamric::ab_media::v2 {

template <typename Compute>
using GraphBuilder = Status (*)(AbMediaBuildContext<Compute>&);

// A failing graph builder's message is returned unchanged, before any
// participant check.
template <typename Compute>
Result<proto::DataRoom> compile_with(const Compute& compute, const feature::FeatureList& features,
                                     std::type_identity_t<GraphBuilder<Compute>> build_nodes);

extern template Result<proto::DataRoom> compile_with(const AbMediaComputeV2&, const feature::FeatureList&,
                                                     GraphBuilder<AbMediaComputeV2>);
extern template Result<proto::DataRoom> compile_with(const AbMediaComputeV3&, const feature::FeatureList&,
                                                     GraphBuilder<AbMediaComputeV3>);

// <dataset>_validation_report.
std::string validation_report_node_id(std::string_view dataset);

// The shared v2/v3 graph with validation v8: each table validated in an
// environment of its own.
Status build_nodes(AbMediaBuildContext<AbMediaComputeV2>& context);

Result<proto::DataRoom> compile(const AbMediaComputeV2& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements consumes);

}  // namespace tamric::ab_media::v2
