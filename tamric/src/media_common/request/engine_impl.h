// The two operations of the media request engine over a family's traits
// (engine.h). Only the family's own .cpp includes this, so the request's
// readers are instantiated once:
//
//   Result<std::string> compile_x_request_serialized(const std::string& input, std::string_view auth) {
//     return media_common::request::compile_request_serialized<XRequests>(input, auth);
//   }
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "json/json.h"
#include "media_common/request/engine.h"

namespace tamric::media_common::request {

namespace detail {

// Matches PublishRoomSet over any room type. The specialization does not match references or const
// types, so callers pass a decayed type.
template <typename T>
struct is_publish_room : std::false_type {};
template <typename Dcr>
struct is_publish_room<PublishRoomSet<Dcr>> : std::true_type {};

// Finds members by name at compile time, so a ComputeSet yields room and scope pointers and leaves
// the other two null. Renaming a set's field compiles without complaint but leaves its pointer
// null, and the request builder then panics when the action needs it. The pointers refer into
// `set`, which must outlive the result.
template <typename Set>
HexIds hex_ids(const Set& set) {
  HexIds ids;
  if constexpr (requires { set.data_room_id_hex; }) ids.data_room_id = &set.data_room_id_hex;
  if constexpr (requires { set.scope_id_hex; }) ids.scope_id = &set.scope_id_hex;
  if constexpr (requires { set.dataset_hash_hex; }) ids.dataset_hash = &set.dataset_hash_hex;
  if constexpr (requires { set.encryption_key_hex; }) ids.encryption_key = &set.encryption_key_hex;
  return ids;
}

// Files need both a set that offers them and an action that runs a compute node; in other cases
// the map is empty.
template <typename Set>
ParameterFiles parameter_files(const Set& set, Action action) {
  if constexpr (requires { set.parameter_files(); }) {
    if (action == Action::ExecuteCompute) return set.parameter_files();
  }
  return {};
}

// `index` is the position of the request's variant alternative, so the table must keep the
// variant's order: a swapped row would go unnoticed here and give the wrong action. The reference
// outlives the local span, so the rows themselves must stay alive after kinds() returns.
template <typename Family>
const RequestKind& kind_of(std::size_t index) {
  auto kinds = Family::kinds();
  if (index >= kinds.size()) panic("a media request kind without its table row");
  return kinds[index];
}

}  // namespace detail

template <typename Family>
json::Result<typename Family::Request> read_request(std::string_view input) {
  return json::from_str<typename Family::Request>(input);
}

// The request case of the driver request; nothing about the room the ids
// name is checked.
template <typename Family>
Result<proto::GcgRequest::Request> compile_request(const typename Family::Request& request) {
  const RequestKind& kind = detail::kind_of<Family>(request.value.index());
  // The return type is spelled out because one branch returns a plain Request and the other a
  // Result, which deduction would reject.
  return std::visit(
      [&](const auto& set) -> Result<proto::GcgRequest::Request> {
        using Set = std::decay_t<decltype(set)>;
        // The choice is made at compile time because the other sets have no data_room member and
        // would not compile in this branch.
        if constexpr (detail::is_publish_room<Set>::value) {
          if (kind.action != Action::CreateDataRoom) panic("a room publication without the create action");
          // A room that does not compile is never sent; the JSON sent is the
          // writer's form of the room read, not the caller's text.
          auto room = TRY(Family::compile_dcr(set.data_room));
          return create_data_room_request(std::move(room), Family::write_dcr(set.data_room),
                                          set.show_organization_logo, set.require_password, Family::kDataRoomKind);
        } else {
          return build_driver_request(kind, detail::hex_ids(set), detail::parameter_files(set, kind.action));
        }
      },
      request.value);
}

template <typename Family>
Result<std::string> compile_request_serialized(std::string_view input, std::string_view user_auth_serialized) {
  auto request = TRY(read_request<Family>(input));
  auto translated = TRY(compile_request<Family>(request));
  return stamp_and_encode(std::move(translated), user_auth_serialized);
}

// The original request is needed again because its kind determines the result tag, the answer case
// to expect and the compute node's name. Text already written to `out` is dropped when a later
// step fails, so no partial result is returned.
template <typename Family>
Result<std::string> decompile_response_serialized(std::string_view input, std::string_view gcg_response_serialized) {
  auto request = TRY(read_request<Family>(input));
  const std::size_t index = request.value.index();
  const RequestKind& kind = detail::kind_of<Family>(index);
  auto answer = TRY(expected_response(gcg_response_serialized, kind.action, Family::kResponseName));

  std::string out;
  out.reserve(128);
  open_result(out, json::schema<typename Family::Request>.tags[index]);
  switch (kind.action) {
    case Action::CreateDataRoom:
      TRY(write_created_room(out, std::get<proto::GcgResponse::CreateDataRoom>(answer)));
      break;
    case Action::RetrieveDataRoom: {
      // `retrieved` points into `answer`, which therefore has to stay alive and unmoved until the
      // room is verified.
      auto retrieved = TRY(retrieved_room(std::get<proto::GcgResponse::RetrieveDataRoom>(answer)));
      auto room = TRY(Family::read_dcr(retrieved.high_level));
      auto recompiled = TRY(Family::compile_dcr(room));
      // Verification comes before writing, so a room is returned only if compiling its stored JSON
      // gives the same room the driver holds.
      TRY(verify_recompiled(*retrieved.data_room, recompiled, Family::kVerifiedRoomName));
      json::append_string(out, "dataRoom");
      out += ':';
      // Appended raw because it is already JSON; append_string would turn the object into a quoted
      // string.
      out += Family::write_dcr(room);
      break;
    }
    // There is nothing to report beyond success, which expected_response has established by
    // matching the case, so the tag gets an empty object.
    case Action::PublishDataset:
    case Action::UnpublishDataset:
      break;
    case Action::RetrievePublishedDatasets:
      write_published_datasets(out, std::get<proto::GcgResponse::RetrievePublishedDatasets>(answer),
                               Family::kPublishedDatasets);
      break;
    case Action::ExecuteCompute:
      // The node name comes from the kind's table row; only the job id is taken from the answer.
      write_compute_result(out, kind.target, std::get<proto::GcgResponse::ExecuteCompute>(answer).job_id);
      break;
  }
  close_result(out);
  return out;
}

}  // namespace tamric::media_common::request
