// The media request engine: a user request of a media family becomes one
// driver request (GcgRequest) stamped with the caller's identity, and the
// driver's answer (GcgResponse) is read back as the JSON result of the same
// request kind. A family is data; everything else is here.
//
// A family is a traits struct (see engine_impl.h for the two operations):
//
//   struct Family {
//     using Request = ...;   // struct { std::variant<Sets...> value; } read by
//                            // json::tagged_union with json::struct_variant cases
//     using Dcr = ...;       // the family's room document
//     static constexpr std::int32_t kDataRoomKind = ...;        // DataRoomMetadata field 4
//     static constexpr std::string_view kResponseName = ...;    // "... cannot decompile as <name>"
//     static constexpr std::string_view kVerifiedRoomName = ...;// "The recompiled <name> representation ..."
//     static constexpr PublishedDatasets kPublishedDatasets = ...;  // leaf -> result member, in result order
//     static std::span<const RequestKind> kinds();  // one per alternative of Request, in order
//     static json::Result<Dcr> read_dcr(std::string_view bytes);
//     static std::string write_dcr(const Dcr& room);
//     static Result<proto::DataRoom> compile_dcr(const Dcr& room);
//   };
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "error.h"
#include "media_common/request/shapes.h"
#include "proto/gcg_request.h"
#include "proto/gcg_response.h"

namespace tamric::media_common::request {

// The driver request a kind becomes, and so the answer it expects.
enum class Action {
  CreateDataRoom,             // the room set: the compiled room, its JSON, the metadata
  RetrieveDataRoom,           // the room id
  PublishDataset,             // a dataset set; `target` is the leaf
  UnpublishDataset,           // the room id; `target` is the leaf
  RetrievePublishedDatasets,  // the room id
  ExecuteCompute,             // room id and scope; `target` is the node, files from the set
};

struct RequestKind {
  Action action;
  std::string target;  // leaf or compute node name; empty for the other actions
};

// A published dataset's leaf and the result member its hash fills.
struct PublishedDatasetMember {
  std::string_view leaf_id;
  std::string_view member;
};
using PublishedDatasets = std::array<PublishedDatasetMember, 5>;

// The texts that differ between families.
struct ResponseTexts {
  std::string_view response_name;
  std::string_view verified_room_name;
};

// --- the generic steps (engine.cpp) ------------------------------------------------------

// The hexadecimal members a set holds; null where it has none.
struct HexIds {
  const std::string* data_room_id = nullptr;
  const std::string* scope_id = nullptr;
  const std::string* dataset_hash = nullptr;
  const std::string* encryption_key = nullptr;
};

// Every action but CreateDataRoom: the members decoded in the action's order
// (publish: hash, room, key, scope; execute: room, scope; else the room),
// the first bad one failing with the codec's text. The parameter files are
// put in once the ids decoded.
Result<proto::GcgRequest::Request> build_driver_request(const RequestKind& kind, const HexIds& ids,
                                                        ParameterFiles files);

// CreateDataRoom: the compiled room, the room's JSON as written, and the
// metadata {0, logo, password, kind} encoded length-delimited.
proto::GcgRequest::Request create_data_room_request(proto::DataRoom room, std::string room_json,
                                                    bool show_organization_logo, bool require_password,
                                                    std::int32_t data_room_kind);

// The identity, decoded only now (a request that fails reports its own
// fault first) and encoded again inside the request.
Result<std::string> stamp_and_encode(proto::GcgRequest::Request request, std::string_view user_auth_serialized);

// Decodes the answer and checks it, in order: it decodes, it holds a case,
// it is no failure (its text unchanged), it is the case `action` expects.
Result<proto::GcgResponse::Response> expected_response(std::string_view gcg_response_serialized, Action action,
                                                       std::string_view response_name);

// The room and its stored JSON of a RetrieveDataRoomResponse ("data_room not
// set", then the missing high-level text).
struct RetrievedRoom {
  const proto::DataRoom* data_room;
  std::string_view high_level;
};
Result<RetrievedRoom> retrieved_room(const proto::RetrieveDataRoomResponse& response);

// Equal rooms pass; otherwise the verification text with both rooms'
// multi-line text forms.
Status verify_recompiled(const proto::DataRoom& stored, const proto::DataRoom& recompiled,
                         std::string_view verified_room_name);

// The result writers: {"<tag>":{...}} compact, members never left out.
void open_result(std::string& out, std::string_view tag);
void close_result(std::string& out);
Status write_created_room(std::string& out, const proto::CreateDataRoomResponse& response);
void write_published_datasets(std::string& out, const proto::RetrievePublishedDatasetsResponse& response,
                              const PublishedDatasets& members);
void write_compute_result(std::string& out, std::string_view node, std::string_view job_id);

}  // namespace tamric::media_common::request
