// Driver requests, the identity decoded from the caller and written again in
// canonical form, and the metadata of published media rooms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proto/gcg_request.h"
#include "proto_test_util.h"

namespace tamric::proto {
namespace proto_gcg_request_test {
namespace {

// Without an identity the optional stays empty, so field 1 is left out altogether instead of being
// written as an empty message.
GcgRequest request_of(GcgRequest::Request r, std::optional<UserAuth> auth = std::nullopt) {
  GcgRequest g;
  g.user_auth = std::move(auth);
  g.gcg_request = std::move(r);
  return g;
}

// The identity decoded from 00 is present but empty and is written as 0a 00. The request follows
// under field 3: 1a 04 announces four bytes, which are 0a 02 ab cd for the room id. That makes
// eight bytes, the 08 of the prefix.
TEST(GcgRequest, RetrieveRoomWorkedExample) {
  auto auth = decode_length_delimited<UserAuth>(unhex("00"));
  ASSERT_TRUE(auth.has_value()) << auth.error().text();
  GcgRequest g = request_of(RetrieveDataRoomRequest{unhex("ab cd")}, *auth);
  EXPECT_EQ(body_hex(g), "0a 00 1a 04 0a 02 ab cd");
  EXPECT_EQ(encoded_size(g), 8u);
  EXPECT_EQ(spaced_hex(encode_length_delimited(g)), "08 0a 00 1a 04 0a 02 ab cd");
}

// Presence decides what is written, not content. A request without any data still writes its key
// and a zero length, because the key is what tells the cases apart.
TEST(GcgRequest, IdentityAndCasePresence) {
  EXPECT_EQ(body_hex(GcgRequest{}), "");
  GcgRequest only_auth;
  only_auth.user_auth.emplace();
  EXPECT_EQ(body_hex(only_auth), "0a 00");
  EXPECT_EQ(body_hex(request_of(RetrieveDataRoomRequest{})), "1a 00");
}

// Every case under its own key (two bytes from 16 on), an empty body as 00.
TEST(GcgRequest, CaseKeys) {
  struct Row {
    GcgRequest::Request request;
    const char* hex;
  };
  // A key is the field number times 8 plus wire type 2. Field 15 gives 122, the single byte 7a;
  // field 16 gives 130, written as 82 01. The endorsement's aa 06 is 42 + 6 * 128 = 810, which is
  // field 101.
  std::vector<Row> rows = {
      {CreateDataRoomRequest{}, "12 00"},
      {RetrieveDataRoomRequest{}, "1a 00"},
      {RetrieveCurrentDataRoomConfigurationRequest{}, "22 00"},
      {RetrieveDataRoomStatusRequest{}, "2a 00"},
      {UpdateDataRoomStatusRequest{}, "32 00"},
      {RetrieveAuditLogRequest{}, "3a 00"},
      {PublishDatasetRequest{}, "42 00"},
      {RetrievePublishedDatasetsRequest{}, "4a 00"},
      {UnpublishDatasetRequest{}, "52 00"},
      {ExecuteComputeRequest{}, "5a 00"},
      {JobStatusRequest{}, "62 00"},
      {GetResultsRequest{}, "6a 00"},
      {CreateConfigurationCommitRequest{}, "72 00"},
      {RetrieveConfigurationCommitRequest{}, "7a 00"},
      {ExecuteDevelopmentComputeRequest{}, "82 01 00"},
      {GenerateMergeApprovalSignatureRequest{}, "8a 01 00"},
      {MergeConfigurationCommitRequest{}, "92 01 00"},
      {RetrieveConfigurationCommitApproversRequest{}, "9a 01 00"},
      {CasAuxiliaryStateRequest{}, "a2 01 00"},
      {ReadAuxiliaryStateRequest{}, "aa 01 00"},
      {RetrieveUsedAirlockQuotaRequest{}, "b2 01 00"},
      {GetResultsSizeRequest{}, "ba 01 00"},
      {EndorsementRequest{}, "aa 06 00"},
  };
  // Ties the table to the variant, so a case added without a row here fails the test.
  ASSERT_EQ(rows.size(), std::variant_size_v<GcgRequest::Request>);
  for (const auto& row : rows) EXPECT_EQ(body_hex(request_of(row.request)), row.hex) << row.request.index();
}

TEST(GcgRequest, CaseBodies) {
  struct Row {
    const char* what;
    GcgRequest::Request request;
    const char* hex;
  };
  CreateDataRoomRequest empty_representation;
  // Setting the representation, even to an empty string, makes it present, and it is written as 12
  // 00. Left unset it gives no bytes, as the bare request in the table above shows.
  empty_representation.high_level_representation = "";
  CreateDataRoomRequest create;
  create.data_room.emplace().id = "r";
  create.high_level_representation = "{}";
  // The metadata is carried as bytes that already have their own length prefix, so two lengths
  // follow each other: 1a 05 for the field, then 04 for the message 10 01 20 05 inside it.
  create.data_room_metadata = encode_length_delimited(DataRoomMetadata{0, true, false, 5});
  CreateConfigurationCommitRequest commit;
  commit.commit.emplace().name = "n";
  commit.high_level_representation = "";
  MergeConfigurationCommitRequest merge;
  merge.commit_id = "c";
  merge.entries = {{"k", "v"}};
  merge.high_level_representation = "h";
  // A status of -1 is extended to 64 bits, hence ten varint bytes and, with the key, a body of 11
  // (0b). Plain empty strings leave no bytes, such as the node name in the results size row,
  // whereas the empty value in the cas row counts as present and stays as 1a 00.
  std::vector<Row> rows = {
      {"representation present but empty", empty_representation, "12 02 12 00"},
      {"create with metadata", create, "12 10 0a 03 0a 01 72 12 02 7b 7d 1a 05 04 10 01 20 05"},
      {"update status", UpdateDataRoomStatusRequest{"i", 3}, "32 05 0a 01 69 10 03"},
      {"negative status takes ten bytes", UpdateDataRoomStatusRequest{"", -1},
       "32 0b 10 ff ff ff ff ff ff ff ff ff 01"},
      {"publish: hash first", PublishDatasetRequest{"h", "r", "l", "k", "s"},
       "42 0f 0a 01 68 12 01 72 1a 01 6c 22 01 6b 2a 01 73"},
      {"unpublish", UnpublishDatasetRequest{"r", "embeddings"}, "52 0f 0a 01 72 12 0a 65 6d 62 65 64 64 69 6e 67 73"},
      {"get results", GetResultsRequest{"j", "n"}, "6a 06 0a 01 6a 12 01 6e"},
      {"results size without node", GetResultsSizeRequest{"j", ""}, "ba 01 03 0a 01 6a"},
      {"create commit", commit, "72 07 0a 03 12 01 6e 12 00"},
      {"merge commit", merge, "92 01 0e 0a 01 63 12 06 0a 01 6b 12 01 76 1a 01 68"},
      {"cas with empty value", CasAuxiliaryStateRequest{"r", 2, std::string()}, "a2 01 07 0a 01 72 10 02 1a 00"},
      {"pki endorsement", EndorsementRequest{PkiEndorsementRequest{"c"}}, "aa 06 05 12 03 0a 01 63"},
      {"dcr secret endorsement, empty", EndorsementRequest{DcrSecretEndorsementRequest{}}, "aa 06 02 1a 00"},
  };
  for (const auto& row : rows) EXPECT_EQ(body_hex(request_of(row.request)), row.hex) << row.what;
}

TEST(ExecuteComputeRequest, FieldsInOrder) {
  ExecuteComputeRequest e;
  e.data_room_id = unhex("ab");
  // List elements are written even when empty, here as 12 00, so their number survives.
  e.compute_node_ids = {""};
  e.spare_flag = true;
  e.scope_id = "s";
  // Given as b, a but written in key order. Inside an entry an empty value is left out, so a
  // shrinks to 2a 03 0a 01 61.
  e.parameters = {{"b", "2"}, {"a", ""}};
  // A default BytePair is left out like an empty string: q keeps just its key, and the entry with
  // an empty key as well becomes 32 00 and sorts first.
  e.spare_pairs = {{"p", BytePair{"1", ""}}, {"q", BytePair{}}, {"", BytePair{}}};
  EXPECT_EQ(body_hex(e),
            "0a 01 ab 12 00 18 01 22 01 73 "
            "2a 03 0a 01 61 2a 06 0a 01 62 12 01 32 "
            "32 00 32 08 0a 01 70 12 03 0a 01 31 32 03 0a 01 71");
  // Both requests share one field layout, so equal values must give equal bodies; a change to one
  // encoder has to be made in the other.
  ExecuteDevelopmentComputeRequest d;
  d.data_room_id = e.data_room_id;
  d.compute_node_ids = e.compute_node_ids;
  d.spare_flag = e.spare_flag;
  d.scope_id = e.scope_id;
  d.parameters = e.parameters;
  d.spare_pairs = e.spare_pairs;
  EXPECT_EQ(body_hex(d), body_hex(e));
}

// A fixed key order makes the bytes independent of the order in which parameters were inserted.
// Bytes compare as unsigned values, so the c3 that starts ü sorts after z (7a); compared as signed
// it would come first.
TEST(ExecuteComputeRequest, ParametersInKeyByteOrder) {
  struct Row {
    std::map<std::string, std::string> parameters;
    const char* hex;
  };
  std::vector<Row> rows = {
      {{{"", ""}}, "2a 00"},
      {{{"", "v"}}, "2a 03 12 01 76"},
      {{{"k", ""}}, "2a 03 0a 01 6b"},
      // Byte order: "Z" < "a" < "z" < "ü" (c3 bc).
      {{{"ü", ""}, {"z", ""}, {"a", ""}, {"Z", ""}},
       "2a 03 0a 01 5a 2a 03 0a 01 61 2a 03 0a 01 7a 2a 04 0a 02 c3 bc"},
  };
  for (const auto& row : rows) {
    ExecuteComputeRequest e;
    e.parameters = row.parameters;
    EXPECT_EQ(body_hex(e), row.hex);
  }

  // Inserted in the opposite order to the one expected, since g sorts before l.
  ExecuteComputeRequest media;
  media.parameters = {{"lal_audience.json", "{}"}, {"generate_audience.json", "{}"}};
  std::string body;
  encode(media, body);
  EXPECT_LT(body.find("generate_audience.json"), body.find("lal_audience.json"));
}

// Values equal to zero or false are left out. With just the last member set to 3, the body is 20
// 03 (field 4, varint) and the prefix 02; with nothing set, the prefix 00 stands alone.
TEST(DataRoomMetadata, LengthDelimited) {
  EXPECT_EQ(spaced_hex(encode_length_delimited(DataRoomMetadata{0, false, false, 3})), "02 20 03");
  EXPECT_EQ(spaced_hex(encode_length_delimited(DataRoomMetadata{0, true, true, 4})), "06 10 01 18 01 20 04");
  EXPECT_EQ(spaced_hex(encode_length_delimited(DataRoomMetadata{0, true, false, 5})), "04 10 01 20 05");
  EXPECT_EQ(spaced_hex(encode_length_delimited(DataRoomMetadata{})), "00");
}

// --- the identity -------------------------------------------------------------

TEST(UserAuth, Bodies) {
  UserAuth auth;
  auth.enclave_endorsements.emplace().pv_pki.emplace();
  EXPECT_EQ(body_hex(*auth.enclave_endorsements), "12 00");
  EXPECT_EQ(body_hex(auth), "12 02 12 00");
  // Set after the endorsements yet written before them, because the encoder goes by field number
  // and not by the order of assignment.
  auth.pki = Pki{"c", "s", "m"};
  auth.enclave_endorsements->personal_pki = EnclaveEndorsement{"p"};
  auth.enclave_endorsements->dcr_secret = EnclaveEndorsement{};
  EXPECT_EQ(body_hex(auth), "0a 09 0a 01 63 12 01 73 1a 01 6d 12 09 0a 03 0a 01 70 12 00 1a 00");
}

// Decoding then encoding gives the canonical form: number order, unknown
// fields dropped, repeats collapsed.
TEST(UserAuth, ReencodedCanonically) {
  struct Row {
    const char* what;
    const char* input;  // length-delimited
    const char* body;   // re-encoded
  };
  // Dropping content does not drop the message around it: with 0a 00 4a 00 inside pki, the empty
  // field 1 and the unknown field 9 vanish, but pki stays as 0a 00. Two pki occurrences merge
  // field by field, taking field 1 from the first and field 2 from the second, while a byte string
  // given twice keeps its last value.
  std::vector<Row> rows = {
      {"empty", "00", ""},
      {"unknown field 9 is dropped", "02 48 01", ""},
      {"unknown field inside pki", "06 0a 04 0a 00 4a 00", "0a 00"},
      {"two pki occurrences merge", "0a 0a 03 0a 01 61 0a 03 12 01 62", "0a 06 0a 01 61 12 01 62"},
      {"last byte string wins", "08 0a 06 0a 01 61 0a 01 62", "0a 03 0a 01 62"},
      {"number order", "06 12 02 12 00 0a 00", "0a 00 12 02 12 00"},
      {"endorsements merge", "0d 12 04 0a 02 0a 00 12 05 0a 03 0a 01 01", "12 05 0a 03 0a 01 01"},
      {"bytes after the declared length are ignored", "00 ff ff", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(reencode<UserAuth>(row.input), row.body) << row.what;

  // An unknown field alone still yields a usable identity, which goes into the request as a
  // present but empty one.
  auto auth = decode_length_delimited<UserAuth>(unhex("02 48 01"));
  ASSERT_TRUE(auth.has_value());
  EXPECT_EQ(body_hex(request_of(RetrieveDataRoomRequest{}, *auth)), "0a 00 1a 00");
}

TEST(UserAuth, DecodeErrors) {
  struct Row {
    const char* input;
    const char* text;
  };
  // The path goes only as deep as decoding got. 10 01 inside pki is field 2 with the wrong wire
  // type, so Pki.signature is named; a key of 00 there belongs to no field, so the path stops at
  // UserAuth.pki. 0a 05 at the very end announces five bytes that do not exist, and the text lists
  // all three enclosing levels.
  std::vector<Row> rows = {
      {"", "failed to decode Protobuf message: invalid varint"},
      {"05 0a 00", "failed to decode Protobuf message: buffer underflow"},
      {"04 0a 02 10 01",
       "failed to decode Protobuf message: Pki.signature: UserAuth.pki: invalid wire type: Varint (expected "
       "LengthDelimited)"},
      {"02 08 01", "failed to decode Protobuf message: UserAuth.pki: invalid wire type: Varint (expected "
                   "LengthDelimited)"},
      {"06 12 04 1a 02 0a 05",
       "failed to decode Protobuf message: EnclaveEndorsement.endorsement_certificate_der: "
       "EnclaveEndorsements.dcr_secret: UserAuth.enclave_endorsements: buffer underflow"},
      {"03 0a 01 00", "failed to decode Protobuf message: UserAuth.pki: invalid tag value: 0"},
  };
  for (const auto& row : rows) EXPECT_EQ(decode_error_text<UserAuth>(row.input), row.text) << row.input;
}

}  // namespace
}  // namespace proto_gcg_request_test
}  // namespace tamric::proto
