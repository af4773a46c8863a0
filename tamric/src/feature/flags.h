// Tests of a room's feature list ("features"). A flag is set when the list
// holds its name exactly, byte for byte; order, repeats and other names do
// not matter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamric::feature {

using FeatureList = std::vector<std::string>;

// These spellings are compared with the text in a room's feature list. Changing one makes rooms
// that carry the old spelling read as not having the flag, with no error. The views point at
// string literals, so they stay valid for the whole run.
inline constexpr std::string_view kEnableRateLimitingOnPublishDataset = "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET";
inline constexpr std::string_view kEnableDebugMode = "ENABLE_DEBUG_MODE";
inline constexpr std::string_view kEnableInsights = "ENABLE_INSIGHTS";
inline constexpr std::string_view kEnableDataPartner = "ENABLE_DATA_PARTNER";
inline constexpr std::string_view kEnableAdvertiserAudienceDownload = "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD";
// Separate from "ENABLE_RETARGETING" below: a list that holds one of the two answers false for the
// other.
inline constexpr std::string_view kEnableRemarketing = "ENABLE_REMARKETING";
inline constexpr std::string_view kEnableLookalikeAudiences = "ENABLE_LOOKALIKE_AUDIENCES";
inline constexpr std::string_view kEnableRuleBasedAudiences = "ENABLE_RULE_BASED_AUDIENCES";
inline constexpr std::string_view kEnableRetargeting = "ENABLE_RETARGETING";
// A prefix of "ENABLE_LOOKALIKE_AUDIENCES" above, which is why flags must be compared whole and
// not by their beginning.
inline constexpr std::string_view kEnableLookalike = "ENABLE_LOOKALIKE";
inline constexpr std::string_view kEnableExclusionTargeting = "ENABLE_EXCLUSION_TARGETING";
inline constexpr std::string_view kEnableModelPerformanceEvaluation = "ENABLE_MODEL_PERFORMANCE_EVALUATION";
inline constexpr std::string_view kEnableAuditLogRetrieval = "ENABLE_AUDIT_LOG_RETRIEVAL";
inline constexpr std::string_view kEnableDevComputations = "ENABLE_DEV_COMPUTATIONS";
// From here on, names have no test function of their own in this header, except
// "ENABLE_DROP_INVALID_ROWS"; pass the constant to has_feature.
inline constexpr std::string_view kEnableTimerReport = "ENABLE_TIMER_REPORT";
// Not every name starts with "ENABLE_", so a flag's text can't be built by adding that prefix.
inline constexpr std::string_view kNoisyOutputs = "NOISY_OUTPUTS";
inline constexpr std::string_view kGenerateInsightsComputation = "GENERATE_INSIGHTS_COMPUTATION";
// Independent of "HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS" below; a room that needs both has to list
// both.
inline constexpr std::string_view kEnableHideAbsoluteAudienceSizes = "ENABLE_HIDE_ABSOLUTE_AUDIENCE_SIZES";
inline constexpr std::string_view kEnableExcludeSeedAudience = "ENABLE_EXCLUDE_SEED_AUDIENCE";
// Has its own test, has_enable_drop_invalid_rows.
inline constexpr std::string_view kEnableDropInvalidRows = "ENABLE_DROP_INVALID_ROWS";
inline constexpr std::string_view kEnablePublisherDatasetValidation = "ENABLE_PUBLISHER_DATASET_VALIDATION";
// The name with "_PANDAS" appended, at the end of this list, is another flag. Listing the longer
// one does not set this one, nor the reverse.
inline constexpr std::string_view kFixedValidationDropDuplicatesBug = "FIXED_VALIDATION_DROP_DUPLICATES_BUG";
inline constexpr std::string_view kHideAbsoluteValuesFromInsights = "HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS";
inline constexpr std::string_view kEnableBatchedXgbTraining = "ENABLE_BATCHED_XGB_TRAINING";
inline constexpr std::string_view kEnableUpdatedInsightsPrivacyPolicy = "ENABLE_UPDATED_INSIGHTS_PRIVACY_POLICY";
inline constexpr std::string_view kEnableExtendedLalQualityStats = "ENABLE_EXTENDED_LAL_QUALITY_STATS";
inline constexpr std::string_view kFixedSeedAudienceSizeFilterBug = "FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG";
inline constexpr std::string_view kFixedValidationDropDuplicatesBugPandas =
    "FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS";

// The general test, for the flags that compilers test in code of their own.
bool has_feature(const FeatureList& features, std::string_view flag);

// Each of these tests is has_feature with the constant of the same name. They return false for a
// missing flag and have no way to report a misspelt entry in the list, which simply matches
// nothing.
bool has_enable_rate_limiting_on_publish_dataset(const FeatureList& features);
bool has_enable_debug_mode(const FeatureList& features);
bool has_enable_insights(const FeatureList& features);
bool has_enable_data_partner(const FeatureList& features);
bool has_enable_advertiser_audience_download(const FeatureList& features);
bool has_enable_remarketing(const FeatureList& features);
bool has_enable_lookalike_audiences(const FeatureList& features);
bool has_enable_rule_based_audiences(const FeatureList& features);
bool has_enable_retargeting(const FeatureList& features);
bool has_enable_lookalike(const FeatureList& features);
bool has_enable_exclusion_targeting(const FeatureList& features);
bool has_enable_model_performance_evaluation(const FeatureList& features);
bool has_enable_audit_log_retrieval(const FeatureList& features);
bool has_enable_dev_computations(const FeatureList& features);
bool has_enable_drop_invalid_rows(const FeatureList& features);

// AB media asks for "ENABLE_LOOKALIKE_AUDIENCES", media insights for
// "ENABLE_LOOKALIKE"; neither name sets the other.
bool has_model_performance_evaluation_with_lookalike_audiences(const FeatureList& features);
// For example, a list with only "ENABLE_LOOKALIKE" gives false; adding
// "ENABLE_MODEL_PERFORMANCE_EVALUATION" makes it true.
bool has_model_performance_evaluation_with_lookalike(const FeatureList& features);

}  // namespace tamric::feature
