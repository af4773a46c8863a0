/*
 * Connects the shared media request engine to media insights rooms. MediaInsightsRequests holds
 * nothing but types, constants and static functions, and the engine's templates take from it the
 * request and room types, the table of actions and the ways to read, write and compile a room. The
 * public functions at the end only instantiate an engine template with that type. What a given
 * request does is therefore decided by the table here or by the engine, not by those functions.
 */
#include "media_insights/data_room/request.h"

#include <array>
#include <span>

#include "media_common/request/engine_impl.h"
#include "media_insights/data_room/operations.h"

namespace tamric::media_insights {
namespace {

namespace engine = media_common::request;
using engine::Action;
using engine::RequestKind;

// The family as the request engine sees it.
struct MediaInsightsRequests {
  using Request = MediaInsightsRequest;
  using Dcr = MediaInsightsDcr;
  static constexpr std::int32_t kDataRoomKind = 4;
  static constexpr std::string_view kResponseName = "MediaResponse";
  static constexpr std::string_view kVerifiedRoomName = "Media DCR";
  // "activated_audiences.json" is published like a dataset but never
  // reported.
  static constexpr engine::PublishedDatasets kPublishedDatasets = {{
      {"audiences", "advertiserDatasetHashHex"},
      {"matching", "publisherDatasetHashHex"},
      {"demographics", "demographicsDatasetHashHex"},
      {"segments", "segmentsDatasetHashHex"},
      {"embeddings", "embeddingsDatasetHashHex"},
  }};

  // Node names are sent whatever the room's version holds.
  static std::span<const RequestKind> kinds() {
    // Rows follow the order of the alternatives in MediaInsightsRequest: unpublishSegmentsDataset
    // is alternative 8, and row 8 unpublishes "segments". The array's size does not reveal a
    // swapped row, so a new request needs its row at the same position as its alternative and its
    // schema tag. Publishing lists the advertiser's "audiences" before the publisher's "matching",
    // while unpublishing lists them the other way round.
    static const std::array<RequestKind, std::variant_size_v<decltype(Request::value)>> table = {{
        {Action::CreateDataRoom, ""},                                     // publishDataRoom
        {Action::RetrieveDataRoom, ""},                                   // retrieveDataRoom
        {Action::PublishDataset, "audiences"},                            // publishAdvertiserDataset
        {Action::PublishDataset, "matching"},                             // publishPublisherUsersDataset
        {Action::UnpublishDataset, "matching"},                           // unpublishPublisherUsersDataset
        {Action::UnpublishDataset, "audiences"},                          // unpublishAdvertiserDataset
        {Action::UnpublishDataset, "demographics"},                       // unpublishDemographicsDataset
        {Action::UnpublishDataset, "embeddings"},                         // unpublishEmbeddingsDataset
        {Action::UnpublishDataset, "segments"},                           // unpublishSegmentsDataset
        {Action::RetrievePublishedDatasets, ""},                          // retrievePublishedDatasets
        {Action::ExecuteCompute, "compute_insights"},                     // computeInsights
        {Action::PublishDataset, "demographics"},                         // publishDemographicsDataset
        {Action::PublishDataset, "segments"},                             // publishSegmentsDataset
        {Action::PublishDataset, "embeddings"},                           // publishEmbeddingsDataset
        {Action::PublishDataset, "activated_audiences.json"},             // publishActivatedAudiencesConfig
        {Action::UnpublishDataset, "activated_audiences.json"},           // unpublishActivatedAudiencesConfig
        {Action::ExecuteCompute, "compute_available_audiences"},          // computeAvailableAudiences
        {Action::ExecuteCompute, "compute_overlap_statistics"},           // computeOverlapStatistics
        {Action::ExecuteCompute, "get_audience_user_list"},               // getAudienceUserList
        {Action::ExecuteCompute, "get_audience_user_list_for_advertiser"},  // getAudienceUserListForAdvertiser
        {Action::ExecuteCompute, "get_audiences_for_publisher"},          // getAudiencesForPublisher
        {Action::ExecuteCompute, "get_audiences_for_advertiser"},         // getAudiencesForAdvertiser
        {Action::ExecuteCompute, "ingest_audiences_report"},              // ingestAudiencesReport
        {Action::ExecuteCompute, "retrieve_model_quality_report"},        // retrieveModelQualityReport
    }};
    // The table has static storage and is built on the first call, so the returned span stays
    // valid after the function ends.
    return table;
  }

  // Reading accepts a room whose compute is Unknown, so success here does not mean that
  // compile_dcr below will take the same room.
  static json::Result<Dcr> read_dcr(std::string_view bytes) { return Dcr::from_json(bytes); }
  static std::string write_dcr(const Dcr& room) { return room.to_json(); }
  // The data_room qualifier is needed: an unqualified compile_dcr would find this member first and
  // call itself without end.
  static Result<proto::DataRoom> compile_dcr(const Dcr& room) { return data_room::compile_dcr(room); }
};

}  // namespace

// The member names come from the same schema that reads the payload, so renaming one there changes
// both the accepted JSON and what the node programs receive.
std::string RequestedAudiencePayload::to_json() const { return json::to_string(*this); }

json::Result<MediaInsightsRequest> MediaInsightsRequest::from_json(std::string_view text) {
  return engine::read_request<MediaInsightsRequests>(text);
}

namespace data_room {

// The two inputs are encoded differently: input is JSON text, user_auth_serialized is protobuf
// bytes. Those bytes may contain zeros, so the view's length marks their end, not a terminator.
Result<std::string> compile_media_insights_request_serialized(const std::string& input,
                                                              std::string_view user_auth_serialized) {
  return engine::compile_request_serialized<MediaInsightsRequests>(input, user_auth_serialized);
}

// Takes a request that is already parsed and needs no identity, since it yields only the request
// case; the serialized form above also brings in the UserAuth.
Result<proto::GcgRequest::Request> compile_media_insights_request(const MediaInsightsRequest& request) {
  return engine::compile_request<MediaInsightsRequests>(request);
}

// The request text is needed again beside the response. Because a retrieved room is recompiled and
// compared, a change to what an existing version's compiler emits would make rooms compiled before
// the change fail here, as would a room with an Unknown compute.
Result<std::string> decompile_media_insights_response_serialized(const std::string& input,
                                                                 std::string_view gcg_response_serialized) {
  return engine::decompile_response_serialized<MediaInsightsRequests>(input, gcg_response_serialized);
}

}  // namespace data_room
}  // namespace tamric::media_insights
