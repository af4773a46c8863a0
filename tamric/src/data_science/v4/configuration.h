// The room configuration of format version 4: 14 members, of which only
// the first nine and "enableDevelopment" reach the compiled room. Later
// versions append their own flags to the same members (over their own node
// generation).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/enclave_specification.h"
#include "data_science/node.h"
#include "data_science/participant.h"
#include "json/json.h"

namespace tamric::data_science::v4 {

// The 14 members that every configuration of versions 4 to 8 begins with, in
// declaration order; Node is NodeV2 (versions 4 and 5) or NodeV6 (6 to 8).
// Of the flags only enableDevelopment reaches the compiled room; the others
// travel in the document alone.
template <typename Node>
struct ConfigurationMembersOf {
  std::string id;
  std::string title;
  std::string description;
  std::vector<Participant> participants;
  std::vector<Node> nodes;
  bool enable_development = false;
  std::string enclave_root_certificate_pem;
  std::vector<compiler::EnclaveSpecification> enclave_specifications;
  std::optional<std::string> dcr_secret_id_base64;
  bool enable_serverside_wasm_validation = false;
  bool enable_test_datasets = false;
  bool enable_post_worker = false;
  bool enable_sqlite_worker = false;
  bool enable_safe_python_worker_stacktrace = false;
  bool operator==(const ConfigurationMembersOf&) const = default;
};
using ConfigurationMembers = ConfigurationMembersOf<NodeV2>;

// The schema of a configuration type C derived from ConfigurationMembersOf;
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

}  // namespace tamric::data_science::v4

namespace tamric::data_science {

struct DataScienceDataRoomConfigurationV4 : v4::ConfigurationMembers {
  bool operator==(const DataScienceDataRoomConfigurationV4&) const = default;
};

constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV4>) {
  return v4::configuration_schema<DataScienceDataRoomConfigurationV4>("DataScienceDataRoomConfigurationV4");
}

}  // namespace tamric::data_science
