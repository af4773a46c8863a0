// User permissions and authentication methods.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "proto/codec.h"

namespace tamric::proto {

// Has the same single field as RetrieveComputeResultPermission. The two must stay distinct types,
// because the variant tells running a node from reading its result by type alone.
struct ExecuteComputePermission {
  std::string compute_node_id;
};
struct LeafCrudPermission {
  std::string leaf_node_id;
};
// The structs without fields carry their whole meaning in their type: being the alternative held
// is the permission. On the wire such a case is a tag and a zero length, for example 1a 00 for
// case 3.
struct RetrieveDataRoomPermission {};
struct RetrieveAuditLogPermission {};
struct RetrieveDataRoomStatusPermission {};
struct UpdateDataRoomStatusPermission {};
struct RetrievePublishedDatasetsPermission {};
struct DryRunPermission {};
struct GenerateMergeSignaturePermission {};
struct ExecuteDevelopmentComputePermission {};
struct MergeConfigurationCommitPermission {};
struct RetrieveComputeResultPermission {
  std::string compute_node_id;
};
struct CasAuxiliaryStatePermission {};
struct ReadAuxiliaryStatePermission {};

// An aggregate: the factories fill it with Permission{...}, so adding a constructor would break
// them. The alternatives are declared above because std::variant needs complete types.
struct Permission {
  using Kind = std::variant<ExecuteComputePermission, LeafCrudPermission, RetrieveDataRoomPermission,
                            RetrieveAuditLogPermission, RetrieveDataRoomStatusPermission,
                            UpdateDataRoomStatusPermission, RetrievePublishedDatasetsPermission, DryRunPermission,
                            GenerateMergeSignaturePermission, ExecuteDevelopmentComputePermission,
                            MergeConfigurationCommitPermission, RetrieveComputeResultPermission,
                            CasAuxiliaryStatePermission, ReadAuxiliaryStatePermission>;
  // nullopt when no case is set. A default Permission is in this state, and so is one decoded from
  // a case number that the table does not list, since unknown fields are dropped. Check for it
  // before visiting.
  std::optional<Kind> permission;

