/*
 * Turns a list of audiences into a graph of references and answers dependency questions by walking
 * it. AudienceGraph::build indexes the ids, resolves references to node positions and finds the
 * roots; Walk then follows them depth first and fails on missing audiences and on cycles it meets.
 * The graph holds pointers and views into the audiences it was built from, so they must outlive it
 * and stay unchanged.
 */
#include "ab_media/audience/dependencies.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>

namespace tamric::ab_media::audience {
namespace {

std::string not_found(std::string_view id) { return "Audience with id '" + std::string(id) + "' not found"; }

// The views point into the audience's own strings. An advertiser yields none, and for the other
// kinds "source_ref" must come first, because build takes the front element as such.
std::vector<std::string_view> references_of(const Audience& audience) {
  std::vector<std::string_view> out;
  if (const auto* lookalike = std::get_if<Audience::Lookalike>(&audience.value)) {
    out.push_back(lookalike->source_ref);
  } else if (const auto* rule_based = std::get_if<Audience::RuleBased>(&audience.value)) {
    out.push_back(rule_based->source_ref);
    if (rule_based->combine) {
      for (const auto& entry : *rule_based->combine) out.push_back(entry.source_ref);
    }
  }
  return out;
}

// Depth first over references with an explicit stack, so that a long chain
// of audiences does not exhaust the C stack.
class Walk {
 public:
  // The marks persist across calls of run, so later walks skip what earlier ones finished. After a
  // failed run, nodes are left marked OnPath, so the Walk must not be used again.
  explicit Walk(const AudienceGraph& graph) : graph_(graph), marks_(graph.nodes.size(), Mark::New) {}

  // Walks from `start` in the order of the references. `enter(id)` decides
  // whether a found audience is walked through (false: stop there).
  template <typename Enter>
  Status run(std::string_view start, Enter&& enter) {
    std::vector<Frame> stack;
    auto visit = [&](std::string_view id, std::size_t node) -> Status {
      // Both special values have to be handled before marks_ is indexed, since they are not
      // positions in it.
      if (node == AudienceNode::kAllPublisherUsers) return ok();
      if (node == AudienceNode::kMissing) return fail(not_found(id));
      // A node still on the current path means a cycle: with A referring to B and B to A, a walk
      // from A marks both and then fails on the second visit to A.
      if (marks_[node] == Mark::OnPath) return fail("Node with id '" + std::string(id) + "' cannot be referenced");
      // A node reached by two paths is entered once. One that "enter" refuses stays New, so a
      // further reference to it asks "enter" again.
      if (marks_[node] == Mark::Done || !enter(id)) return ok();
      marks_[node] = Mark::OnPath;
      stack.push_back({node, 0});
      return ok();
    };
    TRY(visit(start, graph_.resolve(start)));
    while (!stack.empty()) {
      Frame& top = stack.back();
      const AudienceNode& node = graph_.nodes[top.node];
      if (top.next < node.references.size()) {
        // The position advances before the visit, because a push may reallocate the stack and
        // leave "top" dangling. "node" stays valid, as it refers to the graph.
        std::size_t i = top.next++;
        TRY(visit(node.references[i], node.resolved[i]));
      } else {
        // Done only after all references have been followed; until then the node counts as part of
        // the path.
        marks_[top.node] = Mark::Done;
        stack.pop_back();
      }
    }
    return ok();
  }

 private:
  enum class Mark : std::uint8_t { New, OnPath, Done };
  struct Frame {
    std::size_t node;
    std::size_t next;
  };

