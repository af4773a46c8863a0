// Which audiences a target audience needs. A lookalike audience refers to
// its "source_ref"; a rule-based one to its "source_ref", then to the
// "source_ref" of each "combine" entry. "ALL_PUBLISHER_USERS" stands for all
// users of the publisher: the walks stop at it and never count it.
//
// Both walks keep the audiences of their current path: meeting one of them
// again fails with "Node with id '...' cannot be referenced" (the target
// reached again is one such case), so every walk ends. An audience whose walk
// has finished is not walked again: a second walk would meet the same
// audiences and fail nowhere the first did not. Roots and sets are visited in
// ascending byte order of ids, so failures and results repeat exactly.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ab_media/audience/audience.h"
#include "error.h"

namespace tamric::ab_media::audience {

inline constexpr std::string_view kAllPublisherUsers = "ALL_PUBLISHER_USERS";

// Distinct audience ids, in ascending byte order.
using AudienceIds = std::set<std::string, std::less<>>;

// One audience of the list and the ids it refers to, in order (none for an
// advertiser audience). The graph views the caller's audience list.
struct AudienceNode {
  // What a reference resolves to when it names no node.
  static constexpr std::size_t kAllPublisherUsers = static_cast<std::size_t>(-1);
  static constexpr std::size_t kMissing = static_cast<std::size_t>(-2);

  const Audience* audience = nullptr;
  std::vector<std::string_view> references;
  std::vector<std::size_t> resolved;  // per reference: the node's index, or one of the two above
};

struct AudienceGraph {
  std::vector<AudienceNode> nodes;
  std::unordered_map<std::string_view, std::size_t> index;  // id -> node; a later audience replaces an earlier one
  // Ids no lookalike or rule-based "source_ref" names, ascending. A "combine"
  // entry does not count, and an audience replaced by a later one of its id
  // still counts.
  std::vector<std::string_view> roots;

  static AudienceGraph build(const std::vector<Audience>& audiences);
  const AudienceNode* find(std::string_view id) const;
  // The node's index, or one of AudienceNode's two markers.
  std::size_t resolve(std::string_view id) const;
};

// The checking walk from every root: each reference it meets names an
// audience of the list (or "ALL_PUBLISHER_USERS"), needed by the target or not.
Status check_references(const AudienceGraph& graph);

// The dependency walk from the target: the ids it reaches, the target
// included unless it is in the stop set. Audiences of the stop set are
// neither added nor walked through.
Result<AudienceIds> collect_dependencies(const AudienceGraph& graph, std::string_view target,
                                         const AudienceIds& stop);

// The ids the target depends on (never the target itself), after the checking
// walk over the whole list.
Result<AudienceIds> get_audience_dependencies(std::string_view target, const std::vector<Audience>& audiences,
                                              const AudienceIds& stop);
// The same over a graph already built from the list.
Result<AudienceIds> get_audience_dependencies(const AudienceGraph& graph, std::string_view target,
                                              const AudienceIds& stop);

// Whether the target, or an audience it depends on, is a lookalike audience.
Result<bool> does_audience_depend_on_lookalike_audience(std::string_view target,
                                                        const std::vector<Audience>& audiences);

}  // namespace tamric::ab_media::audience
