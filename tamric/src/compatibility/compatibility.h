// Whether a data lab can serve a media data room. Lookalike rooms state
// plain requirements, and each side must know every flag the other
// requires. Rooms that consume data lab data (media insights, AB media)
// state a formula; the lab must satisfy it and every flag the lab requires
// must be named by the room. The entry
// operations read the data lab first, so when both texts are faulty the data
// lab's reader message is the one returned.
#pragma once

#include <string>

#include "data_lab/document.h"
#include "error.h"
#include "media_common/data_room_document.h"
#include "media_common/consumer_requirements.h"

namespace tamric::lookalike_media {
struct LookalikeMediaDcr;
}

namespace tamric::compatibility {

// Every flag the lab requires is among the room's requirements (optional or
// required), and every flag the room requires among the lab's. Fails where
// the room's requirements cannot be made (its matching-id format flag).
Result<bool> check_lookalike_compatibility(const data_lab::DataLab& data_lab,
                                           const lookalike_media::LookalikeMediaDcr& room);

// The room's "consumes" against the data lab's "provides". Cannot fail.
bool check_consumer_compatibility(const data_lab::DataLab& data_lab,
                                  const media_common::ConsumerRequirements& consumes);
template <typename Family>
bool check_consumer_compatibility(const data_lab::DataLab& data_lab, const media_common::Dcr<Family>& room) {
  return check_consumer_compatibility(data_lab, room.inner().consumes);
}

// (data lab JSON, room JSON) -> compatible, or a reader's message.
Result<bool> is_data_lab_compatible_with_lookalike_media_dcr_serialized(const std::string& serialized_data_lab,
                                                                        const std::string& serialized_lm_dcr);
Result<bool> is_data_lab_compatible_with_media_insights_dcr_serialized(const std::string& serialized_data_lab,
                                                                       const std::string& serialized_mi_dcr);
Result<bool> is_data_lab_compatible_with_ab_media_dcr_serialized(const std::string& serialized_data_lab,
                                                                 const std::string& serialized_ab_media_dcr);

}  // namespace tamric::compatibility
