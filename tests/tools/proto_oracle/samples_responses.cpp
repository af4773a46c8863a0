// Sample driver responses.
#include "oracle.h"

namespace tamric::proto::oracle {

namespace {

template <std::size_t I, typename... A>
GcgResponse response_of(A&&... args) {
  GcgResponse r;
  r.gcg_response.emplace(std::in_place_index<I>, std::forward<A>(args)...);
  return r;
}

}  // namespace

void add_response_samples(Samples& s) {
  // The oneof stays unset and dumps as null, unlike the samples below that choose a case with an
  // empty payload.
  s.add("response not set", GcgResponse{});
  s.add("failure", response_of<GcgResponse::Failure>("driver said ✗"));
  s.add("empty failure", response_of<GcgResponse::Failure>(""));
  s.add("created", response_of<GcgResponse::CreateDataRoom>(CreateDataRoomResponse{std::string("\x01\xff", 2)}));
  // The inner oneof is set to an empty id. A chosen case is encoded even at its default value,
  // which keeps this apart from the sample with no case.
  s.add("created, empty id", response_of<GcgResponse::CreateDataRoom>(CreateDataRoomResponse{std::string()}));
  DataRoomValidationError error;
  error.message = "invalid";
  // Zero and the empty string below are present values. The next sample has the same error with
  // nothing present, so dropping defaults while encoding would blur the two.
  error.permission_index = 0;
  error.compute_node_id = "";
  error.user_permission_id = "u";
  error.attestation_specification_id = "a";
  error.authentication_method_id = "m";
  s.add("validation error", response_of<GcgResponse::CreateDataRoom>(CreateDataRoomResponse{error}));
  s.add("validation error, nothing present",
        response_of<GcgResponse::CreateDataRoom>(CreateDataRoomResponse{DataRoomValidationError{}}));
  s.add("create, no case", response_of<GcgResponse::CreateDataRoom>(CreateDataRoomResponse{}));
  RetrieveDataRoomResponse retrieved;
  retrieved.data_room = rich_room();
  // The second commit is empty but still counts as an element, so the list must come back with two
  // entries.
  retrieved.commits = {rich_commit(), ConfigurationCommit{}};
  retrieved.high_level_representation = "{}";
  s.add("retrieved room", response_of<GcgResponse::RetrieveDataRoom>(retrieved));
  RetrieveDataRoomResponse retrieved_empty;
  retrieved_empty.high_level_representation = "";
  s.add("retrieved room, empty", response_of<GcgResponse::RetrieveDataRoom>(retrieved_empty));
  RetrieveCurrentDataRoomConfigurationResponse configuration;
  // Taken from a fresh room, so the configuration has the same elements as the one in the
  // retrieved room above.
  configuration.configuration = rich_room().initial_configuration;
  configuration.pin = std::string(32, '\x07');
  s.add("current configuration", response_of<GcgResponse::RetrieveCurrentDataRoomConfiguration>(configuration));
  s.add("status", response_of<GcgResponse::RetrieveDataRoomStatus>(RetrieveDataRoomStatusResponse{3}));
  s.add("negative status", response_of<GcgResponse::RetrieveDataRoomStatus>(RetrieveDataRoomStatusResponse{-4}));
  // Without arguments the payload is empty, and the chosen case is all that the message says.
  s.add("status updated", response_of<GcgResponse::UpdateDataRoomStatus>());
  s.add("audit log", response_of<GcgResponse::RetrieveAuditLog>(RetrieveAuditLogResponse{"log\n"}));
  s.add("published", response_of<GcgResponse::PublishDataset>());
  RetrievePublishedDatasetsResponse datasets;
  // 1700000000000 is above 4294967295, so the number needs more than 32 bits. The second dataset
  // has only defaults.
  datasets.published_datasets = {{"audiences.json", "user@example.com", 1700000000000ULL, std::string(32, '\x09')},
                                 PublishedDataset{}};
  s.add("published datasets", response_of<GcgResponse::RetrievePublishedDatasets>(datasets));
  s.add("unpublished", response_of<GcgResponse::UnpublishDataset>());
  s.add("execute compute", response_of<GcgResponse::ExecuteCompute>(ExecuteComputeResponse{"\x07"}));
  // The inner braces are the list: two strings, the second of them empty.
  s.add("job status", response_of<GcgResponse::JobStatus>(JobStatusResponse{{"a", ""}}));
  // One zero byte, which dumps as the hex 00. Without the length the string would be empty and
  // dump as no hex at all.
  s.add("results chunk", response_of<GcgResponse::GetResultsChunk>(GetResultsResponseChunk{std::string("\x00", 1)}));
  s.add("empty 14", response_of<GcgResponse::Empty14>());
  s.add("commit created", response_of<GcgResponse::CreateConfigurationCommit>(CreateConfigurationCommitResponse{"c"}));
  RetrieveConfigurationCommitResponse commit;
  commit.commit = rich_commit();
  commit.high_level_representation = "{}";
  s.add("commit", response_of<GcgResponse::RetrieveConfigurationCommit>(commit));
  s.add("merge signature",
        response_of<GcgResponse::GenerateMergeApprovalSignature>(GenerateMergeApprovalSignatureResponse{"sig"}));
  s.add("empty 18", response_of<GcgResponse::Empty18>());
  s.add("approvers", response_of<GcgResponse::RetrieveConfigurationCommitApprovers>(
                         RetrieveConfigurationCommitApproversResponse{{"x@example.com", ""}}));
  // The flag and the number come with a value that is present but empty; the next sample leaves
  // all three at their defaults.
  s.add("cas", response_of<GcgResponse::CasAuxiliaryState>(CasAuxiliaryStateResponse{true, 5, std::string()}));
  s.add("cas, no value", response_of<GcgResponse::CasAuxiliaryState>(CasAuxiliaryStateResponse{}));
  // The list holds one filled entry and one with defaults, and the quota sample below is built the
  // same way.
  s.add("auxiliary state", response_of<GcgResponse::ReadAuxiliaryState>(
                               ReadAuxiliaryStateResponse{{{"u", 1, "v"}, AuxiliaryStateValue{}}}));
  s.add("airlock quotas", response_of<GcgResponse::RetrieveUsedAirlockQuota>(
                              RetrieveUsedAirlockQuotaResponse{{{"airlock", 100, 40}, AirlockQuotaInfo{}}}));
  // Cut to 32 bits, 12345678901 would come back as 3755744309.
  s.add("results size", response_of<GcgResponse::GetResultsSize>(GetResultsSizeResponse{12345678901ULL}));
  // The outer case is set but the endorsement response inside it has none, so the null appears one
  // level down.
  s.add("endorsement, no case", response_of<GcgResponse::Endorsement>(EndorsementResponse{}));
  // The endorsement is present and empty here and absent in the next sample. Both choose the same
  // case, so only the presence of the inner message tells them apart.
  s.add("pki endorsement", response_of<GcgResponse::Endorsement>(
                               EndorsementResponse{PkiEndorsementResponse{EnclaveEndorsement{}}}));
  s.add("pki endorsement absent", response_of<GcgResponse::Endorsement>(EndorsementResponse{PkiEndorsementResponse{}}));
  s.add("dcr secret endorsement", response_of<GcgResponse::Endorsement>(EndorsementResponse{
                                      DcrSecretEndorsementResponse{EnclaveEndorsement{"der"}, "secret"}}));
}

}  // namespace tamric::proto::oracle
