// The worker configurations of container and static content nodes, as far as
// the validation nodes use them.
//
// Interim: these tables stand in until the worker configuration messages of
// the protobuf layer exist; then `worker` below names those and this file
// goes. Field numbers and presence rules are the wire format's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "proto/codec.h"

namespace tamric::validation::shared::interim {

using tamric::proto::operator==;

// Both members are bound by pointer in the schema table further down, path as field 1 and
// dependency as field 2, so a renamed or retyped member has to change there too. In protobuf's
// wire format the path "/a" with dependency "b" becomes 0A 02 2F 61 12 01 62.
struct ContainerMountPoint {
  std::string path;
  std::string dependency;
};

// Has no members: being the chosen alternative of Rule is all the information it carries.
struct ContainerNetworkAccessUnrestricted {};

struct ContainerNetworkAccessList {
  std::vector<std::string> entries;
};

struct ContainerNetworkAccess {
  using Rule = std::variant<ContainerNetworkAccessUnrestricted, ContainerNetworkAccessList>;
  // Empty means that no case was chosen, which differs from holding either alternative. The oneof
  // table names its cases without their types, so case 1 belongs to the first alternative and case
  // 2 to the second; reordering the variant would swap their meaning on the wire.
  std::optional<Rule> rule;
};

struct ContainerTaskConfiguration {
  // Repeated field 1, one record per word in order. This is the same form that Command::encoded in
  // nodes.h holds ready-made: "python" takes 8 bytes, the key 0A, the length 06 and six letters.
  // Changing the field number here would make the two disagree.
  std::vector<std::string> command;
  std::vector<ContainerMountPoint> mount_points;
  std::string output_path;
  // Starts as false, whereas ContainerTask in nodes.h starts as true, so code that fills this
  // message from a task has to assign the flag and not rely on the default.
  bool include_logs_on_error = false;
  bool include_logs_on_success = false;
  // Optional so that a size of zero that was set stays distinct from no size at all; the same
  // holds for the ratio below.
  std::optional<std::uint64_t> minimum_container_memory_size;
  std::optional<float> extra_chunk_cache_size_to_available_memory_ratio;
  // Absence has two levels: no access message at all, or a message whose rule is empty. Code that
  // reads this has to check both before it looks at the alternative.
  std::optional<ContainerNetworkAccess> network_access;
};

struct ContainerWorkerConfiguration {
  std::optional<ContainerTaskConfiguration> task;
};

// The content goes through the bytes table entry rather than text, as a file need not be valid
// UTF-8.
struct StaticContent {
  std::string content;
};

struct StaticContentEmpty {};

struct StaticContentConfiguration {
  using Content = std::variant<StaticContentEmpty, StaticContent>;
  // A new configuration holds no case. The optional starts empty, so StaticContentEmpty is not
  // selected just by being the variant's first alternative.
  std::optional<Content> content;

  // The bytes of one file in the content case, length-delimited.
  static std::string encode_length_delimited(std::string_view bytes);
};

}  // namespace tamric::validation::shared::interim

