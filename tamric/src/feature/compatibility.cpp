/*
 * Reads a data lab and a room from JSON text and reports whether the lab's provided flags satisfy
 * what the room consumes. Both entry operations share one template and differ only in the room
 * type they name.
 */
#include "feature/compatibility.h"

#include "ab_media/data_room/dcr.h"
#include "media_insights/data_room/dcr.h"

namespace tamric::feature {
namespace {

// Room appears in no parameter, so each caller has to name it explicitly.
template <typename Room>
Result<bool> check_consumer_texts(const std::string& serialized_data_lab, const std::string& serialized_room) {
  const auto data_lab = TRY(data_lab::DataLab::from_json(serialized_data_lab));
  const auto room = TRY(Room::from_json(serialized_room));
  return check_consumer_compatibility(data_lab, room);
}

}  // namespace

bool check_consumer_compatibility(const data_lab::DataLab& data_lab,
                                  const media_insights::compatibility::ConsumerRequirements& consumes) {
  // A mismatch is the value false, not an error. Callers of the serialized forms must therefore
  // look inside the Result: its own bool conversion is true for an incompatible pair as well.
  return consumes.is_compatible_with(data_lab.v0().provides);
}

Result<bool> is_data_lab_compatible_with_media_insights_dcr_serialized(const std::string& serialized_data_lab,
                                                                       const std::string& serialized_mi_dcr) {
  return check_consumer_texts<media_insights::MediaInsightsDcr>(serialized_data_lab, serialized_mi_dcr);
}

Result<bool> is_data_lab_compatible_with_ab_media_dcr_serialized(const std::string& serialized_data_lab,
                                                                 const std::string& serialized_ab_media_dcr) {
  return check_consumer_texts<ab_media::AbMediaDcr>(serialized_data_lab, serialized_ab_media_dcr);
}

}  // namespace tamric::feature
