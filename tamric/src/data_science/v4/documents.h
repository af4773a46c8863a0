// The JSON documents of format version 4: the room configuration, the room
// (static or interactive) and the commit. Version 5 builds the same documents
// from these templates with its own configuration and type names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "compiler/enclave_specification.h"
#include "data_science/commit.h"
#include "data_science/commit_kind.h"
#include "data_science/node.h"
#include "data_science/participant.h"
#include "json/json.h"

namespace tamric::data_science::v4 {

// The 14 members that every configuration of versions 4 and 5 holds, in
// declaration order. Of the flags only enableDevelopment reaches the
// compiled room; the others travel in the document alone.
struct ConfigurationMembers {
  std::string id;
  std::string title;
  std::string description;
  std::vector<Participant> participants;
  std::vector<NodeV2> nodes;
  bool enable_development = false;
  std::string enclave_root_certificate_pem;
  std::vector<compiler::EnclaveSpecification> enclave_specifications;
  std::optional<std::string> dcr_secret_id_base64;
  bool enable_serverside_wasm_validation = false;
  bool enable_test_datasets = false;
  bool enable_post_worker = false;
  bool enable_sqlite_worker = false;
  bool enable_safe_python_worker_stacktrace = false;
  bool operator==(const ConfigurationMembers&) const = default;
};

// The schema of a configuration type C derived from ConfigurationMembers;
// a later version appends its own members.
template <typename C, typename... Extra>
constexpr auto configuration_schema(std::string_view name, Extra... extra) {
  return json::record(
      name, json::member("id", &C::id), json::member("title", &C::title),
      json::member("description", &C::description), json::member("participants", &C::participants),
      json::member("nodes", &C::nodes), json::member("enableDevelopment", &C::enable_development),
      json::member("enclaveRootCertificatePem", &C::enclave_root_certificate_pem),
      json::member("enclaveSpecifications", &C::enclave_specifications),
      json::optional_member("dcrSecretIdBase64", &C::dcr_secret_id_base64),
      json::member("enableServersideWasmValidation", &C::enable_serverside_wasm_validation),
      json::member("enableTestDatasets", &C::enable_test_datasets),
      json::member("enablePostWorker", &C::enable_post_worker),
      json::member("enableSqliteWorker", &C::enable_sqlite_worker),
      json::member("enableSafePythonWorkerStacktrace", &C::enable_safe_python_worker_stacktrace), extra...);
}

// Interim: the room shapes, until the family's versioned documents land; then
// the aliases below name those.
template <typename Configuration, typename Commit>
struct InteractiveDataScienceDataRoomOf {
  Configuration initial_configuration;
  std::vector<Commit> commits;
  bool enable_automerge_feature = false;
  bool operator==(const InteractiveDataScienceDataRoomOf&) const = default;
};

template <typename Configuration, typename Commit>
constexpr auto interactive_schema(std::string_view name) {
  using I = InteractiveDataScienceDataRoomOf<Configuration, Commit>;
  return json::record(name, json::member("initialConfiguration", &I::initial_configuration),
                      json::member("commits", &I::commits),
                      json::member("enableAutomergeFeature", &I::enable_automerge_feature));
}

// {"static": configuration} or {"interactive": interactive room}.
template <typename Configuration, typename Commit>
struct DataScienceDataRoomOf {
  using interactive_type = InteractiveDataScienceDataRoomOf<Configuration, Commit>;
  std::variant<Configuration, interactive_type> value;
  bool operator==(const DataScienceDataRoomOf&) const = default;

  bool is_interactive() const { return value.index() == 1; }
  // The configuration the room starts from, static or interactive.
  const Configuration& configuration() const {
    if (const auto* c = std::get_if<0>(&value)) return *c;
    return std::get<1>(value).initial_configuration;
  }
};

template <typename Room>
constexpr auto room_schema(std::string_view name) {
  return json::tagged_union(name, &Room::value, json::payload("static"), json::payload("interactive"));
}

}  // namespace tamric::data_science::v4

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV4 : v4::ConfigurationMembers {
  bool operator==(const DataScienceDataRoomConfigurationV4&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV4>) {
  return v4::configuration_schema<DataScienceDataRoomConfigurationV4>("DataScienceDataRoomConfigurationV4");
}

}  // namespace tamric::data_science

namespace tamric::data_science::v4 {

using DataScienceCommitV4 = data_science::DataScienceCommitV4;
using DataScienceDataRoomConfigurationV4 = data_science::DataScienceDataRoomConfigurationV4;
using DataScienceDataRoomV4 = DataScienceDataRoomOf<DataScienceDataRoomConfigurationV4, DataScienceCommitV4>;
using InteractiveDataScienceDataRoomV4 = DataScienceDataRoomV4::interactive_type;

constexpr auto json_schema(json::Tag<InteractiveDataScienceDataRoomV4>) {
  return interactive_schema<DataScienceDataRoomConfigurationV4, DataScienceCommitV4>(
      "InteractiveDataScienceDataRoomV4");
}
constexpr auto json_schema(json::Tag<DataScienceDataRoomV4>) {
  return room_schema<DataScienceDataRoomV4>("DataScienceDataRoomV4");
}

}  // namespace tamric::data_science::v4
