/*
 * Gathers the audiences a compute request must carry and splits them into two lists when a
 * lookalike audience is involved. One graph built from the caller's list serves every walk; the
 * walks yield sets of ids, and payload_list turns each set into stripped copies in set order. The
 * first failing walk or lookup ends the whole call.
 */
#include "ab_media/audience/parameter_payloads.h"

#include <utility>

#include "ab_media/audience/dependencies.h"

namespace tamric::ab_media::audience {
namespace {

// The audiences of the ids, in the set's (ascending) order, without "mutable".
Result<std::vector<Audience>> payload_list(const AudienceGraph& graph, const AudienceIds& ids) {
  std::vector<Audience> out;
  out.reserve(ids.size());
  for (const auto& id : ids) {
    const AudienceNode* node = graph.find(id);
    if (node == nullptr) return fail("Audience with id '" + id + "' not found");
    out.push_back(strip_mutable_data(*node->audience));
  }
  return out;
}

}  // namespace

std::string ParameterPayloads::to_json() const {
  std::string out = "{\"generate\":";
  generate.to_json(out);
  out += ",\"lal\":";
  if (lal) {
    lal->to_json(out);
  } else {
    out += "null";
  }
  out += '}';
  return out;
}

Result<ParameterPayloads> get_parameter_payloads(std::string_view target, const std::vector<Audience>& audiences) {
  AudienceGraph graph = AudienceGraph::build(audiences);
  AudienceIds ids = TRY(get_audience_dependencies(graph, target, {}));
  // The walk leaves the target out of its result. It goes back in here so that it is listed too
  // and can itself be the lookalike audience found below.
  ids.emplace(target);

  const Audience::Lookalike* lookalike = nullptr;
  for (const auto& id : ids) {
    const AudienceNode* node = graph.find(id);
    if (node == nullptr) return fail("Audience with id '" + id + "' not found");
    lookalike = std::get_if<Audience::Lookalike>(&node->audience->value);
    // Stopping at once keeps the first match: the next id that is not a lookalike would set the
    // pointer back to null.
    if (lookalike != nullptr) break;
  }

  if (lookalike == nullptr) {
    // Each list is taken out before a record is built around it: returning
    // early from the middle of a braced initializer would leave its finished
    // members undestroyed.
    auto audiences = TRY(payload_list(graph, ids));
    return ParameterPayloads{{std::string(target), std::move(audiences)}, std::nullopt};
  }

  AudienceIds seed = TRY(get_audience_dependencies(graph, lookalike->source_ref, {}));
  seed.emplace(lookalike->source_ref);
  // Example: T combines A and L, and L has source S. The seed set is {S}; this walk stops at L and
  // finds {A}, which becomes {A, L, T} below. An audience that both L's seed and T need directly
  // lands in both lists.
  AudienceIds through_lookalike = TRY(get_audience_dependencies(graph, target, AudienceIds{lookalike->id}));
  through_lookalike.emplace(lookalike->id);
  through_lookalike.emplace(target);

  ParameterPayloads payloads;
  auto seed_audiences = TRY(payload_list(graph, seed));
  auto lal_audiences = TRY(payload_list(graph, through_lookalike));
  payloads.generate = {lookalike->source_ref, std::move(seed_audiences)};
  payloads.lal = RequestedAudiencePayload{std::string(target), std::move(lal_audiences)};
  return payloads;
}

}  // namespace tamric::ab_media::audience
