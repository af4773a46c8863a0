// The two kinds of compute node that validation sub-graphs are made of, as
// configuration elements of a data room, and the element list they are
// appended to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "proto/data_room.h"
#include "proto/worker_configuration.h"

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

// The ids of an element list that only grows at its end, hashed as it grows
// (a lookup first takes in the elements appended since the last one), so
// that a compile looking up an id per table stays linear. The first few ids
// found are remembered: the shared nodes every table looks for are answered
// without hashing the list. Kept beside the list for as long as elements are
// appended to it.
class ElementIndex {
 public:
  bool contains(const std::vector<proto::ConfigurationElement>& elements, std::string_view id);

 private:
  struct Slot {
    std::uint32_t position = 0;  // of the element, + 1; 0 when free
    std::uint32_t hash = 0;      // of its id, so that growing reads no element
  };
  void insert(std::uint32_t position, std::uint32_t hash);
  void take_in(const std::vector<proto::ConfigurationElement>& elements);

  std::vector<Slot> slots_;
  std::size_t indexed_ = 0;
  std::vector<std::string> found_;
};

// What the sub-graph builders append to: a list and, when the caller keeps
// one across several tables, the index of its ids (without it a lookup reads
// the whole list). Made from a list where a caller passes one.
struct ElementList {
  ElementList(std::vector<proto::ConfigurationElement>& list) : elements(list) {}  // NOLINT: a list is an element list
  ElementList(std::vector<proto::ConfigurationElement>& list, ElementIndex& ids) : elements(list), index(&ids) {}

  // True when an element bears exactly this id, whatever it holds.
  bool contains(std::string_view id) const;

  std::vector<proto::ConfigurationElement>& elements;
  ElementIndex* index = nullptr;
};

// True when an element bears exactly this id, whatever it holds.
bool contains_element(const std::vector<proto::ConfigurationElement>& elements, std::string_view id);

// Appends a static content node serving content: no dependencies, output Raw.
void append_static_content(std::vector<proto::ConfigurationElement>& elements, std::string name,
                           std::string_view content, const Enclaves& enclaves);

// Appends a container node on the Python enclave writing "/output", output Zip.
void append_container(std::vector<proto::ConfigurationElement>& elements, std::string name,
                      ContainerTask task, const Enclaves& enclaves);

// The same, with the task's command and mounts as views: the configuration
// is written from them directly.
void append_container(std::vector<proto::ConfigurationElement>& elements, std::string name,
                      std::span<const std::string_view> command, std::span<const Mount> mounts,
                      std::vector<std::string> dependencies, bool include_logs_on_error,
                      bool include_logs_on_success, const Enclaves& enclaves);

}  // namespace tamric::validation::shared
