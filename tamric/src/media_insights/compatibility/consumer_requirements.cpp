/*
 * Evaluates a tree of requirements against a set of flags by recursion, with single flags as the
 * leaves.
 */
#include "media_insights/compatibility/consumer_requirements.h"

namespace tamric::media_insights::compatibility {

namespace {

bool has_flag(const feature::RequirementFlag& sought, const FlagRefs& flags) {
  for (const auto& flag : flags) {
    if (flag.get().matches(sought)) return true;
  }
  return false;
}

}  // namespace

bool RequirementExpression::is_satisfied_by(const FlagRefs& flags) const {
  switch (value.index()) {
    // An empty list is not satisfied here, whereas the next case accepts one because no member
    // fails.
    case 0:
      for (const auto& member : std::get<0>(value).members) {
        if (member.is_satisfied_by(flags)) return true;
      }
      return false;
    case 1:
      for (const auto& member : std::get<1>(value).members) {
        if (!member.is_satisfied_by(flags)) return false;
      }
      return true;
    case 2: {
      // No early stop: every member is evaluated, then counted.
      std::size_t holding = 0;
      for (const auto& member : std::get<2>(value).members) {
        if (member.is_satisfied_by(flags)) ++holding;
      }
      // Exactly one must hold: with two of three satisfied the count is 2 and the result is false.
      return holding == 1;
    }
    default:
      return has_flag(std::get<3>(value), flags);
  }
}

}  // namespace tamric::media_insights::compatibility
