/*
 * Upgrades an AB media room's text by handing the room type, the error prefix and the family's
 * upgrade function to the shared upgrade_room_text.
 */
#include "ab_media_functions.h"

#include "ab_media/data_room/operations.h"
#include "media_room_upgrade.h"

namespace tamric::python::ab_media_functions {

Result<std::string, OsError> upgrade_ab_media_dcr_to_latest(const std::string& input) {
  return upgrade_room_text<ab_media::AbMediaDcr>(input, "Failed to upgrade Audience Builder DCR: ",
                                                 ab_media::data_room::upgrade_ab_media_dcr_to_latest);
}

}  // namespace tamric::python::ab_media_functions