  // The per-node permissions of the media compilers; any text, also empty.
  static Permission execute_compute(std::string_view compute_node_id);
  static Permission retrieve_compute_result(std::string_view compute_node_id);
  // Like the other two factories, this copies the id, so the caller's buffer may go away
  // afterwards. The id should be UTF-8: nothing checks it here or when it is written, but
  // kind::Text::read rejects other bytes.
  static Permission leaf_crud(std::string_view leaf_node_id);
};

struct UserPermission {
  std::string email;
  // A plain list: order and duplicates are kept, and nothing here merges equal permissions.
  std::vector<Permission> permissions;
  // Refers to an authentication method by id; no AuthenticationMethod is embedded, and nothing in
  // this struct checks that the id exists.
  std::string authentication_method_id;
};

struct PkiPolicy {
  // PEM is text, but the field is declared as bytes, so its content is not checked for UTF-8 when
  // read.
  std::string root_certificate_pem;  // bytes
};

struct DcrSecretPolicy {
  // Arbitrary bytes, as in DcrSecretEndorsementResponse; do not treat it as printable text or as a
  // zero-terminated string.
  std::string dcr_secret_id;  // bytes
};

// Three independent policies, each absent or present.
struct AuthenticationMethod {
  // A policy that is present but has an empty certificate is not the same as an absent one, so
  // test the optional rather than the string. The field numbers 1 to 3 match those of
  // EnclaveEndorsements.
  std::optional<PkiPolicy> personal_pki;
  std::optional<PkiPolicy> pv_pki;
  std::optional<DcrSecretPolicy> dcr_secret;
};

// For the id "n1" the body is 0a 02 6e 31: tag, length 2, text. Inside Permission it becomes 0a 04
// 0a 02 6e 31, with case number 1 and the body length in front.
template <>
inline constexpr auto schema<ExecuteComputePermission> = message_schema<ExecuteComputePermission>(
    "ExecuteComputePermission", text(1, "compute_node_id", &ExecuteComputePermission::compute_node_id));
template <>
inline constexpr auto schema<LeafCrudPermission> = message_schema<LeafCrudPermission>(
    "LeafCrudPermission", text(1, "leaf_node_id", &LeafCrudPermission::leaf_node_id));
// A message without fields still needs a table, because the generic codec works only on messages
// that have one. The table holds just the name, and the encoded body is empty.
template <>
inline constexpr auto schema<RetrieveDataRoomPermission> =
    message_schema<RetrieveDataRoomPermission>("RetrieveDataRoomPermission");
template <>
inline constexpr auto schema<RetrieveAuditLogPermission> =
    message_schema<RetrieveAuditLogPermission>("RetrieveAuditLogPermission");
template <>
inline constexpr auto schema<RetrieveDataRoomStatusPermission> =
    message_schema<RetrieveDataRoomStatusPermission>("RetrieveDataRoomStatusPermission");
template <>
inline constexpr auto schema<UpdateDataRoomStatusPermission> =
    message_schema<UpdateDataRoomStatusPermission>("UpdateDataRoomStatusPermission");
template <>
inline constexpr auto schema<RetrievePublishedDatasetsPermission> =
    message_schema<RetrievePublishedDatasetsPermission>("RetrievePublishedDatasetsPermission");
template <>
inline constexpr auto schema<DryRunPermission> = message_schema<DryRunPermission>("DryRunPermission");
template <>
inline constexpr auto schema<GenerateMergeSignaturePermission> =
    message_schema<GenerateMergeSignaturePermission>("GenerateMergeSignaturePermission");
template <>
inline constexpr auto schema<ExecuteDevelopmentComputePermission> =
    message_schema<ExecuteDevelopmentComputePermission>("ExecuteDevelopmentComputePermission");
template <>
inline constexpr auto schema<MergeConfigurationCommitPermission> =
    message_schema<MergeConfigurationCommitPermission>("MergeConfigurationCommitPermission");
// The body equals that of ExecuteComputePermission for the same id. Only the outer tag differs:
// case 12 gives (12 << 3) | 2 = 0x62 in place of 0x0a.
template <>
inline constexpr auto schema<RetrieveComputeResultPermission> = message_schema<RetrieveComputeResultPermission>(
    "RetrieveComputeResultPermission", text(1, "compute_node_id", &RetrieveComputeResultPermission::compute_node_id));
template <>
inline constexpr auto schema<CasAuxiliaryStatePermission> =
    message_schema<CasAuxiliaryStatePermission>("CasAuxiliaryStatePermission");
template <>
inline constexpr auto schema<ReadAuxiliaryStatePermission> =
    message_schema<ReadAuxiliaryStatePermission>("ReadAuxiliaryStatePermission");

// Every case is named as its message.
template <>
inline constexpr auto schema<Permission> = message_schema<Permission>(
    "Permission",
    oneof("permission", &Permission::permission,
          message_case(1, "execute_compute_permission", "ExecuteComputePermission"),
          message_case(2, "leaf_crud_permission", "LeafCrudPermission"),
          message_case(3, "retrieve_data_room_permission", "RetrieveDataRoomPermission"),
          message_case(4, "retrieve_audit_log_permission", "RetrieveAuditLogPermission"),
          message_case(5, "retrieve_data_room_status_permission", "RetrieveDataRoomStatusPermission"),
          message_case(6, "update_data_room_status_permission", "UpdateDataRoomStatusPermission"),
          message_case(7, "retrieve_published_datasets_permission", "RetrievePublishedDatasetsPermission"),
          message_case(8, "dry_run_permission", "DryRunPermission"),
          message_case(9, "generate_merge_signature_permission", "GenerateMergeSignaturePermission"),
          message_case(10, "execute_development_compute_permission", "ExecuteDevelopmentComputePermission"),
          message_case(11, "merge_configuration_commit_permission", "MergeConfigurationCommitPermission"),
          message_case(12, "retrieve_compute_result_permission", "RetrieveComputeResultPermission"),
          message_case(13, "cas_auxiliary_state_permission", "CasAuxiliaryStatePermission"),
          message_case(14, "read_auxiliary_state_permission", "ReadAuxiliaryStatePermission")));

// The member behind field 2 is a vector, so the field is repeated: each permission is written as a
// record of its own with tag 0x12 and its length. The table of Permission stands above, since a
// specialisation has to be declared before a use that would instantiate it.
template <>
inline constexpr auto schema<UserPermission> = message_schema<UserPermission>(
    "UserPermission",
    text(1, "email", &UserPermission::email),
    message(2, "permissions", &UserPermission::permissions),
    text(3, "authentication_method_id", &UserPermission::authentication_method_id));

// For std::string members the table alone decides between text and bytes. Switching this entry to
// text would make the decoder refuse content that is not UTF-8.
template <>
inline constexpr auto schema<PkiPolicy> =
    message_schema<PkiPolicy>("PkiPolicy", bytes(1, "root_certificate_pem", &PkiPolicy::root_certificate_pem));

template <>
inline constexpr auto schema<DcrSecretPolicy> =
    message_schema<DcrSecretPolicy>("DcrSecretPolicy", bytes(1, "dcr_secret_id", &DcrSecretPolicy::dcr_secret_id));

// Fields 1 and 2 share the type PkiPolicy, so the compiler would not notice exchanged member
// pointers; each number has to stay with its name.
template <>
inline constexpr auto schema<AuthenticationMethod> = message_schema<AuthenticationMethod>(
    "AuthenticationMethod",
    message(1, "personal_pki", &AuthenticationMethod::personal_pki),
    message(2, "pv_pki", &AuthenticationMethod::pv_pki),
    message(3, "dcr_secret", &AuthenticationMethod::dcr_secret));

}  // namespace tamric::proto
