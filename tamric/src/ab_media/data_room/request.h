// AB media user requests: read from JSON, compiled into one driver request
// each, and the driver's answers read back as JSON results, by the media
// request engine (media_common/request/) over this family's tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "ab_media/data_room/dcr.h"
#include "ab_media/requested_audience_payload.h"
#include "error.h"
#include "json/json.h"
#include "media_common/request/shapes.h"
#include "proto/gcg_request.h"

namespace tamric::ab_media {

// The data room kind of a published AB media room (DataRoomMetadata field 4).
inline constexpr std::int32_t kAbMediaDataRoomKind = 5;

namespace request_sets {
using media_common::request::ComputeSet;
using media_common::request::DatasetSet;
using media_common::request::ParameterFiles;
using media_common::request::RoomIdSet;
using PublishRoom = media_common::request::PublishRoomSet<AbMediaDcr>;

// {"dataRoomIdHex", "scopeIdHex", "generateAudience"}: the audience goes to
// the node as "generate_audience.json".
struct Audience {
  std::string data_room_id_hex;
  std::string scope_id_hex;
  RequestedAudiencePayload generate_audience;
  bool operator==(const Audience&) const = default;

  ParameterFiles parameter_files() const { return {{"generate_audience.json", generate_audience.to_json()}}; }
};
constexpr auto json_schema(json::Tag<Audience>) {
  return json::record("Audience", json::member("dataRoomIdHex", &Audience::data_room_id_hex),
                      json::member("scopeIdHex", &Audience::scope_id_hex),
                      json::member("generateAudience", &Audience::generate_audience));
}

// The audience set plus "lalAudience", sent as "lal_audience.json".
struct LookalikeAudience {
  std::string data_room_id_hex;
  std::string scope_id_hex;
  RequestedAudiencePayload generate_audience;
  RequestedAudiencePayload lal_audience;
  bool operator==(const LookalikeAudience&) const = default;

  ParameterFiles parameter_files() const {
    return {{"generate_audience.json", generate_audience.to_json()}, {"lal_audience.json", lal_audience.to_json()}};
  }
};
constexpr auto json_schema(json::Tag<LookalikeAudience>) {
  return json::record("LookalikeAudience", json::member("dataRoomIdHex", &LookalikeAudience::data_room_id_hex),
                      json::member("scopeIdHex", &LookalikeAudience::scope_id_hex),
                      json::member("generateAudience", &LookalikeAudience::generate_audience),
                      json::member("lalAudience", &LookalikeAudience::lal_audience));
}
}  // namespace request_sets

// Alternative I is the request of tag I (the order of the unknown-tag list).
struct AbMediaRequest {
  std::variant<request_sets::PublishRoom,        // publishDataRoom
               request_sets::RoomIdSet,          // retrieveDataRoom
               request_sets::DatasetSet,         // publishAudiencesDataset
               request_sets::RoomIdSet,          // unpublishAudiencesDataset
               request_sets::DatasetSet,         // publishMatchingDataset
               request_sets::RoomIdSet,          // unpublishMatchingDataset
               request_sets::DatasetSet,         // publishDemographicsDataset
               request_sets::RoomIdSet,          // unpublishDemographicsDataset
               request_sets::DatasetSet,         // publishSegmentsDataset
               request_sets::RoomIdSet,          // unpublishSegmentsDataset
               request_sets::DatasetSet,         // publishEmbeddingsDataset
               request_sets::RoomIdSet,          // unpublishEmbeddingsDataset
               request_sets::DatasetSet,         // publishAudiencesJson
               request_sets::RoomIdSet,          // unpublishAudiencesJson
               request_sets::RoomIdSet,          // retrievePublishedDatasets
               request_sets::ComputeSet,         // computeInsights
               request_sets::ComputeSet,         // getMatchingValidationReport
               request_sets::ComputeSet,         // getSegmentsValidationReport
               request_sets::ComputeSet,         // getDemographicsValidationReport
               request_sets::ComputeSet,         // getAudiencesValidationReport
               request_sets::Audience,           // getLookalikeAudienceStatistics
               request_sets::ComputeSet,         // computeOverlapStatistics
               request_sets::Audience,           // getAudienceUserListForPublisher
               request_sets::Audience,           // getAudienceUserListForAdvertiser
               request_sets::LookalikeAudience,  // getAudienceUserListForPublisherLal
               request_sets::LookalikeAudience,  // getAudienceUserListForAdvertiserLal
               request_sets::ComputeSet,         // getAudiencesForPublisher
               request_sets::ComputeSet,         // getAudiencesForAdvertiser
               request_sets::ComputeSet,         // ingestAudiencesReport
               request_sets::ComputeSet,         // retrieveModelQualityReport
               request_sets::Audience,           // runCreateAudienceUserList
               request_sets::LookalikeAudience,  // runCreateAudienceUserListLal
               request_sets::Audience,           // estimateAudienceSizeForAdvertiser
               request_sets::Audience,           // estimateAudienceSizeForPublisher
               request_sets::LookalikeAudience,  // estimateAudienceSizeForAdvertiserLal
               request_sets::LookalikeAudience,  // estimateAudienceSizeForPublisherLal
               request_sets::ComputeSet,         // getDataAttributes
               request_sets::ComputeSet>         // pythonEnvReport
      value;

