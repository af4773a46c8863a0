// Looking into a compiled media room in tests: its elements, nodes, worker
// configurations, mounts and the permissions of its user permission
// elements, each as plain texts where that makes a table of cases readable.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "proto/codec.h"
#include "proto/data_room.h"
#include "proto/permission.h"
#include "proto/worker_configuration.h"

namespace tamric::media_common::test {

inline const std::vector<proto::ConfigurationElement>& elements_of(const proto::DataRoom& room) {
  // Static, so the reference returned for a room without an initial configuration stays valid
  // after the call. Otherwise the reference points into the room and lives no longer than it does.
  static const std::vector<proto::ConfigurationElement> kNone;
  return room.initial_configuration ? room.initial_configuration->elements : kNone;
}

inline std::vector<std::string> ids_of(const proto::DataRoom& room) {
  std::vector<std::string> ids;
  for (const auto& element : elements_of(room)) ids.push_back(element.id);
  return ids;
}

// The ids of the elements that are not user permissions.
inline std::vector<std::string> node_ids_of(const proto::DataRoom& room) {
  std::vector<std::string> ids;
  for (const auto& element : elements_of(room)) {
    // An element whose variant is unset is left out too, and testing that first keeps the
    // dereference valid.
    if (element.element && !std::holds_alternative<proto::UserPermission>(*element.element)) ids.push_back(element.id);
  }
  return ids;
}

// Gives the first element with this id in stored order, or null. The pointer goes into the room's
// own vector, so it must not be used once the room is gone or its elements have changed.
inline const proto::ConfigurationElement* find(const proto::DataRoom& room, const std::string& id) {
  for (const auto& element : elements_of(room)) {
    if (element.id == id) return &element;
  }
  return nullptr;
}

inline bool has(const proto::DataRoom& room, const std::string& id) { return find(room, id) != nullptr; }

// A missing id, an unset element and an element of another kind end in the same recorded failure.
// ADD_FAILURE does not stop the test, so a static default node is returned and callers need no
// null check.
inline const proto::ComputeNode& node_of(const proto::DataRoom& room, const std::string& id) {
  static const proto::ComputeNode kNone;
  const auto* element = find(room, id);
  const auto* node = element && element->element ? std::get_if<proto::ComputeNode>(&*element->element) : nullptr;
  if (node == nullptr) ADD_FAILURE() << id << " is not a compute node of the room";
  return node ? *node : kNone;
}

// For a wrong id node_of has already recorded a failure and handed back its default node; the
// failure here is for a node that holds no branch.
inline const proto::ComputeNodeBranch& branch_of(const proto::DataRoom& room, const std::string& id) {
  static const proto::ComputeNodeBranch kNone;
  const auto& node = node_of(room, id);
  const auto* branch = node.node ? std::get_if<proto::ComputeNodeBranch>(&*node.node) : nullptr;
  if (branch == nullptr) ADD_FAILURE() << id << " is not a branch";
  return branch ? *branch : kNone;
}

// The configuration is stored as length-delimited bytes and decoded anew on each call. The task is
// returned by value because the decoded object ends with this function; on failure the caller gets
// a default task.
inline proto::ContainerTaskConfiguration task_of(const proto::DataRoom& room, const std::string& id) {
  auto config = proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(branch_of(room, id).config);
  if (!config.has_value() || !config->task) {
    ADD_FAILURE() << id << " has no container task";
    return {};
  }
  return *config->task;
}

inline std::string content_of(const proto::DataRoom& room, const std::string& id) {
  auto config = proto::decode_length_delimited<proto::StaticContentConfiguration>(branch_of(room, id).config);
  // Null after a failed decode, for an unset configuration and for one of another kind. Otherwise
  // it points into the local config, so the return below copies the text out.
  const auto* content = config.has_value() && config->configuration
                            ? std::get_if<proto::StaticContent>(&*config->configuration)
                            : nullptr;
  if (content == nullptr) ADD_FAILURE() << id << " is not a static content node";
  return content ? content->content : "";
}

// "path<-node" per mount.
inline std::vector<std::string> mounts_of(const proto::DataRoom& room, const std::string& id) {
  // Mount order and repeats are kept; node s mounted at run.py reads "run.py<-s".
  std::vector<std::string> out;
  for (const auto& mount : task_of(room, id).mount_points) out.push_back(mount.path + "<-" + mount.dependency);
  return out;
}

// Gives a short text that can be compared as a string. Just the execute, retrieve and leaf texts
// carry a node id, so permissions that differ in other fields can look the same.
inline std::string describe(const proto::Permission& permission) {
  if (!permission.permission) return "<none>";
  return std::visit(
      [](const auto& p) -> std::string {
        using P = std::decay_t<decltype(p)>;
        // The alternatives have different fields, so the choice falls at compile time: in a
        // generic lambda, branches not taken for P are not instantiated. With a plain if,
        // p.leaf_node_id would have to exist on types that lack it. Kinds not listed end in
        // "<other>".
        if constexpr (std::is_same_v<P, proto::ExecuteComputePermission>) {
          return "execute " + p.compute_node_id;
        } else if constexpr (std::is_same_v<P, proto::RetrieveComputeResultPermission>) {
          return "retrieve " + p.compute_node_id;
        } else if constexpr (std::is_same_v<P, proto::LeafCrudPermission>) {
          return "leaf " + p.leaf_node_id;
        } else if constexpr (std::is_same_v<P, proto::RetrieveDataRoomPermission>) {
          return "retrieve data room";
        } else if constexpr (std::is_same_v<P, proto::RetrievePublishedDatasetsPermission>) {
          return "retrieve published datasets";
        } else if constexpr (std::is_same_v<P, proto::UpdateDataRoomStatusPermission>) {
          return "update status";
        } else if constexpr (std::is_same_v<P, proto::RetrieveAuditLogPermission>) {
          return "audit log";
        } else if constexpr (std::is_same_v<P, proto::ExecuteDevelopmentComputePermission>) {
          return "development";
        } else {
          return "<other>";
        }
      },
      *permission.permission);
}

// The permissions of the user permission element with this id.
inline std::vector<std::string> permissions_of(const proto::DataRoom& room, const std::string& id) {
  const auto* element = find(room, id);
  const auto* user = element && element->element ? std::get_if<proto::UserPermission>(&*element->element) : nullptr;
  if (user == nullptr) {
    ADD_FAILURE() << id << " is not a user permission";
    return {};
  }
  // Runs on each lookup that finds a user, so tests that read permissions also cover the method
  // id. A mismatch is recorded and the list is still returned.
  EXPECT_EQ(user->authentication_method_id, "authentication_method");
  std::vector<std::string> out;
  for (const auto& permission : user->permissions) out.push_back(describe(permission));
  return out;
}

}  // namespace tamric::media_common::test
