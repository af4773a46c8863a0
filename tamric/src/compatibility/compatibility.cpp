/*
 * Decides whether a data lab and a media room fit together, from parsed documents or from their
 * JSON texts. Lookalike rooms are judged by comparing flag lists in both directions through
 * all_contained. Media insights and AB media rooms share check_consumer_texts, which parses both
 * texts and leads to is_compatible_with on the room's consumed requirements.
 */
#include "compatibility/compatibility.h"

#include "ab_media/data_room/dcr.h"
#include "lookalike_media/compiler/document.h"
#include "lookalike_media/compiler/requirements.h"
#include "media_insights/data_room/dcr.h"

namespace tamric::compatibility {
namespace {

using feature::Requirements;
using feature::RequirementFlag;

// Room must offer from_json and suit an overload of check_consumer_compatibility; for a
// media_common::Dcr, the header's template takes the requirements out of the room.
template <typename Room>
Result<bool> check_consumer_texts(const std::string& serialized_data_lab, const std::string& serialized_room) {
  const auto data_lab = TRY(data_lab::DataLab::from_json(serialized_data_lab));
  const auto room = TRY(Room::from_json(serialized_room));
  // The bool becomes a successful Result: false means incompatible, while an error means that a
  // text could not be read.
  return check_consumer_compatibility(data_lab, room);
}

// Every flag of `flags` is known to `other`, as optional or required.
bool all_contained(const std::vector<RequirementFlag>& flags, const Requirements& other) {
  for (const auto& flag : flags) {
    if (!other.optional_contains(flag) && !other.required_contains(flag)) return false;
  }
  // An empty list ends up here at once, so a side that requires nothing passes against any
  // requirements.
  return true;
}

}  // namespace

Result<bool> check_lookalike_compatibility(const data_lab::DataLab& data_lab,
                                           const lookalike_media::LookalikeMediaDcr& room) {
  const Requirements room_requirements = TRY(lookalike_media::compiler::lookalike_media_dcr_requirements(room));
  const Requirements& provides = data_lab.v0().provides;
  // Both directions must hold. Say the lab requires flag X and the room requires Y: if the room
  // lists X as optional, the first test passes, but if the lab lists Y nowhere, the second fails
  // and the answer is false. An optional flag that the other side doesn't know has no effect.
  return all_contained(provides.required, room_requirements) && all_contained(room_requirements.required, provides);
}

// This doesn't go through check_consumer_texts, because lookalike rooms need the two-way flag
// comparison, which can itself fail after both texts were read.
Result<bool> is_data_lab_compatible_with_lookalike_media_dcr_serialized(const std::string& serialized_data_lab,
                                                                        const std::string& serialized_lm_dcr) {
  const auto data_lab = TRY(data_lab::DataLab::from_json(serialized_data_lab));
  const auto room = TRY(lookalike_media::LookalikeMediaDcr::from_json(serialized_lm_dcr));
  return check_lookalike_compatibility(data_lab, room);
}

bool check_consumer_compatibility(const data_lab::DataLab& data_lab,
                                  const media_common::ConsumerRequirements& consumes) {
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

}  // namespace tamric::compatibility
