/*
 * Compiles the JSON code of the versioned creation requests in this unit and gives
 * CreateMediaInsights its conversions from and to text. Reading can fail and returns a Result;
 * writing returns the string directly.
 */
#include "media_insights/data_room/create_request.h"

namespace tamric::media_insights::v1 {
TAMRIC_JSON_COMPILE(CreateMediaInsightsV1);
}  // namespace tamric::media_insights::v1
namespace tamric::media_insights::v2 {
TAMRIC_JSON_COMPILE(CreateMediaInsightsV2);
}  // namespace tamric::media_insights::v2
namespace tamric::media_insights::v3 {
TAMRIC_JSON_COMPILE(CreateMediaInsightsV3);
// The fourth and fifth versions are named from inside v3, so they are compiled in this namespace.
TAMRIC_JSON_COMPILE(CreateMediaInsightsV4);
TAMRIC_JSON_COMPILE(CreateMediaInsightsV5);
}  // namespace tamric::media_insights::v3

namespace tamric::media_insights {

json::Result<CreateMediaInsights> CreateMediaInsights::from_json(std::string_view text) {
  return json::from_str<CreateMediaInsights>(text);
}

std::string CreateMediaInsights::to_json() const { return json::to_string(*this); }

}  // namespace tamric::media_insights
