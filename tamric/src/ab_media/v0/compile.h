// Compiling v0 and v1 AB media rooms into the data room the enclave driver
// executes. The two versions differ only in their payload type and the
// package archive they carry; one implementation serves both.
#pragma once

#include <string_view>

#include "ab_media/data_room/compute.h"
#include "ab_media/v0/graph_builder.h"
#include "error.h"
#include "feature/flags.h"
#include "media_common/consumer_requirements.h"
#include "proto/data_room.h"

namespace tamric::ab_media::v0 {

// The gzip tar archive of the media package (top directory "pv_media_dcr/")
// that every Python node unpacks.
std::string_view media_package_archive();

// Appends the whole graph to the state: the data nodes, the computation
// nodes the features ask for, the diagnostic nodes, the role permissions and
// "authentication_method" last. Fails on a bad attestation specification or
// validation configuration; the state is then incomplete. `package_archive`
// is the version's media package archive, placed as "pv_media_dcr".
template <typename Compute>
Status build_nodes(AbMediaGraphBuilder<Compute>& builder, std::string_view package_archive);

extern template Status build_nodes(AbMediaGraphBuilder<AbMediaComputeV0>&, std::string_view);
extern template Status build_nodes(AbMediaGraphBuilder<AbMediaComputeV1>&, std::string_view);

// The graph, then the participant checks (main advertiser listed, main
// publisher listed, no address in two roles, data partner addresses given
// when the room has data partners), then one user permission element per
// participant.
template <typename Compute>
Result<proto::DataRoom> compile_of(const Compute& compute, const feature::FeatureList& features,
                                   std::string_view package_archive);

extern template Result<proto::DataRoom> compile_of(const AbMediaComputeV0&, const feature::FeatureList&,
                                                   std::string_view);
extern template Result<proto::DataRoom> compile_of(const AbMediaComputeV1&, const feature::FeatureList&,
                                                   std::string_view);

Result<proto::DataRoom> compile(const AbMediaComputeV0& compute, feature::FeatureList features,
                                media_common::ConsumerRequirements consumes);

}  // namespace tamric::ab_media::v0
