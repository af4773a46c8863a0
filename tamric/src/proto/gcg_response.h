// Driver responses: a failure text or one answer case. The system only reads
// them (the media response readers):
//
//   auto response = TRY(proto::decode_length_delimited<GcgResponse>(gcg_response_serialized));
//   if (response.gcg_response && response.gcg_response->index() == GcgResponse::ExecuteCompute)
//     job_id = std::get<GcgResponse::ExecuteCompute>(*response.gcg_response).job_id;
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "proto/codec.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"
#include "proto/identity.h"

namespace tamric::proto {

// Why the driver refused a data room.
struct DataRoomValidationError {
  std::string message;
  // Optional, so that index 0 is told apart from no index at all.
  std::optional<std::uint64_t> permission_index;
  std::optional<std::string> compute_node_id;
  std::optional<std::string> user_permission_id;
  std::optional<std::string> attestation_specification_id;
  std::optional<std::string> authentication_method_id;

  // The message, then ", name: value" for each present field, in the order
  // compute_node_id, user_permission_id, permission_index,
  // attestation_specification_id, authentication_method_id.
  std::string describe() const;
};

// Receiving this case does not mean that the room was created: the inner variant has to be checked
// as well. Index 0 is the id and index 1 the refusal; an empty optional means that neither is set.
struct CreateDataRoomResponse {
  // The new room's id (bytes), or why it was refused.
  using Response = std::variant<std::string, DataRoomValidationError>;
  std::optional<Response> create_data_room_response;
};

// An empty data_room shows that the field was absent, whereas commits cannot tell a missing list
// from one without elements.
struct RetrieveDataRoomResponse {
  std::optional<DataRoom> data_room;
  std::vector<ConfigurationCommit> commits;
  std::optional<std::string> high_level_representation;  // bytes
};

struct RetrieveCurrentDataRoomConfigurationResponse {
  std::optional<DataRoomConfiguration> configuration;
  // A plain string, so an absent pin and an empty one look alike.
  std::string pin;  // bytes
};

// The status values have no names here; the number is kept as decoded.
struct RetrieveDataRoomStatusResponse {
  std::int32_t status = 0;
};

// The shape of five answers; the case number tells them apart.
struct EmptyResponse {};

struct RetrieveAuditLogResponse {
  // Raw bytes may contain zeros, so the length comes from size(), not from a search for a
  // terminator.
  std::string log;  // bytes
};

// leaf_id and dataset_hash also occur in PublishDatasetRequest, but under other numbers: 1 and 4
// here, 3 and 1 there.
struct PublishedDataset {
  std::string leaf_id;
  std::string user;
  std::uint64_t timestamp = 0;
  std::string dataset_hash;  // bytes
};

struct RetrievePublishedDatasetsResponse {
  std::vector<PublishedDataset> published_datasets;
};

struct ExecuteComputeResponse {
  // The same kind of value as the job_id in JobStatusRequest, GetResultsRequest and
  // GetResultsSizeRequest, so it can be copied there unchanged.
  std::string job_id;  // bytes
};

// No member says that the whole job is done, so a caller has to compare this list with the nodes
// it is waiting for. An empty list and a missing one look alike.
struct JobStatusResponse {
  std::vector<std::string> complete_compute_node_ids;
};

// Carries neither an offset nor an end marker, so the position of a piece cannot be read from the
// message itself.
struct GetResultsResponseChunk {
  std::string data;  // bytes
};

struct CreateConfigurationCommitResponse {
  std::string commit_id;  // bytes
};

struct RetrieveConfigurationCommitResponse {
  std::optional<ConfigurationCommit> commit;
  std::optional<std::string> high_level_representation;  // bytes
};

struct GenerateMergeApprovalSignatureResponse {
  std::string signature;  // bytes
};

struct RetrieveConfigurationCommitApproversResponse {
  std::vector<std::string> approvers;
};

// An unsuccessful result is still this case, not Failure, so success has to be checked after the
// case. The members are independent, and index and value can be set whatever success says.
struct CasAuxiliaryStateResponse {
  bool success = false;
  std::uint64_t index = 0;
  std::optional<std::string> value;  // bytes
};

struct AuxiliaryStateValue {
  std::string user;
  std::uint64_t index = 0;
  // Unlike the optional value in CasAuxiliaryStateResponse, this one cannot tell an empty value
  // from an absent one.
  std::string value;  // bytes
};

// Its values are field 2; there is no field 1.
struct ReadAuxiliaryStateResponse {
  std::vector<AuxiliaryStateValue> values;
};

// Nothing here keeps used_quota_bytes at or below quota_bytes. Both are unsigned, so subtracting a
// larger use from the quota wraps around to a huge number; compare them first.
struct AirlockQuotaInfo {
  std::string airlock_node_id;
  std::uint64_t quota_bytes = 0;
  std::uint64_t used_quota_bytes = 0;
};

struct RetrieveUsedAirlockQuotaResponse {
  std::vector<AirlockQuotaInfo> airlock_quotas;
};

struct GetResultsSizeResponse {
  std::uint64_t size_bytes = 0;
};

// Five alternatives are the same EmptyResponse, so std::get and std::holds_alternative by that
// type do not compile, nor does assigning an EmptyResponse to the variant; these cases are reached
// by index. The std::string alternative is the failure text, while the string inside
// CreateDataRoomResponse is a room id.
struct GcgResponse {
  using Response = std::variant<
      std::string, CreateDataRoomResponse, RetrieveDataRoomResponse, RetrieveCurrentDataRoomConfigurationResponse,
      RetrieveDataRoomStatusResponse, EmptyResponse, RetrieveAuditLogResponse, EmptyResponse,
      RetrievePublishedDatasetsResponse, EmptyResponse, ExecuteComputeResponse, JobStatusResponse,
      GetResultsResponseChunk, EmptyResponse, CreateConfigurationCommitResponse, RetrieveConfigurationCommitResponse,
      GenerateMergeApprovalSignatureResponse, EmptyResponse, RetrieveConfigurationCommitApproversResponse,
      CasAuxiliaryStateResponse, ReadAuxiliaryStateResponse, RetrieveUsedAirlockQuotaResponse,
      GetResultsSizeResponse, EndorsementResponse>;

