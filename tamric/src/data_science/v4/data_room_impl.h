// The room compilation of versions 4 to 8 over their document types; only
// the data_room.cpp of those versions include it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "codec/base64.h"
#include "data_science/v4/commit_impl.h"
#include "data_science/v4/data_room.h"
#include "data_science/shared/enclave_specification.h"
#include "data_science/shared/participants.h"
#include "data_science/shared/permissions.h"

namespace tamric::data_science::v4::data_room {

// The context's node map, filled with the configuration's nodes; gives each
// node's entry in the map, in the configuration's order. A room handed back
// keeps its nodes and the map gets copies; a consumed room's nodes move into
// the map, unless two share an id (the map keeps the last of them, and each
// is compiled from its own data), which is found before the second moves:
// the nodes moved so far are then copied back and all are copied.
template <typename Context, typename Configuration>
std::vector<const typename Context::node_type*> fill_node_map(Configuration& configuration, RoomUse use,
                                                              Context& context) {
  std::vector<const typename Context::node_type*> nodes;
  nodes.reserve(configuration.nodes.size());
  if (use == RoomUse::consumed) {
    for (auto& node : configuration.nodes) {
      // A node whose id is there already is left where it is.
      auto [entry, added] = context.nodes.emplace(node.id, std::move(node));
      if (!added) {
        for (std::size_t i = 0; i < nodes.size(); ++i) configuration.nodes[i] = *nodes[i];
        nodes.clear();
        context.nodes = {};
        break;
      }
      nodes.push_back(&entry->second);
    }
    if (nodes.size() == configuration.nodes.size()) return nodes;
  }
  for (const auto& node : configuration.nodes) {
    context.nodes.insert_or_assign(node.id, node);
    nodes.push_back(&node);
  }
  return nodes;
}

template <typename Context, typename Configuration>
Result<std::pair<proto::DataRoom, Context>> compile_configuration_with(
    Configuration& configuration, bool interactive, const VersionCompilersOf<typename Context::node_type>& version,
    RoomUse use) {
  shared::Elements elements;
  // At least one element per node, specification and participant, and the
  // authentication method; more for the node kinds that make sub-graphs:
  // a table leaf adds up to six of its own and a few shared by all tables.
  std::size_t table_leaves = 0;
  for (const auto& node : configuration.nodes) {
    const auto* leaf = std::get_if<LeafNodeV2>(&node.kind.value);
    if (leaf != nullptr && std::holds_alternative<TableLeafNodeV2>(leaf->kind.value)) ++table_leaves;
  }
  elements.reserve(2 * configuration.nodes.size() + 6 * table_leaves + configuration.enclave_specifications.size() +
                   configuration.participants.size() + 8);
  Context context;
  const auto nodes = fill_node_map(configuration, use, context);
  for (const auto& specification : configuration.enclave_specifications) {
    TRY(data_science::shared::add_enclave_specification(specification, elements, context.worker_protocols));
  }
  bool force_spark_validation = false;
  if constexpr (requires { configuration.enable_force_spark_validation; }) {
    force_spark_validation = configuration.enable_force_spark_validation;
  }
  for (const auto* node : nodes) {
    TRY(version.compile_node(*node, elements, context.worker_protocols, context.nodes, force_spark_validation));
  }
  proto::AuthenticationMethod authentication;
  authentication.pv_pki = proto::PkiPolicy{configuration.enclave_root_certificate_pem};
  if (configuration.dcr_secret_id_base64) {
    auto secret = codec::base64_decode(*configuration.dcr_secret_id_base64);
    if (!secret) return fail("Failed to decode dcr secret id: " + secret.error().message);
    authentication.dcr_secret = proto::DcrSecretPolicy{std::move(*secret)};
  }
  elements.push_back(proto::ConfigurationElement{"authentication_method", std::move(authentication)});
  for (const auto& participant : configuration.participants) {
    TRY(version.compile_participant(
        participant, data_science::shared::base_user_permissions(configuration.enable_development, interactive), elements,
        context.nodes));
  }
  if (use == RoomUse::consumed) {
    context.participants = data_science::shared::ParticipantList(std::move(configuration.participants));
  } else {
    context.participants = data_science::shared::ParticipantList(configuration.participants);
  }
  data_science::shared::index_participants_by_user(context.participants, context.participants_by_user);
  context.enable_development = configuration.enable_development;
  context.interactive = interactive;

  proto::DataRoom room;
  room.id = configuration.id;
  room.name = configuration.title;
  room.description = configuration.description;
  room.governance_protocol = proto::GovernanceProtocol{
      interactive ? proto::GovernanceProtocol::Policy{proto::AffectedDataOwnersApprovePolicy{}}
                  : proto::GovernanceProtocol::Policy{proto::StaticDataRoomPolicy{}}};
  room.initial_configuration = proto::DataRoomConfiguration{std::move(elements)};
  return std::pair{std::move(room), std::move(context)};
}

template <typename Room, typename Context>
Result<RoomCompileOutputOf<Room, Context>> compile_with(Room room,
                                                        const VersionCompilersOf<typename Context::node_type>& version,
                                                        RoomUse use) {
  RoomCompileOutputOf<Room, Context> out;
  if (auto* configuration = std::get_if<0>(&room.value)) {
    auto [data_room, context] = TRY(compile_configuration_with<Context>(*configuration, false, version, use));
    out.data_room = std::move(data_room);
    out.context = std::move(context);
  } else {
    auto& interactive = std::get<1>(room.value);
    auto [data_room, context] =
        TRY(compile_configuration_with<Context>(interactive.initial_configuration, true, version, use));
    out.data_room = std::move(data_room);
    for (const auto& commit : interactive.commits) {
      auto compiled = TRY(commit::compile_with(commit, std::move(context), version));
      out.commits.push_back(std::move(compiled.configuration_commit));
      context = std::move(compiled.context);
    }
    out.context = std::move(context);
  }
  out.room = std::move(room);
  return out;
}

template <typename Room, typename Context>
Result<Room, VerificationError> verify_with(const proto::DataRoom& given_room,
                                            const std::vector<proto::ConfigurationCommit>& given_commits, Room room,
                                            const VersionCompilersOf<typename Context::node_type>& version) {
  return verify_recompiled_room(given_room, given_commits,
                                compile_with<Room, Context>(std::move(room), version, RoomUse::handed_back));
}

}  // namespace tamric::data_science::v4::data_room
