// The payload of the "match" computation kind and the configuration its
// "config" text holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "json/schema.h"

namespace tamric::data_science {

struct MatchingQueryExpression {
  // The cases, in the order of `value`'s alternatives.
  static constexpr std::size_t kOr = 0;
  static constexpr std::size_t kEqual = 1;
  static constexpr std::size_t kAnd = 2;
  static constexpr std::size_t kVar = 3;
  // Operands of "or", "==" and "and", or the variable name of "var".
  std::variant<std::vector<MatchingQueryExpression>, std::vector<MatchingQueryExpression>,
               std::vector<MatchingQueryExpression>, std::string>
      value;
  bool operator==(const MatchingQueryExpression&) const = default;
};

constexpr auto json_schema(json::Tag<MatchingQueryExpression>) {
  return json::tagged_union("MatchingQueryExpression", &MatchingQueryExpression::value, json::payload("or"),
                            json::payload("=="), json::payload("and"), json::payload("var"));
}

// Only "query" comes from the document; the other settings are fixed by
// data_science::shared::parse_matching_node_config and only written.
struct MatchingComputeNodeConfig {
  MatchingQueryExpression query;
  std::uint16_t round = 0;
  std::uint8_t epsilon = 0;
  std::uint8_t sensitivity = 0;
  std::vector<std::string> dependency_paths;
  bool operator==(const MatchingComputeNodeConfig&) const = default;
};

bool read_matching_compute_node_config(json::Reader& r, MatchingComputeNodeConfig& out);
bool read_matching_compute_node_config_value(json::ValueIn& in, const json::Value& v, MatchingComputeNodeConfig& out);
void write_matching_compute_node_config(std::string& out, const MatchingComputeNodeConfig& config);

constexpr auto json_schema(json::Tag<MatchingComputeNodeConfig>) {
  return json::custom<MatchingComputeNodeConfig>(&read_matching_compute_node_config,
                                                 &read_matching_compute_node_config_value,
                                                 &write_matching_compute_node_config);
}

struct MatchingComputationNode {
  std::string static_content_specification_id;
  std::string specification_id;
  std::string output;
  std::vector<std::string> dependencies;
  // A MatchingComputeNodeConfig as JSON text, kept as given: a text that
  // does not parse is refused only when a compiler reads it.
  std::string config;
  bool enable_logs_on_error = false;
  bool enable_logs_on_success = false;
  bool operator==(const MatchingComputationNode&) const = default;
};

constexpr auto json_schema(json::Tag<MatchingComputationNode>) {
  using N = MatchingComputationNode;
  return json::record("MatchingComputationNode",
                      json::member("staticContentSpecificationId", &N::static_content_specification_id),
                      json::member("specificationId", &N::specification_id),
                      json::member("output", &N::output),
                      json::member("dependencies", &N::dependencies),
                      json::member("config", &N::config),
                      json::member("enableLogsOnError", &N::enable_logs_on_error),
                      json::member("enableLogsOnSuccess", &N::enable_logs_on_success));
}

// Read and written by functions compiled once, in computation_json.cpp.
TAMRIC_JSON_COMPILED_ONCE(MatchingComputationNode);

}  // namespace tamric::data_science
