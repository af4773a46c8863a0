// Driver requests: the caller's identity and exactly one request case, and
// the metadata that accompanies a published media data room.
//
//   GcgRequest request;
//   request.gcg_request = RetrieveDataRoomRequest{room_id};
//   request.user_auth = TRY(proto::decode_length_delimited<UserAuth>(user_auth_serialized));
//   std::string bytes = proto::encode_length_delimited(request);
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "proto/codec.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"
#include "proto/identity.h"

namespace tamric::proto {

// The byte fields are optional, so a request without them differs from one that carries empty
// bytes. The metadata is encoded on its own before it is placed here, so its length prefix lies
// inside the bytes, in addition to the length of the field itself.
struct CreateDataRoomRequest {
  std::optional<DataRoom> data_room;
  std::optional<std::string> high_level_representation;  // bytes: the room's JSON
  std::optional<std::string> data_room_metadata;         // bytes: a length-delimited DataRoomMetadata
};

// Several requests have this same single member but stay separate types: Request picks its
// alternative by type, so assigning a RetrieveDataRoomRequest to gcg_request also selects the
// case. With one shared type that assignment would be ambiguous.
struct RetrieveDataRoomRequest {
  std::string data_room_id;  // bytes
};

struct RetrieveCurrentDataRoomConfigurationRequest {
  std::string data_room_id;  // bytes
};

struct RetrieveDataRoomStatusRequest {
  std::string data_room_id;  // bytes
};

// The status values have no names here; the number is written as a signed
// 32-bit enumeration would be.
struct UpdateDataRoomStatusRequest {
  std::string data_room_id;  // bytes
  // Starts at 0 so that a default-constructed request holds no indeterminate number. As a protobuf
  // varint a negative status takes ten bytes, because it is sign-extended to 64 bits first.
  std::int32_t status = 0;
};

struct RetrieveAuditLogRequest {
  std::string data_room_id;  // bytes
};

// The room id is field 2 here, while the other requests with a data_room_id have it as field 1.
// All five members are std::string, so an aggregate initializer in the wrong order still compiles
// and would send the room id as the hash.
struct PublishDatasetRequest {
  std::string dataset_hash;  // bytes
  std::string data_room_id;  // bytes
  std::string leaf_id;
  std::string encryption_key;  // bytes
  std::string scope_id;        // bytes
};

struct RetrievePublishedDatasetsRequest {
  std::string data_room_id;  // bytes
};

struct UnpublishDatasetRequest {
  std::string data_room_id;  // bytes
  std::string leaf_id;
};

// The value type of the spare_pairs maps; it is sent as a message and therefore has a table of its
// own below.
struct BytePair {
  std::string first;   // bytes
  std::string second;  // bytes
};

// Shares its table builder with ExecuteDevelopmentComputeRequest. Renaming or removing a member in
// only one of the two stops execute_compute_request from compiling; a member added to both still
// needs its line in the builder before it is sent.
struct ExecuteComputeRequest {
  std::string data_room_id;  // bytes
  std::vector<std::string> compute_node_ids;
  bool spare_flag = false;
  std::string scope_id;  // bytes
  // A std::map holds each file name once and iterates in key order, so the order of insertion is
  // lost and equal entries compare equal however they were added.
  std::map<std::string, std::string> parameters;  // file name -> JSON text
  std::map<std::string, BytePair> spare_pairs;
};

// Same fields and numbers as ExecuteComputeRequest; a type of its own so that
// the request's cases stay distinct types.
struct ExecuteDevelopmentComputeRequest {
  std::string data_room_id;  // bytes
  std::vector<std::string> compute_node_ids;
  bool spare_flag = false;
  std::string scope_id;  // bytes
  std::map<std::string, std::string> parameters;
  std::map<std::string, BytePair> spare_pairs;
};

struct JobStatusRequest {
  std::string job_id;  // bytes
};

struct GetResultsRequest {
  std::string job_id;  // bytes
  std::string compute_node_id;
};

struct CreateConfigurationCommitRequest {
  std::optional<ConfigurationCommit> commit;
  std::optional<std::string> high_level_representation;  // bytes
};

struct RetrieveConfigurationCommitRequest {
  std::string commit_id;  // bytes
};

struct GenerateMergeApprovalSignatureRequest {
  std::string commit_id;  // bytes
};

struct MergeConfigurationCommitRequest {
  std::string commit_id;  // bytes
  std::map<std::string, std::string> entries;
  std::optional<std::string> high_level_representation;  // bytes
};

struct RetrieveConfigurationCommitApproversRequest {
  std::string commit_id;  // bytes
};

// The value is optional so that no value and an empty value stay different requests. The answer,
// CasAuxiliaryStateResponse, has an index and an optional value too, beside its success flag.
struct CasAuxiliaryStateRequest {
  std::string data_room_id;  // bytes
  std::uint64_t index = 0;
  std::optional<std::string> value;  // bytes
};

struct ReadAuxiliaryStateRequest {
  std::string data_room_id;  // bytes
};

struct RetrieveUsedAirlockQuotaRequest {
  std::string data_room_id;  // bytes
};

// Has the same fields as GetResultsRequest and the same table builder; the type alone decides
// between case 13 and case 23 of GcgRequest.
struct GetResultsSizeRequest {
  std::string job_id;  // bytes
  std::string compute_node_id;
};

// The alternatives of Request and the cases in schema<GcgRequest> have to stand in the same order,
// because message_case is given no C++ type. The first 22 alternatives have field number index +
// 2, so JobStatusRequest at index 10 is field 12; EndorsementRequest at index 22 departs from this
// with field 101. A new case goes to the same place in both lists, with a type not yet used in
// Request.
struct GcgRequest {
  using Request = std::variant<
      CreateDataRoomRequest, RetrieveDataRoomRequest, RetrieveCurrentDataRoomConfigurationRequest,
      RetrieveDataRoomStatusRequest, UpdateDataRoomStatusRequest, RetrieveAuditLogRequest, PublishDatasetRequest,
      RetrievePublishedDatasetsRequest, UnpublishDatasetRequest, ExecuteComputeRequest, JobStatusRequest,
      GetResultsRequest, CreateConfigurationCommitRequest, RetrieveConfigurationCommitRequest,
      ExecuteDevelopmentComputeRequest, GenerateMergeApprovalSignatureRequest, MergeConfigurationCommitRequest,
      RetrieveConfigurationCommitApproversRequest, CasAuxiliaryStateRequest, ReadAuxiliaryStateRequest,
      RetrieveUsedAirlockQuotaRequest, GetResultsSizeRequest, EndorsementRequest>;
  std::optional<UserAuth> user_auth;
  // Empty until a case is assigned. A later assignment replaces the earlier case, so one message
  // holds at most one request.
  std::optional<Request> gcg_request;
};

// Sent with a published media data room. The kind: 3 lookalike media,
// 4 media insights, 5 AB media.
struct DataRoomMetadata {
  std::int32_t spare_int32 = 0;
  bool show_organization_logo = false;
  bool require_password = false;
  // The default 0 is none of the kinds listed above, so a sender has to set this to announce one.
  std::int32_t data_room_kind = 0;
};

// --- tables --------------------------------------------------------------------

template <>
inline constexpr auto schema<CreateDataRoomRequest> = message_schema<CreateDataRoomRequest>(
    "CreateDataRoomRequest",
    message(1, "data_room", &CreateDataRoomRequest::data_room),
    bytes(2, "high_level_representation", &CreateDataRoomRequest::high_level_representation),
    bytes(3, "data_room_metadata", &CreateDataRoomRequest::data_room_metadata));

namespace detail {
// The requests that carry nothing but a data room id.
template <typename T>
constexpr auto data_room_id_request(const char* name) {
  // T needs only a member data_room_id, whose pointer is looked up per type. The name is passed in
  // because the template cannot spell its own type, and the pointer has to stay valid as long as
  // the table, which a string literal does.
  return message_schema<T>(name, bytes(1, "data_room_id", &T::data_room_id));
}
template <typename T>
constexpr auto commit_id_request(const char* name) {
  return message_schema<T>(name, bytes(1, "commit_id", &T::commit_id));
}
// Both members are std::string, so the choice of bytes() or text() in the table is what separates
// raw bytes from text, and the compiler does not notice a mix-up.
template <typename T>
constexpr auto job_result_request(const char* name) {
  return message_schema<T>(name, bytes(1, "job_id", &T::job_id), text(2, "compute_node_id", &T::compute_node_id));
}
// The member's type decides how often a field may occur: text() over a vector is a repeated field,
// over a plain string a single one. The maps spell out the kinds of key and value, since
// std::string does not tell text from bytes. Protobuf sends a map as repeated entries, so two
// parameters are two occurrences of field 5.
template <typename T>
constexpr auto execute_compute_request(const char* name) {
  return message_schema<T>(name,
                           bytes(1, "data_room_id", &T::data_room_id),
                           text(2, "compute_node_ids", &T::compute_node_ids),
                           boolean(3, "spare_flag", &T::spare_flag),
                           bytes(4, "scope_id", &T::scope_id),
                           map<kind::Text, kind::Text>(5, "parameters", &T::parameters),
                           map<kind::Text, kind::Message<BytePair>>(6, "spare_pairs", &T::spare_pairs));
}
}  // namespace detail

// The seven tables that use this helper differ only in type and name. A request that gains a
// second field has to leave the helper for a table of its own, such as the one of
// UpdateDataRoomStatusRequest.
template <>
inline constexpr auto schema<RetrieveDataRoomRequest> =
    detail::data_room_id_request<RetrieveDataRoomRequest>("RetrieveDataRoomRequest");
template <>
inline constexpr auto schema<RetrieveCurrentDataRoomConfigurationRequest> =
    detail::data_room_id_request<RetrieveCurrentDataRoomConfigurationRequest>(
        "RetrieveCurrentDataRoomConfigurationRequest");
template <>
inline constexpr auto schema<RetrieveDataRoomStatusRequest> =
    detail::data_room_id_request<RetrieveDataRoomStatusRequest>("RetrieveDataRoomStatusRequest");
template <>
inline constexpr auto schema<RetrieveAuditLogRequest> =
    detail::data_room_id_request<RetrieveAuditLogRequest>("RetrieveAuditLogRequest");
template <>
inline constexpr auto schema<RetrievePublishedDatasetsRequest> =
    detail::data_room_id_request<RetrievePublishedDatasetsRequest>("RetrievePublishedDatasetsRequest");
template <>
inline constexpr auto schema<ReadAuxiliaryStateRequest> =
    detail::data_room_id_request<ReadAuxiliaryStateRequest>("ReadAuxiliaryStateRequest");
template <>
inline constexpr auto schema<RetrieveUsedAirlockQuotaRequest> =
    detail::data_room_id_request<RetrieveUsedAirlockQuotaRequest>("RetrieveUsedAirlockQuotaRequest");

template <>
inline constexpr auto schema<RetrieveConfigurationCommitRequest> =
    detail::commit_id_request<RetrieveConfigurationCommitRequest>("RetrieveConfigurationCommitRequest");
template <>
inline constexpr auto schema<GenerateMergeApprovalSignatureRequest> =
    detail::commit_id_request<GenerateMergeApprovalSignatureRequest>("GenerateMergeApprovalSignatureRequest");
template <>
inline constexpr auto schema<RetrieveConfigurationCommitApproversRequest> =
    detail::commit_id_request<RetrieveConfigurationCommitApproversRequest>(
        "RetrieveConfigurationCommitApproversRequest");

template <>
inline constexpr auto schema<GetResultsRequest> = detail::job_result_request<GetResultsRequest>("GetResultsRequest");
template <>
inline constexpr auto schema<GetResultsSizeRequest> =
    detail::job_result_request<GetResultsSizeRequest>("GetResultsSizeRequest");

template <>
inline constexpr auto schema<UpdateDataRoomStatusRequest> = message_schema<UpdateDataRoomStatusRequest>(
    "UpdateDataRoomStatusRequest",
    bytes(1, "data_room_id", &UpdateDataRoomStatusRequest::data_room_id),
    int32(2, "status", &UpdateDataRoomStatusRequest::status));

template <>
inline constexpr auto schema<PublishDatasetRequest> = message_schema<PublishDatasetRequest>(
    "PublishDatasetRequest",
    bytes(1, "dataset_hash", &PublishDatasetRequest::dataset_hash),
    bytes(2, "data_room_id", &PublishDatasetRequest::data_room_id),
    text(3, "leaf_id", &PublishDatasetRequest::leaf_id),
    bytes(4, "encryption_key", &PublishDatasetRequest::encryption_key),
    bytes(5, "scope_id", &PublishDatasetRequest::scope_id));

template <>
inline constexpr auto schema<UnpublishDatasetRequest> = message_schema<UnpublishDatasetRequest>(
    "UnpublishDatasetRequest",
    bytes(1, "data_room_id", &UnpublishDatasetRequest::data_room_id),
    text(2, "leaf_id", &UnpublishDatasetRequest::leaf_id));

// Stands before the two execute tables, since a specialization must be declared before a use that
// would instantiate the general template. The builder above can name BytePair earlier because it
// is instantiated only by those tables.
template <>
inline constexpr auto schema<BytePair> =
    message_schema<BytePair>("BytePair", bytes(1, "first", &BytePair::first), bytes(2, "second", &BytePair::second));

// Both execute tables come from one builder, so equal members have equal field numbers and kinds;
// the enclosing case, 11 or 16, tells the requests apart.
template <>
inline constexpr auto schema<ExecuteComputeRequest> =
    detail::execute_compute_request<ExecuteComputeRequest>("ExecuteComputeRequest");
template <>
inline constexpr auto schema<ExecuteDevelopmentComputeRequest> =
    detail::execute_compute_request<ExecuteDevelopmentComputeRequest>("ExecuteDevelopmentComputeRequest");

template <>
inline constexpr auto schema<JobStatusRequest> =
    message_schema<JobStatusRequest>("JobStatusRequest", bytes(1, "job_id", &JobStatusRequest::job_id));

template <>
inline constexpr auto schema<CreateConfigurationCommitRequest> = message_schema<CreateConfigurationCommitRequest>(
    "CreateConfigurationCommitRequest",
    message(1, "commit", &CreateConfigurationCommitRequest::commit),
    bytes(2, "high_level_representation", &CreateConfigurationCommitRequest::high_level_representation));

template <>
inline constexpr auto schema<MergeConfigurationCommitRequest> = message_schema<MergeConfigurationCommitRequest>(
    "MergeConfigurationCommitRequest",
    bytes(1, "commit_id", &MergeConfigurationCommitRequest::commit_id),
    map<kind::Text, kind::Text>(2, "entries", &MergeConfigurationCommitRequest::entries),
    bytes(3, "high_level_representation", &MergeConfigurationCommitRequest::high_level_representation));

template <>
inline constexpr auto schema<CasAuxiliaryStateRequest> = message_schema<CasAuxiliaryStateRequest>(
    "CasAuxiliaryStateRequest",
    bytes(1, "data_room_id", &CasAuxiliaryStateRequest::data_room_id),
    uint64(2, "index", &CasAuxiliaryStateRequest::index),
    bytes(3, "value", &CasAuxiliaryStateRequest::value));

// A case's key is its number * 8 + 2 as a varint: field 15 gives 122 and fits one byte, field 16
// gives 130 and needs two, and field 101 gives 810, the bytes AA 06. Changing a number therefore
// changes the wire format, while renaming a member does not.
template <>
inline constexpr auto schema<GcgRequest> = message_schema<GcgRequest>(
    "GcgRequest",
    message(1, "user_auth", &GcgRequest::user_auth),
    oneof("gcg_request", &GcgRequest::gcg_request,
          message_case(2, "create_data_room_request", "CreateDataRoomRequest"),
          message_case(3, "retrieve_data_room_request", "RetrieveDataRoomRequest"),
          message_case(4, "retrieve_current_data_room_configuration_request",
                       "RetrieveCurrentDataRoomConfigurationRequest"),
          message_case(5, "retrieve_data_room_status_request", "RetrieveDataRoomStatusRequest"),
          message_case(6, "update_data_room_status_request", "UpdateDataRoomStatusRequest"),
          message_case(7, "retrieve_audit_log_request", "RetrieveAuditLogRequest"),
          message_case(8, "publish_dataset_request", "PublishDatasetRequest"),
          message_case(9, "retrieve_published_datasets_request", "RetrievePublishedDatasetsRequest"),
          message_case(10, "unpublish_dataset_request", "UnpublishDatasetRequest"),
          message_case(11, "execute_compute_request", "ExecuteComputeRequest"),
          message_case(12, "job_status_request", "JobStatusRequest"),
          message_case(13, "get_results_request", "GetResultsRequest"),
          message_case(14, "create_configuration_commit_request", "CreateConfigurationCommitRequest"),
          message_case(15, "retrieve_configuration_commit_request", "RetrieveConfigurationCommitRequest"),
          message_case(16, "execute_development_compute_request", "ExecuteDevelopmentComputeRequest"),
          message_case(17, "generate_merge_approval_signature_request", "GenerateMergeApprovalSignatureRequest"),
          message_case(18, "merge_configuration_commit_request", "MergeConfigurationCommitRequest"),
          message_case(19, "retrieve_configuration_commit_approvers_request",
                       "RetrieveConfigurationCommitApproversRequest"),
          message_case(20, "cas_auxiliary_state_request", "CasAuxiliaryStateRequest"),
          message_case(21, "read_auxiliary_state_request", "ReadAuxiliaryStateRequest"),
          message_case(22, "retrieve_used_airlock_quota_request", "RetrieveUsedAirlockQuotaRequest"),
          message_case(23, "get_results_size_request", "GetResultsSizeRequest"),
          message_case(101, "endorsement_request", "EndorsementRequest")));

// Not a case of GcgRequest: it is encoded separately, and CreateDataRoomRequest carries the result
// as plain bytes.
template <>
inline constexpr auto schema<DataRoomMetadata> = message_schema<DataRoomMetadata>(
    "DataRoomMetadata",
    int32(1, "spare_int32", &DataRoomMetadata::spare_int32),
    boolean(2, "show_organization_logo", &DataRoomMetadata::show_organization_logo),
    boolean(3, "require_password", &DataRoomMetadata::require_password),
    int32(4, "data_room_kind", &DataRoomMetadata::data_room_kind));

// Encoded, decoded and compared by functions compiled once, in gcg_request.cpp.
TAMRIC_PROTO_COMPILED_ONCE(GcgRequest);

}  // namespace tamric::proto