  const AudienceGraph& graph_;
  std::vector<Mark> marks_;
};

}  // namespace

AudienceGraph AudienceGraph::build(const std::vector<Audience>& audiences) {
  AudienceGraph graph;
  std::unordered_set<std::string_view> referenced;
  graph.nodes.reserve(audiences.size());
  graph.index.reserve(audiences.size());
  referenced.reserve(audiences.size());
  for (const auto& audience : audiences) {
    AudienceNode node{&audience, references_of(audience), {}};
    // The first reference of a lookalike or rule-based audience is its own
    // "source_ref".
    if (!node.references.empty()) referenced.insert(node.references.front());
    auto [at, added] = graph.index.try_emplace(audience.id(), graph.nodes.size());
    if (added) {
      graph.nodes.push_back(std::move(node));
    } else {
      // For a repeated id the last audience wins but keeps the first one's position. The earlier
      // one's "source_ref" still counts as referenced.
      graph.nodes[at->second] = std::move(node);
    }
  }
  for (const auto& [id, node] : graph.index) {
    // Only "source_ref" counts here, so an audience that is referenced solely from "combine" lists
    // is a root as well.
    if (!referenced.contains(id)) graph.roots.push_back(id);
  }
  // Resolving waits until all audiences are indexed, because a reference may name one that comes
  // later in the list.
  for (auto& node : graph.nodes) {
    node.resolved.reserve(node.references.size());
    for (std::string_view id : node.references) node.resolved.push_back(graph.resolve(id));
  }
  // Sorting makes the order of the walks, and so which failure is reported first, independent of
  // the index's iteration order.
  std::sort(graph.roots.begin(), graph.roots.end());
  return graph;
}

std::size_t AudienceGraph::resolve(std::string_view id) const {
  // Tested before the index, so a listed audience with this same id is never reached through a
  // reference.
  if (id == kAllPublisherUsers) return AudienceNode::kAllPublisherUsers;
  auto found = index.find(id);
  return found == index.end() ? AudienceNode::kMissing : found->second;
}

const AudienceNode* AudienceGraph::find(std::string_view id) const {
  auto found = index.find(id);
  return found == index.end() ? nullptr : &nodes[found->second];
}

Status check_references(const AudienceGraph& graph) {
  // One walk for all roots: what one root's walk finished needs no second look.
  Walk walk(graph);
  for (std::string_view root : graph.roots) {
    TRY(walk.run(root, [](std::string_view) { return true; }));
  }
  return ok();
}

// The target passes through the same filter as its dependencies: it is part of the result, unless
// "stop" contains it, in which case the result is empty. Audiences in "stop" are left out and not
// walked through.
Result<AudienceIds> collect_dependencies(const AudienceGraph& graph, std::string_view target,
                                         const AudienceIds& stop) {
  AudienceIds result;
  Walk walk(graph);
  TRY(walk.run(target, [&](std::string_view id) {
    if (stop.contains(id)) return false;
    result.emplace(id);
    return true;
  }));
  return result;
}

Result<AudienceIds> get_audience_dependencies(const AudienceGraph& graph, std::string_view target,
                                              const AudienceIds& stop) {
  // Checks from all roots first, so a broken reference there fails the call even if the target
  // does not depend on it.
  TRY(check_references(graph));
  AudienceIds result = TRY(collect_dependencies(graph, target, stop));
  // For a lookalike L on R, which is based on advertiser A, the walk collects L, R and A, and this
  // leaves R and A.
  if (auto self = result.find(target); self != result.end()) result.erase(self);
  return result;
}

Result<AudienceIds> get_audience_dependencies(std::string_view target, const std::vector<Audience>& audiences,
                                              const AudienceIds& stop) {
  // The temporary graph lives until the call has returned.
  return get_audience_dependencies(AudienceGraph::build(audiences), target, stop);
}

Result<bool> does_audience_depend_on_lookalike_audience(std::string_view target,
                                                        const std::vector<Audience>& audiences) {
  AudienceGraph graph = AudienceGraph::build(audiences);
  AudienceIds ids = TRY(get_audience_dependencies(graph, target, {}));
  // The lookup above removed the target; it goes back in so that a target that is itself a
  // lookalike gives true.
  ids.emplace(target);
  for (const auto& id : ids) {
    const AudienceNode* node = graph.find(id);
    // Reached when the target is the all-publisher-users id: the walk accepts it without a node,
    // but there is no audience to inspect unless one is listed under that id.
    if (node == nullptr) return fail("Audience with id '" + id + "' does not exist");
    if (node->audience->is_lookalike()) return true;
  }
  return false;
}

}  // namespace tamric::ab_media::audience
