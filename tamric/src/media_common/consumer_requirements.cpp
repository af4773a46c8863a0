/*
 * Decides whether a provider's flags fit a consuming room, in two directions. The room's formula
 * must hold over the flags the provider requires or offers, and each flag the provider requires
 * must be accepted by the room. Formulas are evaluated recursively down to single flags.
 */
#include "media_common/consumer_requirements.h"

namespace tamric::media_common {

namespace {

bool has_flag(const feature::RequirementFlag& sought, const FlagRefs& flags) {
  for (const auto& flag : flags) {
    if (flag.get().matches(sought)) return true;
  }
  return false;
}

// The members of a connective, or the formula itself for "has".
std::vector<const RequirementExpression*> top_level_members(const RequirementExpression& formula) {
  // The pointers refer into the formula, which must outlive them.
  std::vector<const RequirementExpression*> members;
  auto add_all = [&](const auto& list) {
    for (const auto& member : list.members) members.push_back(&member);
  };
  switch (formula.value.index()) {
    case 0: add_all(std::get<0>(formula.value)); break;
    case 1: add_all(std::get<1>(formula.value)); break;
    case 2: add_all(std::get<2>(formula.value)); break;
    default: members.push_back(&formula);
  }
  return members;
}

}  // namespace

bool ConsumerRequirements::is_compatible_with(const feature::Requirements& provider) const {
  if (required) {
    FlagRefs provided;
    provided.reserve(provider.required.size() + provider.optional.size());
    for (const auto& flag : provider.required) provided.emplace_back(flag);
    for (const auto& flag : provider.optional) provided.emplace_back(flag);
    if (!required->is_satisfied_by(provided)) return false;
  }
  // Without a formula there are no members, so only the optional list can accept a flag.
  const auto members = required ? top_level_members(*required) : std::vector<const RequirementExpression*>{};
  const FlagRefs room_optional(optional.begin(), optional.end());
  for (const auto& flag : provider.required) {
    // Each member is tried with this flag alone: for "A and (B or C)", A, B and C are each
    // accepted, but a member that itself needs two different flags accepts neither.
    const FlagRefs alone{std::cref(flag)};
    bool accepted = has_flag(flag, room_optional);
    for (std::size_t i = 0; !accepted && i < members.size(); ++i) accepted = members[i]->is_satisfied_by(alone);
    if (!accepted) return false;
  }
  return true;
}

bool RequirementExpression::is_satisfied_by(const FlagRefs& flags) const {
  // The cases follow the order of the variant's alternatives, as in top_level_members, so
  // reordering them changes the meaning of both. An empty member list is false for case 0, true
  // for case 1 and false for case 2.
  switch (value.index()) {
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
      return holding == 1;
    }
    default:
      return has_flag(std::get<3>(value), flags);
  }
}

}  // namespace tamric::media_common
