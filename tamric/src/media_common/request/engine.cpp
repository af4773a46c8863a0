/*
 * Turns a media request's ids or compiled room into the driver's GcgRequest, and turns the parts
 * of a GcgResponse into JSON text. On the way out, one of the two request builders produces the
 * request case and stamp_and_encode wraps it with the caller's identity. On the way back,
 * expected_response must accept the answer before the result writers append to the caller's string
 * between open_result and close_result. Bad input comes back as a failed Result, while a family
 * table that contradicts its member sets panics. The functions share no state.
 */
#include "media_common/request/engine.h"

#include <optional>
#include <utility>

#include "codec/hex.h"
#include "json/json.h"
#include "proto/identity.h"
#include "proto/text_form.h"

namespace tamric::media_common::request {
namespace {

// A null pointer means the set's type has no such member, not that the caller left it out, so it
// panics instead of returning an error. An empty string is still a present member and goes on to
// the decoder.
const std::string& required(const std::string* member) {
  // The family's table gave an action to a set that lacks its members.
  if (member == nullptr) panic("a media request kind's action does not fit its member set");
  return *member;
}

Result<std::string> decode(const std::string* member) { return codec::hex_decode(required(member)); }

// The GcgResponse case that answers each action.
std::size_t expected_case(Action action) {
  // Without a default label a compiler can warn when an Action is added but not mapped here; the
  // panic below catches values outside the enumerators.
  switch (action) {
    case Action::CreateDataRoom: return proto::GcgResponse::CreateDataRoom;
    case Action::RetrieveDataRoom: return proto::GcgResponse::RetrieveDataRoom;
    case Action::PublishDataset: return proto::GcgResponse::PublishDataset;
    case Action::UnpublishDataset: return proto::GcgResponse::UnpublishDataset;
    case Action::RetrievePublishedDatasets: return proto::GcgResponse::RetrievePublishedDatasets;
    case Action::ExecuteCompute: return proto::GcgResponse::ExecuteCompute;
  }
  panic("unknown media request action");
}

// The caller tracks position: `first` suppresses the comma, so exactly the opening member of an
// object passes true. Name and text both go through append_string, which makes them JSON strings.
void write_member(std::string& out, std::string_view name, std::string_view text, bool first) {
  if (!first) out += ',';
  json::append_string(out, name);
  out += ':';
  json::append_string(out, text);
}

}  // namespace

Result<proto::GcgRequest::Request> build_driver_request(const RequestKind& kind, const HexIds& ids,
                                                        ParameterFiles files) {
  switch (kind.action) {
    case Action::RetrieveDataRoom:
      return proto::GcgRequest::Request{proto::RetrieveDataRoomRequest{TRY(decode(ids.data_room_id))}};
    case Action::RetrievePublishedDatasets:
      return proto::GcgRequest::Request{proto::RetrievePublishedDatasetsRequest{TRY(decode(ids.data_room_id))}};
    case Action::UnpublishDataset:
      return proto::GcgRequest::Request{proto::UnpublishDatasetRequest{TRY(decode(ids.data_room_id)), kind.target}};
    case Action::PublishDataset: {
      proto::PublishDatasetRequest publish;
      // TRY returns at the first failure, so statement order decides which error is reported: if
      // the hash and the room id are both malformed, the caller sees the hash's error.
      publish.dataset_hash = TRY(decode(ids.dataset_hash));
      publish.data_room_id = TRY(decode(ids.data_room_id));
      publish.leaf_id = kind.target;
      publish.encryption_key = TRY(decode(ids.encryption_key));
      publish.scope_id = TRY(decode(ids.scope_id));
      return proto::GcgRequest::Request{std::move(publish)};
    }
    case Action::ExecuteCompute: {
      proto::ExecuteComputeRequest execute;
      execute.data_room_id = TRY(decode(ids.data_room_id));
      execute.scope_id = TRY(decode(ids.scope_id));
      // The request takes a list of nodes, but a kind names one target, so the list has one entry
      // here.
      execute.compute_node_ids.push_back(kind.target);
      execute.parameters = std::move(files);
      return proto::GcgRequest::Request{std::move(execute)};
    }
    case Action::CreateDataRoom:
      // A room publication has no ids to decode. It is built by create_data_room_request, so
      // arriving here means the dispatch went wrong.
      break;
  }
  panic("a room publication reached the id-based request builder");
}

proto::GcgRequest::Request create_data_room_request(proto::DataRoom room, std::string room_json,
                                                    bool show_organization_logo, bool require_password,
                                                    std::int32_t data_room_kind) {
  proto::DataRoomMetadata metadata;
  metadata.show_organization_logo = show_organization_logo;
  metadata.require_password = require_password;
  metadata.data_room_kind = data_room_kind;
  proto::CreateDataRoomRequest create;
  create.data_room = std::move(room);
  create.high_level_representation = std::move(room_json);
  // The metadata travels as bytes inside the request, so it is encoded here with its own length
  // prefix, before the outer message is encoded.
  create.data_room_metadata = proto::encode_length_delimited(metadata);
  return proto::GcgRequest::Request{std::move(create)};
}

Result<std::string> stamp_and_encode(proto::GcgRequest::Request request, std::string_view user_auth_serialized) {
  proto::GcgRequest gcg;
  gcg.user_auth = TRY(proto::decode_length_delimited<proto::UserAuth>(user_auth_serialized));
  gcg.gcg_request = std::move(request);
  return proto::encode_length_delimited(gcg);
}

Result<proto::GcgResponse::Response> expected_response(std::string_view gcg_response_serialized, Action action,
                                                       std::string_view response_name) {
  auto response = TRY(proto::decode_length_delimited<proto::GcgResponse>(gcg_response_serialized));
  if (!response.gcg_response.has_value()) return fail("gcg_response not set");
  auto& answer = *response.gcg_response;
  // Failure is tested before the case comparison; otherwise a driver failure would be reported as
  // an unexpected response and its own text lost.
  if (answer.index() == proto::GcgResponse::Failure) return fail(std::get<proto::GcgResponse::Failure>(answer));
  // Compares variant positions. Passing this check is what lets callers use std::get with the
  // matching case without testing again.
  if (answer.index() != expected_case(action)) {
    return fail("Unexpected GcgResponse, cannot decompile as " + std::string(response_name));
  }
  // `answer` is a reference into the local response, so without std::move the return would copy
  // the whole case.
  return std::move(answer);
}

// The result points into `response` and owns nothing, so the response must outlive it.
Result<RetrievedRoom> retrieved_room(const proto::RetrieveDataRoomResponse& response) {
  if (!response.data_room.has_value()) return fail("data_room not set");
  if (!response.high_level_representation.has_value()) {
    return fail("High-level representation not set in DCR, cannot interpret as Media DCR");
  }
  return RetrievedRoom{&*response.data_room, *response.high_level_representation};
}

Status verify_recompiled(const proto::DataRoom& stored, const proto::DataRoom& recompiled,
                         std::string_view verified_room_name) {
  // The request's "dataRoomIdHex" is not compared with the retrieved room:
  // it is the driver's id of the published room, while the room carries only
  // its own "id" text, and nothing in the answer relates the two. The
  // recompile-and-compare below is the check.
  if (stored == recompiled) return Unit{};
  std::string text = "The recompiled " + std::string(verified_room_name) +
                     " representation did not reproduce, verification failed\nGot:\n";
  proto::debug_text(stored, proto::Layout::MultiLine, text);
  text += "\nRecompiled:\n";
  proto::debug_text(recompiled, proto::Layout::MultiLine, text);
  return fail(std::move(text));
}

// Leaves two braces open, which close_result ends: the tag "T" with no members between the calls
// gives {"T":{}}.
void open_result(std::string& out, std::string_view tag) {
  out += '{';
  json::append_string(out, tag);
  out += ":{";
}

void close_result(std::string& out) { out += "}}"; }

Status write_created_room(std::string& out, const proto::CreateDataRoomResponse& response) {
  if (!response.create_data_room_response.has_value()) return fail("create_data_room_response not set");
  const auto& created = *response.create_data_room_response;
  // A validation error arrives inside a create answer, not as the Failure case, so
  // expected_response lets it through and it has to be turned into a failure here.
  if (const auto* error = std::get_if<proto::DataRoomValidationError>(&created)) return fail(error->describe());
  write_member(out, "dataRoomId", codec::hex_encode(std::get<std::string>(created)), true);
  return Unit{};
}

void write_published_datasets(std::string& out, const proto::RetrievePublishedDatasetsResponse& response,
                              const PublishedDatasets& members) {
  // Later entries of a leaf replace earlier ones; other leaves are skipped.
  std::array<const std::string*, std::tuple_size_v<PublishedDatasets>> hashes{};
  for (const auto& dataset : response.published_datasets) {
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (dataset.leaf_id == members[i].leaf_id) hashes[i] = &dataset.dataset_hash;
    }
  }
  // Output follows the order of `members`, not of the response. If the response lists only the
  // second member's leaf, the result is null, that hash in hex, then three more nulls.
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) out += ',';
    json::append_string(out, members[i].member);
    out += ':';
    if (hashes[i] == nullptr) {
      out += "null";
    } else {
      json::append_string(out, codec::hex_encode(*hashes[i]));
    }
  }
}

void write_compute_result(std::string& out, std::string_view node, std::string_view job_id) {
  write_member(out, "computeNodeName", node, true);
  write_member(out, "jobIdHex", codec::hex_encode(job_id), false);
}

bool read_reach_f32(json::Reader& r, float& out) {
  const int c = r.peek();
  // A JSON number starts with a minus sign or a digit. Checking that first makes a string or null
  // fail as a wrong type instead of as a malformed number.
  if (c != '-' && (c < '0' || c > '9')) return r.invalid_type("f32");
  json::Number n;
  if (!r.parse_number(n)) return false;
  out = n.as_f32();
  return true;
}

// The counterpart of read_reach_f32 for a value that is already parsed. Both use as_f32, so a
// number converts alike on either path; keep them in step.
bool read_reach_f32_value(json::ValueIn& in, const json::Value& v, float& out) {
  if (!v.is_number()) return in.fail("invalid type: " + v.describe() + ", expected f32");
  out = v.as_number().as_f32();
  return true;
}

void write_reach_f32(std::string& out, const float& reach) { json::append_f32(out, reach); }

}  // namespace tamric::media_common::request
