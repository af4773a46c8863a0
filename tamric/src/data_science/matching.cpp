#include "data_science/matching.h"

#include "json/json.h"

namespace tamric::data_science {
namespace {

// A document names the query alone: the other members are no members of the
// record when it is read, so a "round" in the input is skipped.
constexpr auto kReadSchema =
    json::record("MatchingComputeNodeConfig", json::member("query", &MatchingComputeNodeConfig::query));

constexpr auto kWriteSchema =
    json::record("MatchingComputeNodeConfig",
                 json::member("query", &MatchingComputeNodeConfig::query),
                 json::member("round", &MatchingComputeNodeConfig::round),
                 json::member("epsilon", &MatchingComputeNodeConfig::epsilon),
                 json::member("sensitivity", &MatchingComputeNodeConfig::sensitivity),
                 json::member("dependency_paths", &MatchingComputeNodeConfig::dependency_paths));

}  // namespace

bool read_matching_compute_node_config(json::Reader& r, MatchingComputeNodeConfig& out) {
  return kReadSchema.read(r, out);
}

bool read_matching_compute_node_config_value(json::ValueIn& in, const json::Value& v,
                                             MatchingComputeNodeConfig& out) {
  return kReadSchema.read(in, v, out);
}

void write_matching_compute_node_config(std::string& out, const MatchingComputeNodeConfig& config) {
  kWriteSchema.write(out, config);
}

}  // namespace tamric::data_science
