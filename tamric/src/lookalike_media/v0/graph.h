// The compute graph of a v0 lookalike media room: every element but the user
// permissions, in the room's order, and the permission list of each role.
#pragma once

#include "error.h"
#include "lookalike_media/v0/builder.h"

namespace tamric::lookalike_media::v0 {

// Appends the two attestation specifications, the data set leaves with the
// audiences validation, the ingest nodes, the package archive, the
// configuration file, the eleven computations with their scripts, the
// download parameter and the authentication method, and grants the roles
// their permissions. Fails only on an enclave specification that does not
// decode.
Status build_nodes(DataRoomBuilder& builder);

}  // namespace tamric::lookalike_media::v0
