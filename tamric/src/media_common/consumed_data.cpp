/*
 * Builds what a room consumes in two parts: a fixed list of optional flags, and one "and" whose
 * members depend on the two switches and the matching id settings.
 * ConsumerRequirements::is_compatible_with reads both parts.
 */
#include "media_common/consumed_data.h"

#include <utility>

#include "feature/matching_id.h"

namespace tamric::media_common {
namespace {

using feature::RequirementFlag;

RequirementExpression has(RequirementFlag flag) { return RequirementExpression{std::move(flag)}; }

}  // namespace

Result<ConsumerRequirements> consumed_data_requirements(
    bool insights, bool lookalike, validation_config::FormatType matching_id_format,
    const std::optional<validation_config::HashingAlgorithm>& hash_matching_id_with) {
  ConsumerRequirements consumes;
  // These need not be provided; listing them lets a provider that requires one, such as
  // "DEMOGRAPHICS_DATA", still be accepted.
  consumes.optional = {RequirementFlag::dataset("DEMOGRAPHICS_DATA"), RequirementFlag::dataset("EMBEDDINGS_DATA"),
                       RequirementFlag::dataset("SEGMENTS_DATA"), RequirementFlag::supported("MULTIPLE_MATCHING_ID")};
  And required;
  required.members.push_back(has(RequirementFlag::dataset("MATCHING_DATA")));
  if (insights) required.members.push_back(has(RequirementFlag::dataset("SEGMENTS_DATA")));
  // With insights on as well, "SEGMENTS_DATA" is named twice; kept so.
  if (lookalike) {
    // With only lookalike on, either data set is enough. With insights on too, the separate
    // segments member still has to hold, so embeddings alone do not satisfy the formula.
    required.members.push_back(RequirementExpression{Or{
        {has(RequirementFlag::dataset("SEGMENTS_DATA")), has(RequirementFlag::dataset("EMBEDDINGS_DATA"))}}});
  }
  auto format = feature::matching_id_format_requirement(matching_id_format);
  if (!format.has_value()) return format.error();
  required.members.push_back(has(std::move(*format)));
  required.members.push_back(has(feature::matching_id_hashing_requirement(hash_matching_id_with)));
  consumes.required = RequirementExpression{std::move(required)};
  return consumes;
}

}  // namespace tamric::media_common
