/*
 * Hands the family's upgrade function to the shared upgrade_room_text template, which parses the
 * room, upgrades it and writes it back, stopping at the first failure.
 */
#include "media_insights_functions.h"

#include "media_insights/data_room/operations.h"
#include "media_room_upgrade.h"

namespace tamric::python::media_insights_functions {

Result<std::string, OsError> upgrade_media_insights_dcr_to_latest(const std::string& input) {
  return upgrade_room_text<media_insights::MediaInsightsDcr>(
      input, "Failed to upgrade Media Insights DCR: ", media_insights::data_room::upgrade_media_insights_dcr_to_latest);
}

}  // namespace tamric::python::media_insights_functions
