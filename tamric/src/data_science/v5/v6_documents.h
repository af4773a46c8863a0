// Interim: the version 6 documents as the v5 upgrade step produces them,
// until version 6's own documents land; then the upgrade returns those and
// this file goes. Read and written like the v4 and v5 documents.
#pragma once

#include "data_science/commit.h"
#include "data_science/room.h"
#include "data_science/v4/configuration.h"

namespace tamric::data_science::v5::interim_v6 {

// A flat record of the 16 members, where v6::ConfigurationMembersOf reaches its members through
// inheritance. A new member has to be added in the schema below as well, otherwise it is compared
// but neither read nor written.
struct DataScienceDataRoomConfigurationV6 {
  std::string id;
  std::string title;
  std::string description;
  std::vector<Participant> participants;
  // The node generation is what separates this list from version 5's, which holds NodeV2.
  std::vector<NodeV6> nodes;
  bool enable_development = false;
  std::string enclave_root_certificate_pem;
  std::vector<compiler::EnclaveSpecification> enclave_specifications;
  // Absence is a state of its own, distinct from an empty string: the two compare unequal, and the
  // schema registers this member as optional.
  std::optional<std::string> dcr_secret_id_base64;
  bool enable_serverside_wasm_validation = false;
  bool enable_test_datasets = false;
  bool enable_post_worker = false;
  bool enable_sqlite_worker = false;
  bool enable_safe_python_worker_stacktrace = false;
  bool enable_allow_empty_files_in_validation = false;
  bool enable_airlock = false;
  // Compares member by member, vectors in order, so two rooms listing the same nodes or
  // participants in a different order are not equal.
  bool operator==(const DataScienceDataRoomConfigurationV6&) const = default;
};

// Ties each JSON key to a member pointer. The keys are camelCase while the members are snake_case,
// for example "enableAirlock" for enable_airlock, so renaming a member leaves the document format
// alone but changing a key does not.
constexpr auto json_schema(json::Tag<DataScienceDataRoomConfigurationV6>) {
  using C = DataScienceDataRoomConfigurationV6;
  return json::record(
      "DataScienceDataRoomConfigurationV6", json::member("id", &C::id), json::member("title", &C::title),
      json::member("description", &C::description), json::member("participants", &C::participants),
      json::member("nodes", &C::nodes), json::member("enableDevelopment", &C::enable_development),
      json::member("enclaveRootCertificatePem", &C::enclave_root_certificate_pem),
      json::member("enclaveSpecifications", &C::enclave_specifications),
      json::optional_member("dcrSecretIdBase64", &C::dcr_secret_id_base64),
      json::member("enableServersideWasmValidation", &C::enable_serverside_wasm_validation),
      json::member("enableTestDatasets", &C::enable_test_datasets),
      json::member("enablePostWorker", &C::enable_post_worker),
      json::member("enableSqliteWorker", &C::enable_sqlite_worker),
      json::member("enableSafePythonWorkerStacktrace", &C::enable_safe_python_worker_stacktrace),
      json::member("enableAllowEmptyFilesInValidation", &C::enable_allow_empty_files_in_validation),
      json::member("enableAirlock", &C::enable_airlock));
}

using DataScienceCommitV6 = data_science::DataScienceCommitV6;
using DataScienceDataRoomV6 = data_science::DataScienceDataRoomOf<DataScienceDataRoomConfigurationV6, DataScienceCommitV6>;
using InteractiveDataScienceDataRoomV6 = DataScienceDataRoomV6::interactive_type;

}  // namespace tamric::data_science::v5::interim_v6
