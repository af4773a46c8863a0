// Sample driver requests.
#include "oracle.h"

namespace tamric::proto::oracle {

namespace {

UserAuth rich_user_auth() {
  UserAuth auth;
  // The length is needed because the bytes start with a zero; built from the bare literal, the
  // string would be empty.
  auth.pki = Pki{"-----BEGIN CERTIFICATE-----\n", std::string("\x00\x01", 2), "mac"};
  auto& endorsements = auth.enclave_endorsements.emplace();
  endorsements.personal_pki = EnclaveEndorsement{std::string("\x30\x82\xff", 3)};
  // Present but without content, unlike dcr_secret, which this function leaves unset.
  endorsements.pv_pki = EnclaveEndorsement{};
  return auth;
}

}  // namespace

void add_request_samples(Samples& s) {
  s.add("empty user auth", UserAuth{});
  s.add("rich user auth", rich_user_auth());
  UserAuth only_dcr;
  only_dcr.enclave_endorsements.emplace().dcr_secret = EnclaveEndorsement{"d"};
  // An engaged but empty message is encoded as a field of length zero, which differs from leaving
  // the field out.
  only_dcr.pki.emplace();
  s.add("user auth with empty pki", only_dcr);

  s.add("empty metadata", DataRoomMetadata{});
  s.add("AB media metadata", DataRoomMetadata{0, true, false, 5});
  // The lowest 32-bit integer is written as a subtraction because 2147483648 does not fit in an
  // int before the minus is applied.
  s.add("odd metadata", DataRoomMetadata{-1, true, true, -2147483647 - 1});

  s.add("empty request", GcgRequest{});
  // Two bytes that are not valid UTF-8, since 0xab cannot start a sequence.
  std::string id("\xab\xcd", 2);
  // By default a request carries a present but empty UserAuth; passing std::nullopt leaves the
  // field out altogether.
  auto request = [&](const char* what, GcgRequest::Request r, std::optional<UserAuth> auth = UserAuth{}) {
    GcgRequest g;
    g.user_auth = std::move(auth);
    g.gcg_request = std::move(r);
    s.add(what, g);
  };
  CreateDataRoomRequest create;
  create.data_room = rich_room();
  create.high_level_representation = "{\"v0\":{}}";
  // The metadata travels as already encoded bytes, so it has its own length prefix inside the
  // field. The values equal those of the AB media sample.
  create.data_room_metadata = encode_length_delimited(DataRoomMetadata{0, true, false, 5});
  request("create data room", create, rich_user_auth());
  CreateDataRoomRequest create_empty;
  // An empty string is assigned here, whereas the next sample leaves the field untouched.
  create_empty.high_level_representation = "";
  request("create data room, empty representation", create_empty, std::nullopt);
  request("create data room, nothing set", CreateDataRoomRequest{});
  request("retrieve data room", RetrieveDataRoomRequest{id});
  request("retrieve data room, empty id", RetrieveDataRoomRequest{});
  request("retrieve configuration", RetrieveCurrentDataRoomConfigurationRequest{id});
  request("retrieve status", RetrieveDataRoomStatusRequest{id});
  request("update status", UpdateDataRoomStatusRequest{id, 2});
  request("update status, negative", UpdateDataRoomStatusRequest{"", -1});
  request("retrieve audit log", RetrieveAuditLogRequest{id});
  request("publish dataset",
          PublishDatasetRequest{std::string(32, '\x11'), id, "audiences.json", std::string(32, '\x22'), "s"});
  request("retrieve published datasets", RetrievePublishedDatasetsRequest{id});
  request("unpublish dataset", UnpublishDatasetRequest{id, "embeddings"});
  ExecuteComputeRequest execute;
  execute.data_room_id = id;
  // An empty element of a repeated field still has to be encoded, or the list would shrink from
  // two entries to one.
  execute.compute_node_ids = {"compute", ""};
  execute.spare_flag = true;
  execute.scope_id = "scope";
  // The pairs cover an empty value, an empty key and both empty, so either half of an entry may be
  // at its default.
  execute.parameters = {{"lal_audience.json", "{\"a\":1}"}, {"generate_audience.json", ""}, {"", "v"}, {"", ""}};
  execute.spare_pairs = {{"p", BytePair{"1", ""}}, {"q", BytePair{}}, {"", BytePair{"", "2"}}};
  request("execute compute", execute);
  request("execute compute, nothing set", ExecuteComputeRequest{});
  ExecuteDevelopmentComputeRequest development;
  development.compute_node_ids = {"n"};
  development.parameters = {{"k", "v"}};
  // The one entry has an empty key and an empty pair; it must still come back as an entry.
  development.spare_pairs = {{"", BytePair{}}};
  request("execute development compute", development);
  request("job status", JobStatusRequest{"job"});
  request("get results", GetResultsRequest{"job", "node"});
  CreateConfigurationCommitRequest commit;
  commit.commit = rich_commit();
  commit.high_level_representation = "";
  request("create commit", commit);
  request("create commit, nothing set", CreateConfigurationCommitRequest{});
  request("retrieve commit", RetrieveConfigurationCommitRequest{"c"});
  request("merge signature", GenerateMergeApprovalSignatureRequest{"c"});
  MergeConfigurationCommitRequest merge;
  merge.commit_id = "c";
  // The keys are not in sorted order. By byte value they would run Z, a, b, ü, as Z is 0x5a, a is
  // 0x61 and ü starts with 0xc3.
  merge.entries = {{"b", "2"}, {"a", ""}, {"ü", "x"}, {"Z", "y"}};
  merge.high_level_representation = "hl";
  request("merge commit", merge);
  request("commit approvers", RetrieveConfigurationCommitApproversRequest{"c"});
  // The number is the largest 64-bit unsigned value and takes ten bytes as a varint. The value is
  // present but empty here and absent in the next sample.
  request("cas auxiliary state", CasAuxiliaryStateRequest{id, 18446744073709551615ULL, std::string()});
  request("cas auxiliary state, value absent", CasAuxiliaryStateRequest{"", 0, std::nullopt});
  request("read auxiliary state", ReadAuxiliaryStateRequest{id});
  request("airlock quota", RetrieveUsedAirlockQuotaRequest{id});
  request("results size", GetResultsSizeRequest{"job", ""});
  // No case is chosen here, while the last sample chooses one whose content is empty; the two must
  // not decode alike.
  request("endorsement, no case", EndorsementRequest{});
  request("pki endorsement", EndorsementRequest{PkiEndorsementRequest{"csr"}});
  request("dcr secret endorsement", EndorsementRequest{DcrSecretEndorsementRequest{}});
}

}  // namespace tamric::proto::oracle
