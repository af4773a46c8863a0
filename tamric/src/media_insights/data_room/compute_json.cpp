// The readers and writers of the compute payloads, compiled once here
// instead of in every unit that reads or writes a room.
#include "json/json.h"
#include "media_insights/data_room/dcr.h"

namespace tamric::media_insights {
TAMRIC_JSON_COMPILE(MediaInsightsCompute);
}  // namespace tamric::media_insights
namespace tamric::media_insights::v0 {
TAMRIC_JSON_COMPILE(MediaInsightsComputeV0);
}  // namespace tamric::media_insights::v0
namespace tamric::media_insights::v1 {
TAMRIC_JSON_COMPILE(MediaInsightsComputeV1);
}  // namespace tamric::media_insights::v1
namespace tamric::media_insights::v2 {
TAMRIC_JSON_COMPILE(MediaInsightsComputeV2);
}  // namespace tamric::media_insights::v2
namespace tamric::media_insights::v3 {
TAMRIC_JSON_COMPILE(MediaInsightsComputeV3);
}  // namespace tamric::media_insights::v3
namespace tamric::media_insights::v4 {
TAMRIC_JSON_COMPILE(MediaInsightsComputeV4);
}  // namespace tamric::media_insights::v4
namespace tamric::media_insights::v5 {
TAMRIC_JSON_COMPILE(MediaInsightsComputeV5);
}  // namespace tamric::media_insights::v5
