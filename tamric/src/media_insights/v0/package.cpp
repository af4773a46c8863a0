#include "media_insights/v0/package.h"

#include "feature/flags.h"
#include "json/json.h"
#include "support/archive.h"

namespace tamric::media_insights::v0 {

// Only this file reads or writes the record.
constexpr auto json_schema(json::Tag<MediaInsightsPackageConfigV0>) {
  using C = MediaInsightsPackageConfigV0;
  return json::record("MediaInsightsPackageConfigV0",
      json::optional_member("modelEvaluation", &C::model_evaluation),
      json::member("enableDebugMode", &C::enable_debug_mode),
      json::member("enableRetargeting", &C::enable_retargeting),
      json::member("enableInsights", &C::enable_insights),
      json::member("enableLookalike", &C::enable_lookalike));
}

MediaInsightsPackageConfigV0 MediaInsightsPackageConfigV0::of(const MediaInsightsComputeV0& compute,
                                                              const std::vector<std::string>& features) {
  return {compute.model_evaluation, feature::has_enable_debug_mode(features),
          feature::has_enable_retargeting(features), feature::has_enable_insights(features),
          feature::has_enable_lookalike(features)};
}

std::string MediaInsightsPackageConfigV0::to_json() const { return json::to_string(*this); }

std::string_view media_package_archive() { return support::archive("media_insights_v0"); }

}  // namespace tamric::media_insights::v0
