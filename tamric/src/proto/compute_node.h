// Compute nodes: the configuration element case that describes one node of a
// data room's computation graph.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "proto/codec.h"

namespace tamric::proto {

// Same shape as ComputeNodeParameter but a separate type; on the wire only the case number
// differs. Inside a ComputeNode a required leaf is 0x12 0x02 0x08 0x01, a required parameter 0x22
// 0x02 0x08 0x01.
struct ComputeNodeLeaf {
  bool is_required = false;
};

struct ComputeNodeParameter {
  bool is_required = false;
};

// The numbers are the wire values. Raw is 0, the default, so a Raw output_format is not written at
// all.
enum class ComputeNodeFormat : std::int32_t { Raw = 0, Zip = 1 };

struct ComputeNodeProtocol {
  std::uint32_t version = 0;
};

struct ComputeNodeBranch {
  std::string config;  // a length-delimited worker configuration
  // Encoded in list order, duplicates included; the codec doesn't check that an entry names an
  // existing node.
  std::vector<std::string> dependencies;
  ComputeNodeFormat output_format = ComputeNodeFormat::Raw;
  // Absent and version 0 differ: a protocol set to version 0 is still written, as 0x22 0x00, while
  // an absent one takes no bytes.
  std::optional<ComputeNodeProtocol> protocol;
  std::string attestation_specification_id;
};

struct ComputeNodeAirlock {
  // Zero is not written, so a decoded 0 may also mean that the sender set no quota.
  std::uint64_t quota_bytes = 0;
  std::string airlocked_dependency;
};

struct WindowRateLimitingConfig {
  std::uint32_t time_window_seconds = 0;
  std::uint32_t num_max_executions = 0;
};

struct RateLimitingConfig {
  using Method = std::variant<WindowRateLimitingConfig>;
  // Although there is one alternative, this is still a oneof: a set window is written even with
  // both its numbers at zero, as 0x0A 0x00, while an empty method writes nothing.
  std::optional<Method> method;
};

struct ComputeNode {
  using Node = std::variant<ComputeNodeLeaf, ComputeNodeBranch, ComputeNodeParameter, ComputeNodeAirlock>;
  std::string node_name;
  // Alternatives pair by position with cases 2, 3, 4 and 6 of the schema; 5 belongs to
  // rate_limiting. The oneof is placed by its lowest case number, 2, so an airlock, field 6, is
  // still written before rate_limiting, field 5.
  std::optional<Node> node;
  std::optional<RateLimitingConfig> rate_limiting;
};

template <>
inline constexpr auto enum_names<ComputeNodeFormat> = std::array{
    NamedValue<ComputeNodeFormat>{ComputeNodeFormat::Raw, "Raw"},
    NamedValue<ComputeNodeFormat>{ComputeNodeFormat::Zip, "Zip"},
};

template <>
inline constexpr auto schema<ComputeNodeLeaf> =
    message_schema<ComputeNodeLeaf>("ComputeNodeLeaf", boolean(1, "is_required", &ComputeNodeLeaf::is_required));

template <>
inline constexpr auto schema<ComputeNodeParameter> = message_schema<ComputeNodeParameter>(
    "ComputeNodeParameter", boolean(1, "is_required", &ComputeNodeParameter::is_required));

template <>
inline constexpr auto schema<ComputeNodeProtocol> =
    message_schema<ComputeNodeProtocol>("ComputeNodeProtocol", uint32(1, "version", &ComputeNodeProtocol::version));

template <>
inline constexpr auto schema<ComputeNodeBranch> = message_schema<ComputeNodeBranch>(
    "ComputeNodeBranch",
    bytes(1, "config", &ComputeNodeBranch::config),
    text(2, "dependencies", &ComputeNodeBranch::dependencies),
    enumeration(3, "output_format", &ComputeNodeBranch::output_format),
    message(4, "protocol", &ComputeNodeBranch::protocol),
    text(5, "attestation_specification_id", &ComputeNodeBranch::attestation_specification_id));

template <>
inline constexpr auto schema<ComputeNodeAirlock> = message_schema<ComputeNodeAirlock>(
    "ComputeNodeAirlock",
    uint64(1, "quota_bytes", &ComputeNodeAirlock::quota_bytes),
    text(2, "airlocked_dependency", &ComputeNodeAirlock::airlocked_dependency));

template <>
inline constexpr auto schema<WindowRateLimitingConfig> = message_schema<WindowRateLimitingConfig>(
    "WindowRateLimitingConfig",
    uint32(1, "time_window_seconds", &WindowRateLimitingConfig::time_window_seconds),
    uint32(2, "num_max_executions", &WindowRateLimitingConfig::num_max_executions));

template <>
inline constexpr auto schema<RateLimitingConfig> = message_schema<RateLimitingConfig>(
    "RateLimitingConfig",
    oneof("method", &RateLimitingConfig::method, message_case(1, "window", "Window")));

// The text form lists rate_limiting before the node; the wire order still
// puts the node oneof (from field 2) before field 5.
template <>
inline constexpr auto schema<ComputeNode> = message_schema<ComputeNode>(
    "ComputeNode",
    text(1, "node_name", &ComputeNode::node_name),
    message(5, "rate_limiting", &ComputeNode::rate_limiting),
    oneof("node", &ComputeNode::node,
          message_case(2, "leaf", "Leaf"),
          message_case(3, "branch", "Branch"),
          message_case(4, "parameter", "Parameter"),
          message_case(6, "airlock", "Airlock")));

}  // namespace tamric::proto
