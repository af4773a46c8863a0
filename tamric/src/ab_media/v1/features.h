// The feature tests of the v1 builders: the same answers as the shared tests
// of feature/flags.h, under v1's own names.
#pragma once

#include "feature/flags.h"

namespace tamric::ab_media::v1 {

inline bool is_remarketing_enabled(const feature::FeatureList& features) {
  return feature::has_enable_remarketing(features);
}
inline bool is_lookalike_audiences_enabled(const feature::FeatureList& features) {
  return feature::has_enable_lookalike_audiences(features);
}
inline bool is_rule_based_audiences_enabled(const feature::FeatureList& features) {
  return feature::has_enable_rule_based_audiences(features);
}
// Model performance evaluation counts only together with lookalike audiences.
inline bool is_model_performance_evaluation_enabled(const feature::FeatureList& features) {
  return feature::has_model_performance_evaluation_with_lookalike_audiences(features);
}

}  // namespace tamric::ab_media::v1
