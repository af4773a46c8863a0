// The compute graph of a v2 media insights room: v1's graph through
// "get_audience_user_list", the advertiser's user list, then the model
// quality report, the debug copies, v2's grants to five roles and the
// authentication method.
#pragma once

#include <vector>

#include "error.h"
#include "media_insights/v0/builder.h"

namespace tamric::media_insights::v2 {

// The state a v2 compilation fills: the v0 one, whose role permissions hold
// the data partners' list as well.
using MediaInsightsCompileContextV2 = v0::DataRoomBuilder;

// One batch of grants: applied, in order, when its condition holds.
struct GrantBatch {
  bool applies = false;
  std::vector<media_common::PermissionGrant> grants;
};

// Fails only on an enclave specification that does not decode.
Status build_nodes(MediaInsightsCompileContextV2& builder, const v0::GraphVersion& version);

// "get_audience_user_list_for_advertiser_script.py", a second parameter
// "requested_audience.json" and the node, which reads the advertiser's view
// of the activations.
void add_advertiser_user_list_node(MediaInsightsCompileContextV2& builder, const v0::GraphVersion& version);

// The room's grants to advertisers, publishers, observers, agencies and data
// partners, batch by batch; the flags choose the batches and, in two of
// them, the roles. `audiences`: the room has the audience nodes (v2: with
// lookalike or retargeting). The last batch grants the model quality
// report.
std::vector<GrantBatch> grant_batches(const std::vector<std::string>& features, bool audiences);

}  // namespace tamric::media_insights::v2
