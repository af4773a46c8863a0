#include "media_insights_functions.h"

#include <utility>

#include "media_insights/data_room/operations.h"

namespace tamric::python::media_insights_functions {

// The room's writer cannot fail, so "Failed to encode Media Insights DCR: "
// never occurs here.
Result<std::string, OsError> upgrade_media_insights_dcr_to_latest(const std::string& input) {
  auto room = media_insights::MediaInsightsDcr::from_json(input);
  if (!room.has_value()) return OsError{"Failed to decode input: " + room.error().debug()};
  auto upgraded = python::prefixed("Failed to upgrade Media Insights DCR: ",
                                   media_insights::data_room::upgrade_media_insights_dcr_to_latest(std::move(*room)));
  if (!upgraded.has_value()) return std::move(upgraded).error();
  return upgraded->to_json();
}

}  // namespace tamric::python::media_insights_functions
