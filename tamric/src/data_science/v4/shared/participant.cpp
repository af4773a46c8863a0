/*
 * Instantiates the participant functions for NodeV2 and NodeV6 through one macro.
 */
#include "data_science/v4/shared/participant_impl.h"

namespace tamric::data_science::v4::shared {

TAMRIC_DS_V4_PARTICIPANT_FUNCTIONS(NodeV2);
TAMRIC_DS_V4_PARTICIPANT_FUNCTIONS(NodeV6);

}  // namespace tamric::data_science::v4::shared
