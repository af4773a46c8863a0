// The member sets that media requests share. A request's cases are struct
// variants (json::struct_variant) over these records, so every case of one
// set is read by the same steps and its messages name the case:
// "struct variant MediaInsightsRequest::ComputeInsights with 2 elements".
//
// A set that sends parameter files to its compute node says so with a
// member function `ParameterFiles parameter_files() const` (file name ->
// content); the request engine calls it for execute-compute kinds.
#pragma once

#include <map>
#include <string>

#include "json/json.h"

namespace tamric::media_common::request {

using ParameterFiles = std::map<std::string, std::string>;

// {"dataRoomIdHex"}
struct RoomIdSet {
  std::string data_room_id_hex;
  bool operator==(const RoomIdSet&) const = default;
};
constexpr auto json_schema(json::Tag<RoomIdSet>) {
  return json::record("RoomIdSet", json::member("dataRoomIdHex", &RoomIdSet::data_room_id_hex));
}

// {"dataRoomIdHex", "scopeIdHex"}
struct ComputeSet {
  std::string data_room_id_hex;
  std::string scope_id_hex;
  bool operator==(const ComputeSet&) const = default;
};
constexpr auto json_schema(json::Tag<ComputeSet>) {
  return json::record("ComputeSet", json::member("dataRoomIdHex", &ComputeSet::data_room_id_hex),
                      json::member("scopeIdHex", &ComputeSet::scope_id_hex));
}

// {"dataRoomIdHex", "datasetHashHex", "encryptionKeyHex", "scopeIdHex"}
struct DatasetSet {
  std::string data_room_id_hex;
  std::string dataset_hash_hex;
  std::string encryption_key_hex;
  std::string scope_id_hex;
  bool operator==(const DatasetSet&) const = default;
};
constexpr auto json_schema(json::Tag<DatasetSet>) {
  return json::record("DatasetSet", json::member("dataRoomIdHex", &DatasetSet::data_room_id_hex),
                      json::member("datasetHashHex", &DatasetSet::dataset_hash_hex),
                      json::member("encryptionKeyHex", &DatasetSet::encryption_key_hex),
                      json::member("scopeIdHex", &DatasetSet::scope_id_hex));
}

// {"dataRoom", "showOrganizationLogo", "requirePassword"}: the room stands
// as a nested object, read and written by the family's room codec
// (Dcr::codec()), so the room's readers stay instantiated once.
template <typename Dcr>
struct PublishRoomSet {
  Dcr data_room;
  bool show_organization_logo = false;
  bool require_password = false;
  bool operator==(const PublishRoomSet&) const = default;
};
template <typename Dcr>
constexpr auto json_schema(json::Tag<PublishRoomSet<Dcr>>) {
  return json::record("PublishRoomSet", json::member_with("dataRoom", &PublishRoomSet<Dcr>::data_room, Dcr::codec()),
                      json::member("showOrganizationLogo", &PublishRoomSet<Dcr>::show_organization_logo),
                      json::member("requirePassword", &PublishRoomSet<Dcr>::require_password));
}

// {"dataRoomIdHex", "scopeIdHex", "requestedAudience"}: the audience goes to
// the node as the parameter file "requested_audience.json", written by the
// audience's own schema.
template <typename Audience>
struct RequestedAudienceSet {
  std::string data_room_id_hex;
  std::string scope_id_hex;
  Audience requested_audience;
  bool operator==(const RequestedAudienceSet&) const = default;

  ParameterFiles parameter_files() const { return {{"requested_audience.json", json::to_string(requested_audience)}}; }
};
template <typename Audience>
constexpr auto json_schema(json::Tag<RequestedAudienceSet<Audience>>) {
  return json::record("RequestedAudienceSet",
                      json::member("dataRoomIdHex", &RequestedAudienceSet<Audience>::data_room_id_hex),
                      json::member("scopeIdHex", &RequestedAudienceSet<Audience>::scope_id_hex),
                      json::member("requestedAudience", &RequestedAudienceSet<Audience>::requested_audience));
}

// A required single-precision "reach" that, unlike a plain float member,
// takes numbers beyond the range as infinite (written back as null):
//   json::member_with("reach", &Audience::reach, media_common::request::reach_f32())
// Integers convert straight to single precision, other numbers via f64;
// anything but a number fails "invalid type: ..., expected f32".
bool read_reach_f32(json::Reader& r, float& out);
bool read_reach_f32_value(json::ValueIn& in, const json::Value& v, float& out);
void write_reach_f32(std::string& out, const float& reach);
constexpr json::CustomSchema<float> reach_f32() {
  return json::custom<float>(&read_reach_f32, &read_reach_f32_value, &write_reach_f32);
}

}  // namespace tamric::media_common::request