  // The alternatives of Response by case (field numbers 1 to 23, then 101).
  enum Case : std::size_t {
    // The values follow the order of Response without gaps: up to GetResultsSize each is the field
    // number minus 1, so ExecuteCompute is 10 for field 11. An entry put in the middle shifts the
    // later ones, so Response, this list and the oneof table have to change together. As the
    // enumeration is unscoped, its names work directly in std::get and in comparisons with
    // index().
    Failure = 0,
    CreateDataRoom,
    RetrieveDataRoom,
    RetrieveCurrentDataRoomConfiguration,
    RetrieveDataRoomStatus,
    UpdateDataRoomStatus,  // empty, field 6
    RetrieveAuditLog,
    PublishDataset,  // empty, field 8
    RetrievePublishedDatasets,
    UnpublishDataset,  // empty, field 10
    ExecuteCompute,
    JobStatus,
    GetResultsChunk,
    // The name carries the field number; the value is 13.
    Empty14,  // empty, field 14
    CreateConfigurationCommit,
    RetrieveConfigurationCommit,
    GenerateMergeApprovalSignature,
    Empty18,  // empty, field 18
    RetrieveConfigurationCommitApprovers,
    CasAuxiliaryState,
    ReadAuxiliaryState,
    RetrieveUsedAirlockQuota,
    GetResultsSize,
    // The value is 23, since the jump in field numbers to 101 does not show in the index.
    Endorsement,
  };

