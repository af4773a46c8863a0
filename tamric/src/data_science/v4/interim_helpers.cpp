#include "data_science/v4/interim_helpers.h"

#include "codec/base64.h"
#include "codec/sha256.h"
#include "json/json.h"
#include "proto/attestation_specification.h"
#include "proto/codec.h"

namespace tamric::data_science::v4::interim {

namespace {

struct ValidationConfigV0 {
  std::vector<validation_config::ColumnValidationV0> columns;
  validation_config::TableValidationV0 table;
};
constexpr auto json_schema(json::Tag<ValidationConfigV0>) {
  return json::record("ValidationConfigV0", json::member("columns", &ValidationConfigV0::columns),
                      json::member("table", &ValidationConfigV0::table));
}

proto::Permission permission(proto::Permission::Kind kind) { return proto::Permission{std::move(kind)}; }

}  // namespace

std::vector<proto::Permission> base_user_permissions(bool enable_development, bool interactive) {
  std::vector<proto::Permission> out{
      permission(proto::RetrieveDataRoomStatusPermission{}), permission(proto::RetrieveAuditLogPermission{}),
      permission(proto::RetrieveDataRoomPermission{}),       permission(proto::RetrievePublishedDatasetsPermission{}),
      permission(proto::DryRunPermission{}),                 permission(proto::CasAuxiliaryStatePermission{}),
      permission(proto::ReadAuxiliaryStatePermission{}),
  };
  if (enable_development) out.push_back(permission(proto::ExecuteDevelopmentComputePermission{}));
  if (interactive) {
    out.push_back(permission(proto::GenerateMergeSignaturePermission{}));
    out.push_back(permission(proto::MergeConfigurationCommitPermission{}));
  }
  return out;
}

Status add_enclave_specification(compiler::EnclaveSpecification specification, shared::Elements& elements,
                                 shared::WorkerProtocols& worker_protocols) {
  auto bytes = codec::base64_decode(specification.attestation_proto_base64);
  if (!bytes) {
    return fail("Failed to decode base64 attestation spec '" + specification.id + "': " + bytes.error().message);
  }
  auto decoded = proto::decode_length_delimited<proto::AttestationSpecification>(*bytes);
  if (!decoded) {
    return fail("Failed to decode attestation spec '" + specification.id + "': " + decoded.error().text());
  }
  worker_protocols.insert_or_assign(specification.id, specification.worker_protocol);
  elements.push_back(proto::ConfigurationElement{std::move(specification.id), std::move(*decoded)});
  return ok();
}

shared::ParticipantIndex index_participants_by_user(const std::vector<Participant>& participants) {
  shared::ParticipantIndex index;
  for (const auto& p : participants) index.insert_or_assign(p.user, p);
  return index;
}

std::string format_no_enclave_specification_found(std::string_view id) {
  return "No enclave specification found for '" + std::string(id) + "'";
}

std::string format_no_node_found(std::string_view id) { return "No node found for '" + std::string(id) + "'"; }

Result<std::string> find_node(std::string_view id, const shared::NodeMap& nodes) {
  auto it = nodes.find(std::string(id));
  if (it == nodes.end()) return fail("Node not found");
  return it->second.name;
}

std::optional<std::string> resolve_leaf_node_id(std::string_view id, const shared::NodeMap& nodes) {
  auto it = nodes.find(std::string(id));
  if (it == nodes.end()) return std::nullopt;
  const auto* leaf = std::get_if<LeafNodeV2>(&it->second.kind.value);
  if (leaf == nullptr) return std::nullopt;
  if (std::holds_alternative<RawLeafNode>(leaf->kind.value)) return std::string(id);
  return std::string(id) + "_leaf";
}

proto::SqlWorkerConfiguration build_sqlite_worker_configuration(std::string statement,
                                                                std::span<const TableDependency> mappings) {
  proto::SqlComputationConfiguration computation;
  computation.statement = std::move(statement);
  for (const auto& m : mappings) computation.table_dependency_mappings.push_back({m.table_name, m.output});
  return proto::SqlWorkerConfiguration{std::move(computation)};
}

std::string validation_config_file(const std::vector<validation_config::ColumnValidationV0>& columns,
                                   const validation_config::TableValidationV0& table) {
  return R"({"version":"v0","config":)" + json::to_string(ValidationConfigV0{columns, table}) + "}";
}

std::string compute_history_pin(std::string_view room_id,
                                std::span<const proto::ConfigurationCommit* const> commits) {
  codec::Sha256 pin;
  pin.update(room_id);
  std::string buffer;
  for (const auto* commit : commits) {
    buffer.clear();
    proto::encode(*commit, buffer);
    const auto digest = codec::sha256(buffer);
    pin.update(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
  }
  const auto digest = pin.finish();
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

}  // namespace tamric::data_science::v4::interim
