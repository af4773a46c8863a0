// Lookalike media user requests: read from JSON, compiled into one driver
// request each, and the driver's answers read back as JSON results, by the
// media request engine (media_common/request/) over this family's tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "error.h"
#include "json/json.h"
#include "lookalike_media/compiler/document.h"
#include "media_common/request/shapes.h"
#include "proto/gcg_request.h"

namespace tamric::lookalike_media {

// The data room kind of a published lookalike room (DataRoomMetadata
// field 4; media insights rooms are 4, AB media rooms 5).
inline constexpr std::int32_t kLookalikeMediaDataRoomKind = 3;

// The lookalike audience asked for, sent to its node as
// "requested_audience.json". Not the media insights record of the same
// name: camelCase members, both required. No value is checked; a reach
// beyond single precision is infinite and written as null.
struct RequestedAudiencePayload {
  std::string audience_type;
  float reach = 0;
  bool operator==(const RequestedAudiencePayload&) const = default;

  std::string to_json() const;
};
constexpr auto json_schema(json::Tag<RequestedAudiencePayload>) {
  return json::record("RequestedAudiencePayload",
                      json::member("audienceType", &RequestedAudiencePayload::audience_type),
                      json::member_with("reach", &RequestedAudiencePayload::reach, media_common::request::reach_f32()));
}

namespace request_sets {
using media_common::request::ComputeSet;
using media_common::request::DatasetSet;
using media_common::request::RoomIdSet;
using PublishRoom = media_common::request::PublishRoomSet<LookalikeMediaDcr>;
using LookalikeAudience = media_common::request::RequestedAudienceSet<RequestedAudiencePayload>;
}  // namespace request_sets

// Alternative I is the request of tag I (the order of the unknown-tag list).
struct LookalikeMediaRequest {
  std::variant<request_sets::PublishRoom,        // publishDataRoom
               request_sets::RoomIdSet,          // retrieveDataRoom
               request_sets::DatasetSet,         // publishAdvertiserDataset
               request_sets::DatasetSet,         // publishPublisherUsersDataset
               request_sets::RoomIdSet,          // unpublishPublisherUsersDataset
               request_sets::RoomIdSet,          // unpublishAdvertiserDataset
               request_sets::RoomIdSet,          // unpublishDemographicsDataset
               request_sets::RoomIdSet,          // unpublishEmbeddingsDataset
               request_sets::RoomIdSet,          // unpublishSegmentsDataset
               request_sets::RoomIdSet,          // retrievePublishedDatasets
               request_sets::ComputeSet,         // calculateOverlapBasic
               request_sets::ComputeSet,         // calculateOverlapInsights
               request_sets::DatasetSet,         // publishDemographicsDataset
               request_sets::DatasetSet,         // publishSegmentsDataset
               request_sets::DatasetSet,         // publishEmbeddingsDataset
               request_sets::DatasetSet,         // publishActivatedAudiencesConfig
               request_sets::RoomIdSet,          // unpublishActivatedAudiencesConfig
               request_sets::ComputeSet,         // calculateModelledAudienceInsights
               request_sets::ComputeSet,         // calculateModelledAudienceInsightsView
               request_sets::ComputeSet,         // computeAudienceSizes
               request_sets::LookalikeAudience,  // getLookalikeAudience
               request_sets::ComputeSet,         // viewPublishedActivatedAudiences
               request_sets::ComputeSet,         // viewActivatedAudiences
               request_sets::ComputeSet,         // ingestAudiencesReport
               request_sets::ComputeSet>         // retrieveModelQualityReport
      value;

  // The whole text: one request, then only whitespace.
  static json::Result<LookalikeMediaRequest> from_json(std::string_view text);
};
constexpr auto json_schema(json::Tag<LookalikeMediaRequest>) {
  return json::tagged_union(
      "LookalikeMediaRequest", &LookalikeMediaRequest::value, json::struct_variant("publishDataRoom"),
      json::struct_variant("retrieveDataRoom"), json::struct_variant("publishAdvertiserDataset"),
      json::struct_variant("publishPublisherUsersDataset"), json::struct_variant("unpublishPublisherUsersDataset"),
      json::struct_variant("unpublishAdvertiserDataset"), json::struct_variant("unpublishDemographicsDataset"),
      json::struct_variant("unpublishEmbeddingsDataset"), json::struct_variant("unpublishSegmentsDataset"),
      json::struct_variant("retrievePublishedDatasets"), json::struct_variant("calculateOverlapBasic"),
      json::struct_variant("calculateOverlapInsights"), json::struct_variant("publishDemographicsDataset"),
      json::struct_variant("publishSegmentsDataset"), json::struct_variant("publishEmbeddingsDataset"),
      json::struct_variant("publishActivatedAudiencesConfig"),
      json::struct_variant("unpublishActivatedAudiencesConfig"),
      json::struct_variant("calculateModelledAudienceInsights"),
      json::struct_variant("calculateModelledAudienceInsightsView"), json::struct_variant("computeAudienceSizes"),
      json::struct_variant("getLookalikeAudience"), json::struct_variant("viewPublishedActivatedAudiences"),
      json::struct_variant("viewActivatedAudiences"), json::struct_variant("ingestAudiencesReport"),
      json::struct_variant("retrieveModelQualityReport"));
}

}  // namespace tamric::lookalike_media

namespace tamric::lookalike_media::compiler {

// The request text and a length-delimited UserAuth -> the length-delimited
// GcgRequest. The identity is decoded only after the request translated.
Result<std::string> compile_lookalike_media_request_serialized(const std::string& input,
                                                               std::string_view user_auth_serialized);
// The request case of the driver request; node names are sent whatever the
// room's version holds.
Result<proto::GcgRequest::Request> compile_lookalike_media_request(const LookalikeMediaRequest& request);
// The request text and the driver's length-delimited GcgResponse -> the
// result's JSON; a retrieved room is recompiled and must reproduce.
Result<std::string> decompile_lookalike_media_response_serialized(const std::string& input,
                                                                  std::string_view gcg_response_serialized);

}  // namespace tamric::lookalike_media::compiler
