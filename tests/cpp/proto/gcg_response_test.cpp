// Driver responses as the media response readers decode them, and the text
// of a validation error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proto/gcg_response.h"
#include "proto_test_util.h"

namespace tamric::proto {
namespace proto_gcg_response_test {
namespace {

// Feeds hand-written hex to the length-delimited GcgResponse decoder and checks which oneof case
// comes out, what it holds and the exact text of errors. Inputs passed to decoded start with the
// message's own length, so "03" opens a three-byte body. When decoding fails, decoded records a
// test failure and hands back an empty response, so the caller must still check gcg_response
// before dereferencing it. The error table goes through decode_error_text instead, and the final
// test works on DataRoomValidationError directly, mostly without bytes.
GcgResponse decoded(std::string_view spaced) {
  auto r = decode_length_delimited<GcgResponse>(unhex(spaced));
  if (!r.has_value()) ADD_FAILURE() << spaced << ": " << r.error().text();
  return r.has_value() ? *r : GcgResponse{};
}

TEST(GcgResponse, NotSetFailureAndExecuteCompute) {
  // A length of zero is a complete message without fields: decoding succeeds and no case is set.
  EXPECT_FALSE(decoded("00").gcg_response.has_value());

  // 0a is field 1, length-delimited; one byte follows, 78, which is "x".
  auto failure = decoded("03 0a 01 78");
  ASSERT_TRUE(failure.gcg_response.has_value());
  ASSERT_EQ(failure.gcg_response->index(), GcgResponse::Failure);
  EXPECT_EQ(std::get<GcgResponse::Failure>(*failure.gcg_response), "x");

  // An empty string still selects its case, since the key was on the wire. The index is checked
  // apart from the value for that reason.
  auto empty_failure = decoded("02 0a 00");
  ASSERT_EQ(empty_failure.gcg_response->index(), GcgResponse::Failure);
  EXPECT_EQ(std::get<GcgResponse::Failure>(*empty_failure.gcg_response), "");

  // 5a is 11 * 8 + 2, so field 11. Its three-byte body holds field 1 with the single byte 07,
  // which must arrive unchanged as the job id.
  auto job = decoded("05 5a 03 0a 01 07");
  ASSERT_EQ(job.gcg_response->index(), GcgResponse::ExecuteCompute);
  EXPECT_EQ(std::get<GcgResponse::ExecuteCompute>(*job.gcg_response).job_id, unhex("07"));

  // A later case replaces the earlier one.
  auto replaced = decoded("05 0a 01 78 5a 00");
  ASSERT_EQ(replaced.gcg_response->index(), GcgResponse::ExecuteCompute);
  // The second case came with an empty body, so its job id must be empty and hold nothing of the
  // earlier "x".
  EXPECT_EQ(std::get<GcgResponse::ExecuteCompute>(*replaced.gcg_response).job_id, "");
}

TEST(GcgResponse, CreateDataRoomCases) {
  // Two oneofs are nested here: 12 selects the outer case, and 0a inside it selects the inner one.
  // The byte ab alone is not valid UTF-8, so the id has to be read as bytes rather than text.
  auto id = decoded("05 12 03 0a 01 ab");
  ASSERT_EQ(id.gcg_response->index(), GcgResponse::CreateDataRoom);
  const auto& created = std::get<GcgResponse::CreateDataRoom>(*id.gcg_response).create_data_room_response;
  ASSERT_TRUE(created.has_value());
  ASSERT_EQ(created->index(), 0u);
  EXPECT_EQ(std::get<0>(*created), unhex("ab"));

  // The inner key is now 12 instead of 0a, which picks the error alternative, index 1. Its own
  // body, 0a 01 6d, sets the message to "m".
  auto refused = decoded("07 12 05 12 03 0a 01 6d");
  const auto& error = std::get<GcgResponse::CreateDataRoom>(*refused.gcg_response).create_data_room_response;
  ASSERT_TRUE(error.has_value());
  ASSERT_EQ(error->index(), 1u);
  // Comparing the whole struct also proves that the optional members stayed absent, which a check
  // of the message alone would miss.
  DataRoomValidationError expected;
  expected.message = "m";
  EXPECT_EQ(std::get<1>(*error), expected);
  EXPECT_EQ(std::get<1>(*error).describe(), "m");

  // The outer case is set while the oneof inside it is not; a caller has to test both levels.
  auto neither = decoded("02 12 00");
  ASSERT_EQ(neither.gcg_response->index(), GcgResponse::CreateDataRoom);
  EXPECT_FALSE(std::get<GcgResponse::CreateDataRoom>(*neither.gcg_response).create_data_room_response.has_value());
}

TEST(GcgResponse, EmptyAnswersAreToldApartByNumber) {
  // Pairs an input with the variant position it must produce. The position is an index into the
  // variant, not the protobuf field number.
  struct Row {
    const char* input;
    std::size_t index;
  };
  // With empty bodies the key is the sole evidence of the case: 32 is field 6, 42 is 8, 52 is 10,
  // 72 is 14, and the two-byte key 92 01 is 18 + 128 = 146 = 18 * 8 + 2, field 18. The row with 08
  // 01 shows that content in the body does not change the case.
  std::vector<Row> rows = {
      {"02 32 00", GcgResponse::UpdateDataRoomStatus}, {"02 42 00", GcgResponse::PublishDataset},
      {"04 42 02 08 01", GcgResponse::PublishDataset}, {"02 52 00", GcgResponse::UnpublishDataset},
      {"02 72 00", GcgResponse::Empty14},              {"03 92 01 00", GcgResponse::Empty18},
  };
  for (const auto& row : rows) {
    auto r = decoded(row.input);
    // The assertion must come before the index check, because dereferencing an empty optional is
    // undefined.
    ASSERT_TRUE(r.gcg_response.has_value()) << row.input;
    EXPECT_EQ(r.gcg_response->index(), row.index) << row.input;
  }
}

TEST(GcgResponse, MergingAndSkipping) {
  // Two retrieved-room occurrences merge: both commits, in order.
  auto merged = decoded("0e 1a 05 12 03 0a 01 61 1a 05 12 03 0a 01 62");
  const auto& room = std::get<GcgResponse::RetrieveDataRoom>(*merged.gcg_response);
  ASSERT_EQ(room.commits.size(), 2u);
  EXPECT_EQ(room.commits[0].id, "a");
  EXPECT_EQ(room.commits[1].id, "b");
  // Neither occurrence carried a data room, so merging must not create one.
  EXPECT_FALSE(room.data_room.has_value());

  // Field 1 of the auxiliary state answer is skipped.
  auto aux = decoded("08 aa 01 05 0a 01 78 12 00");
  // aa 01 is 42 + 128 = 170 = 21 * 8 + 2, field 21. After the skipped 0a 01 78, the entry 12 00
  // has no content but still adds one default element to the list.
  EXPECT_EQ(std::get<GcgResponse::ReadAuxiliaryState>(*aux.gcg_response).values,
            std::vector<AuxiliaryStateValue>{AuxiliaryStateValue{}});

  // Fields 24 and 100 at the top level are skipped; the case stays.
  auto skipped = decoded("08 5a 00 c0 01 05 a2 06 00");
  // c0 01 is 192 = 24 * 8, a varint field, and a2 06 is 802 = 100 * 8 + 2, a length-delimited one.
  // Skipping has to consume the value as well as the key, or the next key would be read from the
  // wrong place.
  ASSERT_EQ(skipped.gcg_response->index(), GcgResponse::ExecuteCompute);
  auto only_unknown = decoded("03 c0 01 05");
  EXPECT_FALSE(only_unknown.gcg_response.has_value());

  // Optional bytes present but empty.
  auto representation = decoded("04 1a 02 1a 00");
  const auto& retrieved = std::get<GcgResponse::RetrieveDataRoom>(*representation.gcg_response);
  // Presence and content are checked separately, because an absent value and an empty one mean
  // different things here.
  ASSERT_TRUE(retrieved.high_level_representation.has_value());
  EXPECT_EQ(*retrieved.high_level_representation, "");
}

TEST(GcgResponse, EndorsementAnswers) {
  // aa 06 is 42 + 6 * 128 = 810 = 101 * 8 + 2, field 101. Inside it, field 2 maps to variant index
  // 0 and, in the next input, field 3 to index 1, so the index cannot be derived by subtracting
  // one from the field number.
  auto pki = decoded("07 aa 06 04 12 02 0a 00");
  ASSERT_EQ(pki.gcg_response->index(), GcgResponse::Endorsement);
  const auto& endorsement = std::get<GcgResponse::Endorsement>(*pki.gcg_response).endorsement_response;
  ASSERT_TRUE(endorsement.has_value());
  ASSERT_EQ(endorsement->index(), 0u);
  const auto& pki_response = std::get<0>(*endorsement);
  ASSERT_TRUE(pki_response.pki_endorsement.has_value());
  EXPECT_EQ(pki_response.pki_endorsement->endorsement_certificate_der, "");

  // The body 0a 00 12 02 69 64 holds an empty but present endorsement followed by the id "id".
  auto dcr = decoded("0b aa 06 08 1a 06 0a 00 12 02 69 64");
  const auto& dcr_case = std::get<GcgResponse::Endorsement>(*dcr.gcg_response).endorsement_response;
  ASSERT_EQ(dcr_case->index(), 1u);
  EXPECT_EQ(std::get<1>(*dcr_case).dcr_secret_id, "id");
  ASSERT_TRUE(std::get<1>(*dcr_case).dcr_secret_endorsement.has_value());
}

TEST(GcgResponse, DecodeErrors) {
  struct Row {
    const char* input;
    const char* text;
  };
  // Paths read from the innermost field outwards. A failure in the outer length, as in the first
  // two rows, has no path at all. In the row ending 1a 01 08 the body stops right after a key, yet
  // the wire type is reported rather than an underflow, so the type is checked before the value is
  // read.
  std::vector<Row> rows = {
      {"", "failed to decode Protobuf message: invalid varint"},
      {"04 0a 01", "failed to decode Protobuf message: buffer underflow"},
      {"03 0a 01 ff",
       "failed to decode Protobuf message: GcgResponse.gcg_response: invalid string value: data is not UTF-8 "
       "encoded"},
      {"07 4a 05 0a 03 0a 01 ff",
       "failed to decode Protobuf message: PublishedDataset.leaf_id: "
       "RetrievePublishedDatasetsResponse.published_datasets: GcgResponse.gcg_response: invalid string value: "
       "data is not UTF-8 encoded"},
      {"04 12 02 10 00",
       "failed to decode Protobuf message: CreateDataRoomResponse.create_data_room_response: GcgResponse.gcg_response: "
       "invalid wire type: Varint (expected LengthDelimited)"},
      {"07 12 05 12 03 1a 01 ff",
       "failed to decode Protobuf message: DataRoomValidationError.compute_node_id: "
       "CreateDataRoomResponse.create_data_room_response: GcgResponse.gcg_response: invalid string value: data is "
       "not UTF-8 encoded"},
      {"06 aa 06 03 1a 01 08",
       "failed to decode Protobuf message: DcrSecretEndorsementResponse.dcr_secret_endorsement: "
       "EndorsementResponse.endorsement_response: GcgResponse.gcg_response: invalid wire type: Varint (expected "
       "LengthDelimited)"},
      {"07 aa 01 04 12 02 0a 05",
       "failed to decode Protobuf message: AuxiliaryStateValue.user: ReadAuxiliaryStateResponse.values: "
       "GcgResponse.gcg_response: buffer underflow"},
      {"02 08 01", "failed to decode Protobuf message: GcgResponse.gcg_response: invalid wire type: Varint "
                   "(expected LengthDelimited)"},
  };
  for (const auto& row : rows) EXPECT_EQ(decode_error_text<GcgResponse>(row.input), row.text) << row.input;
}

TEST(DataRoomValidationError, Describe) {
  struct Row {
    const char* what;
    DataRoomValidationError error;
    const char* text;
  };
  // Builds an error whose message is "m" and lets the callback set the optional members, so rows
  // differ only in those.
  auto with = [](auto set) {
    DataRoomValidationError e;
    e.message = "m";
    set(e);
    return e;
  };
  // Presence decides what is printed, not the value: index 0 and empty texts still appear, the
  // latter as a label with nothing after it. The largest index, 2^64 - 1, must print unsigned.
  std::vector<Row> rows = {
      {"nothing", DataRoomValidationError{}, ""},
      {"message only", with([](auto&) {}), "m"},
      {"worked example", with([](auto& e) {
         e.permission_index = 3;
         e.compute_node_id = "c";
       }),
       "m, compute_node_id: c, permission_index: 3"},
      {"index 0", with([](auto& e) { e.permission_index = 0; }), "m, permission_index: 0"},
      {"largest index", with([](auto& e) { e.permission_index = 18446744073709551615ULL; }),
       "m, permission_index: 18446744073709551615"},
      {"empty texts", with([](auto& e) {
         e.user_permission_id = "";
         e.authentication_method_id = "";
       }),
       "m, user_permission_id: , authentication_method_id: "},
      {"all, in describe order", with([](auto& e) {
         // Members are set in exactly the reverse of the printed order, so the text cannot depend
         // on the order of assignment.
         e.authentication_method_id = "am";
         e.attestation_specification_id = "as";
         e.permission_index = 1;
         e.user_permission_id = "up";
         e.compute_node_id = "cn";
       }),
       "m, compute_node_id: cn, user_permission_id: up, permission_index: 1, attestation_specification_id: as, "
       "authentication_method_id: am"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.error.describe(), row.text) << row.what;

  // Decoded from a body carrying the index 0: present, and shown.
  auto decoded_error = decode<DataRoomValidationError>(unhex("0a 01 6d 10 00"));
  // decode takes the bare body, without the leading length that decoded expects. 10 00 is field 2
  // as a varint, value 0.
  ASSERT_TRUE(decoded_error.has_value());
  ASSERT_TRUE(decoded_error->permission_index.has_value());
  EXPECT_EQ(decoded_error->describe(), "m, permission_index: 0");
}

}  // namespace
}  // namespace proto_gcg_response_test
}  // namespace tamric::proto