  // The whole text: one request, then only whitespace.
  static json::Result<AbMediaRequest> from_json(std::string_view text);
};
constexpr auto json_schema(json::Tag<AbMediaRequest>) {
  return json::tagged_union(
      "AbMediaRequest", &AbMediaRequest::value, json::struct_variant("publishDataRoom"),
      json::struct_variant("retrieveDataRoom"), json::struct_variant("publishAudiencesDataset"),
      json::struct_variant("unpublishAudiencesDataset"), json::struct_variant("publishMatchingDataset"),
      json::struct_variant("unpublishMatchingDataset"), json::struct_variant("publishDemographicsDataset"),
      json::struct_variant("unpublishDemographicsDataset"), json::struct_variant("publishSegmentsDataset"),
      json::struct_variant("unpublishSegmentsDataset"), json::struct_variant("publishEmbeddingsDataset"),
      json::struct_variant("unpublishEmbeddingsDataset"), json::struct_variant("publishAudiencesJson"),
      json::struct_variant("unpublishAudiencesJson"), json::struct_variant("retrievePublishedDatasets"),
      json::struct_variant("computeInsights"), json::struct_variant("getMatchingValidationReport"),
      json::struct_variant("getSegmentsValidationReport"), json::struct_variant("getDemographicsValidationReport"),
      json::struct_variant("getAudiencesValidationReport"), json::struct_variant("getLookalikeAudienceStatistics"),
      json::struct_variant("computeOverlapStatistics"), json::struct_variant("getAudienceUserListForPublisher"),
      json::struct_variant("getAudienceUserListForAdvertiser"),
      json::struct_variant("getAudienceUserListForPublisherLal"),
      json::struct_variant("getAudienceUserListForAdvertiserLal"), json::struct_variant("getAudiencesForPublisher"),
      json::struct_variant("getAudiencesForAdvertiser"), json::struct_variant("ingestAudiencesReport"),
      json::struct_variant("retrieveModelQualityReport"), json::struct_variant("runCreateAudienceUserList"),
      json::struct_variant("runCreateAudienceUserListLal"), json::struct_variant("estimateAudienceSizeForAdvertiser"),
      json::struct_variant("estimateAudienceSizeForPublisher"),
      json::struct_variant("estimateAudienceSizeForAdvertiserLal"),
      json::struct_variant("estimateAudienceSizeForPublisherLal"), json::struct_variant("getDataAttributes"),
      json::struct_variant("pythonEnvReport"));
}

}  // namespace tamric::ab_media

namespace tamric::ab_media::data_room {

// The request text and a length-delimited UserAuth -> the length-delimited
// GcgRequest. The identity is decoded only after the request translated.
Result<std::string> compile_ab_media_request_serialized(const std::string& input,
                                                        std::string_view user_auth_serialized);
// The request case of the driver request; node ids are sent whatever the
// room's version holds.
Result<proto::GcgRequest::Request> compile_ab_media_request(const AbMediaRequest& request);
// The request text and the driver's length-delimited GcgResponse -> the
// result's JSON; a retrieved room is recompiled and must reproduce.
Result<std::string> decompile_ab_media_response_serialized(const std::string& input,
                                                           std::string_view gcg_response_serialized);

}  // namespace tamric::ab_media::data_room
