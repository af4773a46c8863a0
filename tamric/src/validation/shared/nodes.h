// The two kinds of compute node that validation sub-graphs are made of, as
// configuration elements of a data room.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "proto/data_room.h"
#include "proto/wire.h"
#include "proto/worker_configuration.h"
#include "validation/shared/element_list.h"

namespace tamric::validation::shared {

// The enclave specifications that run the nodes: static content nodes on the
// first, containers on the second.
struct Enclaves {
  std::string_view static_content_specification_id;
  std::uint32_t static_content_worker_protocol = 0;
  std::string_view python_specification_id;
  std::uint32_t python_worker_protocol = 0;
};

struct ContainerTask {
  std::vector<std::string> command;
  std::vector<proto::ContainerMountPoint> mount_points;
  std::vector<std::string> dependencies;
  bool include_logs_on_error = true;
  bool include_logs_on_success = false;
};

// A mount point as the builders name it: the texts outlive the append.
struct Mount {
  std::string_view path;
  std::string_view dependency;
};

// A container's command: words, and before them words already encoded as
// the task holds them (field 1 once per word). The constant commands are
// encoded once, at compile time (encoded_command).
struct Command {
  std::span<const std::string_view> words;
  std::string_view encoded;
};

namespace detail {

template <const auto& kWords>
constexpr auto encode_command() {
  constexpr std::size_t size = [] {
    std::size_t n = 0;
    for (std::string_view word : kWords) n += 1 + proto::varint_size(word.size()) + word.size();
    return n;
  }();
  std::array<char, size> out{};
  char* at = out.data();
  for (std::string_view word : kWords) {
    at = proto::write_varint(at, proto::field_key(1, proto::WireType::LengthDelimited));
    at = proto::write_varint(at, word.size());
    for (char c : word) *at++ = c;
  }
  return out;
}

template <const auto& kWords>
inline constexpr auto kEncodedCommand = encode_command<kWords>();

}  // namespace detail

// The command of these constant words (an array of views with static
// storage), encoded at compile time.
template <const auto& kWords>
constexpr Command encoded_command() {
  return {{}, std::string_view(detail::kEncodedCommand<kWords>.data(), detail::kEncodedCommand<kWords>.size())};
}

// Appends a static content node serving content: no dependencies, output Raw.
void append_static_content(std::vector<proto::ConfigurationElement>& elements, std::string name,
                           std::string_view content, const Enclaves& enclaves);

// Room that framed content leaves before it for the configuration's own
// fields: enough below 256 MB of content, and no allocation of its own.
inline constexpr std::size_t kStaticContentHeadroom = 15;

// The same, with content already written to `framed` after
// kStaticContentHeadroom bytes of any value: the configuration is completed
// in that string, so the content is not copied again.
void append_static_content_framed(std::vector<proto::ConfigurationElement>& elements, std::string name,
                                  std::string framed, const Enclaves& enclaves);

// Appends a container node on the Python enclave writing "/output", output Zip.
void append_container(std::vector<proto::ConfigurationElement>& elements, std::string name,
                      ContainerTask task, const Enclaves& enclaves);

// The same, with the task's command and mounts as views: the configuration
// is written from them directly.
void append_container(std::vector<proto::ConfigurationElement>& elements, std::string name,
                      Command command, std::span<const Mount> mounts,
                      std::vector<std::string> dependencies, bool include_logs_on_error,
                      bool include_logs_on_success, const Enclaves& enclaves);

}  // namespace tamric::validation::shared