  // Has to be tested before index() is read through it, because it is empty when no case is set.
  std::optional<Response> gcg_response;
};

// --- tables --------------------------------------------------------------------

template <>
inline constexpr auto schema<DataRoomValidationError> = message_schema<DataRoomValidationError>(
    "DataRoomValidationError",
    text(1, "message", &DataRoomValidationError::message),
    uint64(2, "permission_index", &DataRoomValidationError::permission_index),
    text(3, "compute_node_id", &DataRoomValidationError::compute_node_id),
    text(4, "user_permission_id", &DataRoomValidationError::user_permission_id),
    text(5, "attestation_specification_id", &DataRoomValidationError::attestation_specification_id),
    text(6, "authentication_method_id", &DataRoomValidationError::authentication_method_id));

// The id's alternative is a std::string, which does not tell bytes from text, so scalar_case is
// given the kind. The failure text of GcgResponse uses kind::Text on the same C++ type.
template <>
inline constexpr auto schema<CreateDataRoomResponse> = message_schema<CreateDataRoomResponse>(
    "CreateDataRoomResponse",
    oneof("create_data_room_response", &CreateDataRoomResponse::create_data_room_response,
          scalar_case<kind::Bytes>(1, "data_room_id", "DataRoomId"),
          message_case(2, "data_room_validation_error", "DataRoomValidationError")));

// message() over a vector makes field 2 repeated: three commits arrive as three occurrences of the
// field.
template <>
inline constexpr auto schema<RetrieveDataRoomResponse> = message_schema<RetrieveDataRoomResponse>(
    "RetrieveDataRoomResponse",
    message(1, "data_room", &RetrieveDataRoomResponse::data_room),
    message(2, "commits", &RetrieveDataRoomResponse::commits),
    bytes(3, "high_level_representation", &RetrieveDataRoomResponse::high_level_representation));

template <>
inline constexpr auto schema<RetrieveCurrentDataRoomConfigurationResponse> =
    message_schema<RetrieveCurrentDataRoomConfigurationResponse>(
        "RetrieveCurrentDataRoomConfigurationResponse",
        message(1, "configuration", &RetrieveCurrentDataRoomConfigurationResponse::configuration),
        bytes(2, "pin", &RetrieveCurrentDataRoomConfigurationResponse::pin));

template <>
inline constexpr auto schema<RetrieveDataRoomStatusResponse> = message_schema<RetrieveDataRoomStatusResponse>(
    "RetrieveDataRoomStatusResponse", int32(1, "status", &RetrieveDataRoomStatusResponse::status));

// Without fields the body is empty, and the case number carries the whole meaning. As
// publish_dataset_response, field 8, the key is 8 * 8 + 2 = 66 and the length 0, so the bytes are
// 42 00.
template <>
inline constexpr auto schema<EmptyResponse> = message_schema<EmptyResponse>("EmptyResponse");

template <>
inline constexpr auto schema<RetrieveAuditLogResponse> =
    message_schema<RetrieveAuditLogResponse>("RetrieveAuditLogResponse", bytes(1, "log", &RetrieveAuditLogResponse::log));

// Stands before the table of the list that holds it, as a specialization must be declared before a
// use that would instantiate the general template. The same goes for AuxiliaryStateValue and
// AirlockQuotaInfo.
template <>
inline constexpr auto schema<PublishedDataset> = message_schema<PublishedDataset>(
    "PublishedDataset",
    text(1, "leaf_id", &PublishedDataset::leaf_id),
    text(2, "user", &PublishedDataset::user),
    uint64(3, "timestamp", &PublishedDataset::timestamp),
    bytes(4, "dataset_hash", &PublishedDataset::dataset_hash));

template <>
inline constexpr auto schema<RetrievePublishedDatasetsResponse> = message_schema<RetrievePublishedDatasetsResponse>(
    "RetrievePublishedDatasetsResponse",
    message(1, "published_datasets", &RetrievePublishedDatasetsResponse::published_datasets));

template <>
inline constexpr auto schema<ExecuteComputeResponse> =
    message_schema<ExecuteComputeResponse>("ExecuteComputeResponse", bytes(1, "job_id", &ExecuteComputeResponse::job_id));

template <>
inline constexpr auto schema<JobStatusResponse> = message_schema<JobStatusResponse>(
    "JobStatusResponse", text(1, "complete_compute_node_ids", &JobStatusResponse::complete_compute_node_ids));

template <>
inline constexpr auto schema<GetResultsResponseChunk> =
    message_schema<GetResultsResponseChunk>("GetResultsResponseChunk", bytes(1, "data", &GetResultsResponseChunk::data));

template <>
inline constexpr auto schema<CreateConfigurationCommitResponse> = message_schema<CreateConfigurationCommitResponse>(
    "CreateConfigurationCommitResponse", bytes(1, "commit_id", &CreateConfigurationCommitResponse::commit_id));

template <>
inline constexpr auto schema<RetrieveConfigurationCommitResponse> = message_schema<RetrieveConfigurationCommitResponse>(
    "RetrieveConfigurationCommitResponse",
    message(1, "commit", &RetrieveConfigurationCommitResponse::commit),
    bytes(2, "high_level_representation", &RetrieveConfigurationCommitResponse::high_level_representation));

template <>
inline constexpr auto schema<GenerateMergeApprovalSignatureResponse> =
    message_schema<GenerateMergeApprovalSignatureResponse>(
        "GenerateMergeApprovalSignatureResponse", bytes(1, "signature", &GenerateMergeApprovalSignatureResponse::signature));

template <>
inline constexpr auto schema<RetrieveConfigurationCommitApproversResponse> =
    message_schema<RetrieveConfigurationCommitApproversResponse>(
        "RetrieveConfigurationCommitApproversResponse",
        text(1, "approvers", &RetrieveConfigurationCommitApproversResponse::approvers));

template <>
inline constexpr auto schema<CasAuxiliaryStateResponse> = message_schema<CasAuxiliaryStateResponse>(
    "CasAuxiliaryStateResponse",
    boolean(1, "success", &CasAuxiliaryStateResponse::success),
    uint64(2, "index", &CasAuxiliaryStateResponse::index),
    bytes(3, "value", &CasAuxiliaryStateResponse::value));

template <>
inline constexpr auto schema<AuxiliaryStateValue> = message_schema<AuxiliaryStateValue>(
    "AuxiliaryStateValue",
    text(1, "user", &AuxiliaryStateValue::user),
    uint64(2, "index", &AuxiliaryStateValue::index),
    bytes(3, "value", &AuxiliaryStateValue::value));

// Number 2 gives the key 2 * 8 + 2 = 18. Renumbering the field to 1 would make the key 10, and
// incoming values would no longer match it.
template <>
inline constexpr auto schema<ReadAuxiliaryStateResponse> = message_schema<ReadAuxiliaryStateResponse>(
    "ReadAuxiliaryStateResponse", message(2, "values", &ReadAuxiliaryStateResponse::values));

template <>
inline constexpr auto schema<AirlockQuotaInfo> = message_schema<AirlockQuotaInfo>(
    "AirlockQuotaInfo",
    text(1, "airlock_node_id", &AirlockQuotaInfo::airlock_node_id),
    uint64(2, "quota_bytes", &AirlockQuotaInfo::quota_bytes),
    uint64(3, "used_quota_bytes", &AirlockQuotaInfo::used_quota_bytes));

template <>
inline constexpr auto schema<RetrieveUsedAirlockQuotaResponse> = message_schema<RetrieveUsedAirlockQuotaResponse>(
    "RetrieveUsedAirlockQuotaResponse", message(1, "airlock_quotas", &RetrieveUsedAirlockQuotaResponse::airlock_quotas));

template <>
inline constexpr auto schema<GetResultsSizeResponse> = message_schema<GetResultsSizeResponse>(
    "GetResultsSizeResponse", uint64(1, "size_bytes", &GetResultsSizeResponse::size_bytes));

// The cases pair with Response by position, as the name "EmptyResponse" alone could mean five of
// them. Answer numbers do not always equal request numbers: create_configuration_commit is 14 in
// GcgRequest and 15 here, retrieve_configuration_commit 15 there and 16 here. The expected answer
// can therefore not be computed from the number of the request, and
// execute_development_compute_request has no answer case of its own name.
template <>
inline constexpr auto schema<GcgResponse> = message_schema<GcgResponse>(
    "GcgResponse",
    oneof("gcg_response", &GcgResponse::gcg_response,
          scalar_case<kind::Text>(1, "failure", "Failure"),
          message_case(2, "create_data_room_response", "CreateDataRoomResponse"),
          message_case(3, "retrieve_data_room_response", "RetrieveDataRoomResponse"),
          message_case(4, "retrieve_current_data_room_configuration_response",
                       "RetrieveCurrentDataRoomConfigurationResponse"),
          message_case(5, "retrieve_data_room_status_response", "RetrieveDataRoomStatusResponse"),
          message_case(6, "update_data_room_status_response", "EmptyResponse"),
          message_case(7, "retrieve_audit_log_response", "RetrieveAuditLogResponse"),
          message_case(8, "publish_dataset_response", "EmptyResponse"),
          message_case(9, "retrieve_published_datasets_response", "RetrievePublishedDatasetsResponse"),
          message_case(10, "unpublish_dataset_response", "EmptyResponse"),
          message_case(11, "execute_compute_response", "ExecuteComputeResponse"),
          message_case(12, "job_status_response", "JobStatusResponse"),
          message_case(13, "get_results_response_chunk", "GetResultsResponseChunk"),
          message_case(14, "empty_response_14", "EmptyResponse"),
          message_case(15, "create_configuration_commit_response", "CreateConfigurationCommitResponse"),
          message_case(16, "retrieve_configuration_commit_response", "RetrieveConfigurationCommitResponse"),
          message_case(17, "generate_merge_approval_signature_response", "GenerateMergeApprovalSignatureResponse"),
          message_case(18, "empty_response_18", "EmptyResponse"),
          message_case(19, "retrieve_configuration_commit_approvers_response",
                       "RetrieveConfigurationCommitApproversResponse"),
          message_case(20, "cas_auxiliary_state_response", "CasAuxiliaryStateResponse"),
          message_case(21, "read_auxiliary_state_response", "ReadAuxiliaryStateResponse"),
          message_case(22, "retrieve_used_airlock_quota_response", "RetrieveUsedAirlockQuotaResponse"),
          message_case(23, "get_results_size_response", "GetResultsSizeResponse"),
          message_case(101, "endorsement_response", "EndorsementResponse")));

// Encoded, decoded and compared by functions compiled once, in gcg_response.cpp.
TAMRIC_PROTO_COMPILED_ONCE(GcgResponse);

}  // namespace tamric::proto
