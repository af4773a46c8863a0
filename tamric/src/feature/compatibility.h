// Whether a data lab can serve a media data room. Rooms that consume data
// lab data (media insights, AB media) state a formula; the lab must satisfy
// it and every flag the lab requires must be named by the room. The entry
// operations read the data lab first, so when both texts are faulty the data
// lab's reader message is the one returned.
#pragma once

#include <string>

#include "data_lab/document.h"
#include "error.h"
#include "media_common/data_room_document.h"
#include "media_insights/compatibility/consumer_requirements.h"

namespace tamric::feature {

// The room's "consumes" against the data lab's "provides". Cannot fail.
bool check_consumer_compatibility(const data_lab::DataLab& data_lab,
                                  const media_insights::compatibility::ConsumerRequirements& consumes);
template <typename Family>
bool check_consumer_compatibility(const data_lab::DataLab& data_lab, const media_common::Dcr<Family>& room) {
  return check_consumer_compatibility(data_lab, room.inner().consumes);
}

// (data lab JSON, room JSON) -> compatible, or a reader's message.
Result<bool> is_data_lab_compatible_with_media_insights_dcr_serialized(const std::string& serialized_data_lab,
                                                                       const std::string& serialized_mi_dcr);
Result<bool> is_data_lab_compatible_with_ab_media_dcr_serialized(const std::string& serialized_data_lab,
                                                                 const std::string& serialized_ab_media_dcr);

}  // namespace tamric::feature
