// Lookalike media rooms of any text, compiled as the module compiles them.
// A compilation either fails with a message, the same one twice, or gives a
// room that compiles to the same bytes again, decodes back equal, verifies
// when the driver hands it back with the text as its stored room, and holds
// the two attestation specifications, the rest of the graph ending with
// "authentication_method" (48, 48, 51 elements for formats v0 to v2, 51 for
// format v3 with compute v0, 53 for compute v1 to v3 plus the model quality
// report and the debug copies its features add) and then one user
// permission per listed address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "driver/target.h"
#include "error.h"
#include "feature/flags.h"
#include "lookalike_media/compiler/document.h"
#include "lookalike_media/compiler/operations.h"
#include "lookalike_media/compiler/request.h"
#include "proto/codec.h"
#include "proto/data_room.h"
#include "proto/gcg_response.h"

namespace lookalike_media_v0_compile_fuzz {

namespace {

using namespace tamric;
using namespace tamric::lookalike_media;
namespace lm = tamric::lookalike_media::compiler;

// The graph's elements by format.
constexpr std::size_t kGraphElements[] = {48, 48, 51};
constexpr std::size_t kComputeV0Elements = 51;
constexpr std::size_t kComputeV1Elements = 53;

// Compute v1 to v3: the model quality report adds its script and node, and
// debug mode a log and a timer report copy per debugged node (13, and the
// report).
std::size_t compute_v1_elements(const std::vector<std::string>& features) {
  const bool model_quality = feature::has_enable_model_performance_evaluation(features);
  std::size_t nodes = kComputeV1Elements + (model_quality ? 2 : 0);
  if (feature::has_enable_debug_mode(features)) nodes += 2 * (model_quality ? 14 : 13);
  return nodes;
}

template <typename Record>
void check_room(const proto::DataRoom& room, const Record& record, std::size_t nodes) {
  const std::size_t listed = record.advertiser_emails.size() + record.publisher_emails.size() +
                             record.observer_emails.size() + record.agency_emails.size();
  const auto& elements = room.initial_configuration->elements;
  if (elements.size() != nodes + listed) panic("a room has the wrong number of elements");
  for (std::size_t i = 0; i < 2; ++i) {
    if (!elements[i].element || !std::holds_alternative<proto::AttestationSpecification>(*elements[i].element)) {
      panic("the room does not open with the two attestation specifications");
    }
  }
  if (elements[nodes - 1].id != "authentication_method") panic("the authentication method is not last");
  for (std::size_t i = nodes; i < elements.size(); ++i) {
    if (!elements[i].element || !std::holds_alternative<proto::UserPermission>(*elements[i].element)) {
      panic("a trailing element is not a user permission");
    }
  }
  if (room.id != record.id || room.name != record.name || room.description != record.name) {
    panic("the room's id, name or description differ from the record");
  }
}

}  // namespace

TAMRIC_FUZZ_TARGET(lookalike_media_v0_compile_fuzz) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto room = LookalikeMediaDcr::from_json(text);
  if (!room.has_value()) return 0;
  auto compiled = lm::compile_dcr(*room);
  auto again = lm::compile_dcr(*room);
  if (compiled.has_value() != again.has_value()) panic("two compilations disagree");
  if (!compiled.has_value()) {
    if (compiled.error().message.empty()) panic("a failure without a message");
    if (compiled.error().message != again.error().message) panic("two compilations fail differently");
    return 0;
  }
  const std::string bytes = proto::encode_length_delimited(*compiled);
  if (bytes != proto::encode_length_delimited(*again)) panic("two compilations give different bytes");
  auto decoded = proto::decode_length_delimited<proto::DataRoom>(bytes);
  if (!decoded.has_value() || !(*decoded == *compiled)) panic("a compiled room does not decode back equal");
  proto::GcgResponse response;
  response.gcg_response = proto::GcgResponse::Response{
      std::in_place_index<proto::GcgResponse::RetrieveDataRoom>,
      proto::RetrieveDataRoomResponse{*compiled, {}, std::string(text)}};
  auto verified = lm::decompile_lookalike_media_response_serialized(
      R"({"retrieveDataRoom":{"dataRoomIdHex":"01"}})", proto::encode_length_delimited(response));
  if (!verified.has_value()) panic("a compiled room does not verify: " + verified.error().message);
  std::visit(
      [&](const auto& record) {
        if constexpr (std::is_base_of_v<v0::DataRoomMembers, std::decay_t<decltype(record)>>) {
          check_room(*compiled, record, kGraphElements[room->version_index()]);
        }
      },
      room->value);
  if (const auto* wrapper = std::get_if<LookalikeMediaDcrWrapper>(&room->value)) {
    std::visit(
        [&](const auto& compute) {
          if constexpr (std::is_same_v<std::decay_t<decltype(compute)>, LookalikeMediaDcrComputeV0>) {
            check_room(*compiled, compute, kComputeV0Elements);
          } else {
            check_room(*compiled, compute, compute_v1_elements(wrapper->features));
          }
        },
        wrapper->compute.known->value);
  }
  return 0;
}

}  // namespace lookalike_media_v0_compile_fuzz
