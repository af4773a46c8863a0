// Media insights user requests: read from JSON, compiled into one driver
// request each, and the driver's answers read back as JSON results, by the
// media request engine (media_common/request/) over this family's tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "error.h"
#include "json/json.h"
#include "media_common/request/shapes.h"
#include "media_insights/data_room/dcr.h"
#include "proto/gcg_request.h"

namespace tamric::media_insights {

// The audience asked for by the two audience user list requests, sent to
// their node as "requested_audience.json". Its members are snake_case: the
// node programs read them by these names. No value is checked.
struct RequestedAudiencePayload {
  std::string audience_type;
  std::string activation_type;
  std::optional<float> reach;  // absent, null or left out of the array: none; written as null
  bool operator==(const RequestedAudiencePayload&) const = default;

  std::string to_json() const;
};
constexpr auto json_schema(json::Tag<RequestedAudiencePayload>) {
  return json::record("RequestedAudiencePayload",
                      json::member("audience_type", &RequestedAudiencePayload::audience_type),
                      json::member("activation_type", &RequestedAudiencePayload::activation_type),
                      json::defaulted_member("reach", &RequestedAudiencePayload::reach));
}

namespace request_sets {
using media_common::request::ComputeSet;
using media_common::request::DatasetSet;
using media_common::request::RoomIdSet;
using PublishRoom = media_common::request::PublishRoomSet<MediaInsightsDcr>;
using AudienceUserList = media_common::request::RequestedAudienceSet<RequestedAudiencePayload>;
}  // namespace request_sets

// Alternative I is the request of tag I (the order of the unknown-tag list).
struct MediaInsightsRequest {
  std::variant<request_sets::PublishRoom,       // publishDataRoom
               request_sets::RoomIdSet,         // retrieveDataRoom
               request_sets::DatasetSet,        // publishAdvertiserDataset
               request_sets::DatasetSet,        // publishPublisherUsersDataset
               request_sets::RoomIdSet,         // unpublishPublisherUsersDataset
               request_sets::RoomIdSet,         // unpublishAdvertiserDataset
               request_sets::RoomIdSet,         // unpublishDemographicsDataset
               request_sets::RoomIdSet,         // unpublishEmbeddingsDataset
               request_sets::RoomIdSet,         // unpublishSegmentsDataset
               request_sets::RoomIdSet,         // retrievePublishedDatasets
               request_sets::ComputeSet,        // computeInsights
               request_sets::DatasetSet,        // publishDemographicsDataset
               request_sets::DatasetSet,        // publishSegmentsDataset
               request_sets::DatasetSet,        // publishEmbeddingsDataset
               request_sets::DatasetSet,        // publishActivatedAudiencesConfig
               request_sets::RoomIdSet,         // unpublishActivatedAudiencesConfig
               request_sets::ComputeSet,        // computeAvailableAudiences
               request_sets::ComputeSet,        // computeOverlapStatistics
               request_sets::AudienceUserList,  // getAudienceUserList
               request_sets::AudienceUserList,  // getAudienceUserListForAdvertiser
               request_sets::ComputeSet,        // getAudiencesForPublisher
               request_sets::ComputeSet,        // getAudiencesForAdvertiser
               request_sets::ComputeSet,        // ingestAudiencesReport
               request_sets::ComputeSet>        // retrieveModelQualityReport
      value;

  // The whole text: one request, then only whitespace.
  static json::Result<MediaInsightsRequest> from_json(std::string_view text);
};
constexpr auto json_schema(json::Tag<MediaInsightsRequest>) {
  return json::tagged_union(
      "MediaInsightsRequest", &MediaInsightsRequest::value, json::struct_variant("publishDataRoom"),
      json::struct_variant("retrieveDataRoom"), json::struct_variant("publishAdvertiserDataset"),
      json::struct_variant("publishPublisherUsersDataset"), json::struct_variant("unpublishPublisherUsersDataset"),
      json::struct_variant("unpublishAdvertiserDataset"), json::struct_variant("unpublishDemographicsDataset"),
      json::struct_variant("unpublishEmbeddingsDataset"), json::struct_variant("unpublishSegmentsDataset"),
      json::struct_variant("retrievePublishedDatasets"), json::struct_variant("computeInsights"),
      json::struct_variant("publishDemographicsDataset"), json::struct_variant("publishSegmentsDataset"),
      json::struct_variant("publishEmbeddingsDataset"), json::struct_variant("publishActivatedAudiencesConfig"),
      json::struct_variant("unpublishActivatedAudiencesConfig"), json::struct_variant("computeAvailableAudiences"),
      json::struct_variant("computeOverlapStatistics"), json::struct_variant("getAudienceUserList"),
      json::struct_variant("getAudienceUserListForAdvertiser"), json::struct_variant("getAudiencesForPublisher"),
      json::struct_variant("getAudiencesForAdvertiser"), json::struct_variant("ingestAudiencesReport"),
      json::struct_variant("retrieveModelQualityReport"));
}

}  // namespace tamric::media_insights

namespace tamric::media_insights::data_room {

// The request text and a length-delimited UserAuth -> the length-delimited
// GcgRequest. The identity is decoded only after the request translated.
Result<std::string> compile_media_insights_request_serialized(const std::string& input,
                                                              std::string_view user_auth_serialized);
// The request case of the driver request.
Result<proto::GcgRequest::Request> compile_media_insights_request(const MediaInsightsRequest& request);
// The request text and the driver's length-delimited GcgResponse -> the
// result's JSON; a retrieved room is recompiled and must reproduce.
Result<std::string> decompile_media_insights_response_serialized(const std::string& input,
                                                                 std::string_view gcg_response_serialized);

}  // namespace tamric::media_insights::data_room