namespace tamric::proto {

// An explicit specialization has to be declared before anything instantiates the template for that
// type. The tables therefore come after the structs, nested messages come before those that
// contain them, and code that encodes comes last.
template <>
inline constexpr auto schema<validation::shared::interim::ContainerMountPoint> =
    message_schema<validation::shared::interim::ContainerMountPoint>(
        "ContainerMountPoint",
        text(1, "path", &validation::shared::interim::ContainerMountPoint::path),
        text(2, "dependency", &validation::shared::interim::ContainerMountPoint::dependency));

// A table without fields encodes to zero bytes. As case 1 of the rule it still leaves a trace, 0A
// 00, which tells it apart from a rule that is not set.
template <>
inline constexpr auto schema<validation::shared::interim::ContainerNetworkAccessUnrestricted> =
    message_schema<validation::shared::interim::ContainerNetworkAccessUnrestricted>(
        "ContainerNetworkAccessUnrestricted");

template <>
inline constexpr auto schema<validation::shared::interim::ContainerNetworkAccessList> =
    message_schema<validation::shared::interim::ContainerNetworkAccessList>(
        "ContainerNetworkAccessList",
        text(1, "entries", &validation::shared::interim::ContainerNetworkAccessList::entries));

// The cases follow the order of the Rule variant. A restricted rule with the single entry "a" is
// written as 12 03 0A 01 61: case 2, three bytes long, holding the list's own field 1.
template <>
inline constexpr auto schema<validation::shared::interim::ContainerNetworkAccess> =
    message_schema<validation::shared::interim::ContainerNetworkAccess>(
        "ContainerNetworkAccess",
        oneof("rule", &validation::shared::interim::ContainerNetworkAccess::rule,
              message_case(1, "unrestricted", "Unrestricted"), message_case(2, "restricted", "Restricted")));

// Each entry ties a field number to a member. The number is what the receiver sees, so members may
// move within the struct, but a number must not be reused or changed.
template <>
inline constexpr auto schema<validation::shared::interim::ContainerTaskConfiguration> =
    message_schema<validation::shared::interim::ContainerTaskConfiguration>(
        "ContainerTaskConfiguration",
        text(1, "command", &validation::shared::interim::ContainerTaskConfiguration::command),
        message(2, "mount_points", &validation::shared::interim::ContainerTaskConfiguration::mount_points),
        text(3, "output_path", &validation::shared::interim::ContainerTaskConfiguration::output_path),
        boolean(4, "include_logs_on_error",
                &validation::shared::interim::ContainerTaskConfiguration::include_logs_on_error),
        boolean(5, "include_logs_on_success",
                &validation::shared::interim::ContainerTaskConfiguration::include_logs_on_success),
        uint64(6, "minimum_container_memory_size",
               &validation::shared::interim::ContainerTaskConfiguration::minimum_container_memory_size),
        float32(7, "extra_chunk_cache_size_to_available_memory_ratio",
                &validation::shared::interim::ContainerTaskConfiguration::
                    extra_chunk_cache_size_to_available_memory_ratio),
        message(8, "network_access", &validation::shared::interim::ContainerTaskConfiguration::network_access));

template <>
inline constexpr auto schema<validation::shared::interim::ContainerWorkerConfiguration> =
    message_schema<validation::shared::interim::ContainerWorkerConfiguration>(
        "ContainerWorkerConfiguration",
        message(1, "task", &validation::shared::interim::ContainerWorkerConfiguration::task));

template <>
inline constexpr auto schema<validation::shared::interim::StaticContent> =
    message_schema<validation::shared::interim::StaticContent>(
        "StaticContent", bytes(1, "content", &validation::shared::interim::StaticContent::content));

template <>
inline constexpr auto schema<validation::shared::interim::StaticContentEmpty> =
    message_schema<validation::shared::interim::StaticContentEmpty>("StaticContentEmpty");

template <>
inline constexpr auto schema<validation::shared::interim::StaticContentConfiguration> =
    message_schema<validation::shared::interim::StaticContentConfiguration>(
        "StaticContentConfiguration",
        oneof("content", &validation::shared::interim::StaticContentConfiguration::content,
              message_case(1, "empty", "Empty"), message_case(2, "content", "Content")));

}  // namespace tamric::proto

namespace tamric::validation::shared {
namespace worker = interim;
}  // namespace tamric::validation::shared

namespace tamric::validation::shared::interim {

// Defined after the tables because encoding needs the schema of the configuration and its nested
// messages; inline because the header may be included in several sources. For the bytes "hi" the
// inner message is 0A 02 68 69, the configuration 12 04 and those four bytes, and the length
// prefix in front is 06.
inline std::string StaticContentConfiguration::encode_length_delimited(std::string_view bytes) {
  StaticContentConfiguration configuration;
  // Selects the content case even when bytes is empty, so an empty file is not turned into
  // StaticContentEmpty. The bytes are copied into the message here and then written out again by
  // the encoder.
  configuration.content = StaticContent{std::string(bytes)};
  return proto::encode_length_delimited(configuration);
}

}  // namespace tamric::validation::shared::interim
