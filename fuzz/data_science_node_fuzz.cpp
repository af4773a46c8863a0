// Data science nodes, commit kinds, participants and matching configurations
// from arbitrary text: a value or an error, never a crash; and what a value
// writes reads back, and settles after one round (an infinite optional ratio
// is written as null, which reads back as "not set").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data_science/commit_kind.h"
#include "data_science/node.h"
#include "data_science/participant.h"
#include "data_science/shared/matching_config.h"
#include "driver/target.h"
#include "error.h"
#include "json/json.h"

namespace data_science_node_fuzz {

namespace {

template <typename T>
void round_trip(std::string_view text) {
  auto value = tamric::json::from_str<T>(text);
  if (!value.has_value()) return;
  const std::string first = tamric::json::to_string(*value);
  auto again = tamric::json::from_str<T>(first);
  if (!again.has_value()) tamric::panic("written text does not read back: " + again.error().display());
  const std::string second = tamric::json::to_string(*again);
  auto third = tamric::json::from_str<T>(second);
  if (!third.has_value() || !(*third == *again) || tamric::json::to_string(*third) != second) {
    tamric::panic("round trip does not settle");
  }
}

}  // namespace

TAMRIC_FUZZ_TARGET(data_science_node_fuzz) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  round_trip<tamric::data_science::NodeV2>(text);
  round_trip<tamric::data_science::NodeV6>(text);
  round_trip<tamric::data_science::NodeV9>(text);
  round_trip<tamric::data_science::DataScienceCommitKindV9>(text);
  round_trip<tamric::data_science::Participant>(text);
  tamric::data_science::MatchingComputationNode node;
  node.config = std::string(text);
  if (auto config = tamric::data_science::shared::parse_matching_node_config(node); config.has_value()) {
    auto again = tamric::json::from_str<tamric::data_science::MatchingComputeNodeConfig>(
        tamric::json::to_string(*config));
    if (!again.has_value() || !(again->query == config->query)) tamric::panic("matching config round trip");
  }
  return 0;
}

}  // namespace data_science_node_fuzz
