/*
 * Answers whether a room's feature list sets a given flag. The named tests each pass one constant
 * from the header to has_feature, and the combined tests join two named ones, so the matching rule
 * lives in a single place. Nothing is cached: each call scans the list it is given.
 */
#include "feature/flags.h"

#include <algorithm>

namespace tamric::feature {

// An empty list gives false for any flag.
bool has_feature(const FeatureList& features, std::string_view flag) {
  // Whole strings are compared, so a shared prefix is not enough: a list holding only
  // "ENABLE_LOOKALIKE_AUDIENCES" does not set "ENABLE_LOOKALIKE".
  return std::any_of(features.begin(), features.end(), [&](const std::string& f) { return f == flag; });
}

bool has_enable_rate_limiting_on_publish_dataset(const FeatureList& features) {
  return has_feature(features, kEnableRateLimitingOnPublishDataset);
}
bool has_enable_debug_mode(const FeatureList& features) { return has_feature(features, kEnableDebugMode); }
bool has_enable_insights(const FeatureList& features) { return has_feature(features, kEnableInsights); }
bool has_enable_data_partner(const FeatureList& features) { return has_feature(features, kEnableDataPartner); }
bool has_enable_advertiser_audience_download(const FeatureList& features) {
  return has_feature(features, kEnableAdvertiserAudienceDownload);
}
bool has_enable_remarketing(const FeatureList& features) { return has_feature(features, kEnableRemarketing); }
bool has_enable_lookalike_audiences(const FeatureList& features) {
  return has_feature(features, kEnableLookalikeAudiences);
}
bool has_enable_rule_based_audiences(const FeatureList& features) {
  return has_feature(features, kEnableRuleBasedAudiences);
}
bool has_enable_retargeting(const FeatureList& features) { return has_feature(features, kEnableRetargeting); }
bool has_enable_lookalike(const FeatureList& features) { return has_feature(features, kEnableLookalike); }
bool has_enable_exclusion_targeting(const FeatureList& features) {
  return has_feature(features, kEnableExclusionTargeting);
}
bool has_enable_model_performance_evaluation(const FeatureList& features) {
  return has_feature(features, kEnableModelPerformanceEvaluation);
}
bool has_enable_audit_log_retrieval(const FeatureList& features) {
  return has_feature(features, kEnableAuditLogRetrieval);
}
bool has_enable_dev_computations(const FeatureList& features) {
  return has_feature(features, kEnableDevComputations);
}
bool has_enable_drop_invalid_rows(const FeatureList& features) {
  return has_feature(features, kEnableDropInvalidRows);
}

// Both flags must be listed, in any order. The lookalike part is looked up only when the
// evaluation flag is present.
bool has_model_performance_evaluation_with_lookalike_audiences(const FeatureList& features) {
  return has_enable_model_performance_evaluation(features) && has_enable_lookalike_audiences(features);
}
// Differs from the test above only in the second flag: a list of the evaluation flag and
// "ENABLE_LOOKALIKE" gives true here and false there.
bool has_model_performance_evaluation_with_lookalike(const FeatureList& features) {
  return has_enable_model_performance_evaluation(features) && has_enable_lookalike(features);
}

}  // namespace tamric::feature
