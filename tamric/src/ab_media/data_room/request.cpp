/*
 * Connects AB media rooms to the request engine shared in media_common. AbMediaRequests describes
 * the family through static members only: its types, its names, a table telling what each request
 * does, and the three calls that read, write and compile a room. The functions at the end hold no
 * logic of their own; each hands its arguments to an engine template with that description as the
 * template argument. To change what a request does, change its table row; to change how requests
 * are handled in general, change the engine.
 */
#include "ab_media/data_room/request.h"

#include <array>
#include <span>

#include "ab_media/data_room/operations.h"
#include "environment/env.h"
#include "media_common/node_names.h"
#include "media_common/request/engine_impl.h"

namespace tamric::ab_media {
namespace {

namespace engine = media_common::request;
using engine::Action;
using engine::RequestKind;

// The family as the request engine sees it.
struct AbMediaRequests {
  using Request = AbMediaRequest;
  using Dcr = AbMediaDcr;
  // This constant and the names below are the family's fixed values. The engine reaches them
  // through its template parameter, so their member names are part of the contract with it and
  // cannot be renamed here alone.
  static constexpr std::int32_t kDataRoomKind = kAbMediaDataRoomKind;
  static constexpr std::string_view kResponseName = "AbMediaResponse";
  static constexpr std::string_view kVerifiedRoomName = "Audience Builder DCR";
  // "audiences.json" is published like a dataset but never reported.
  static constexpr engine::PublishedDatasets kPublishedDatasets = {{
      {"audiences", "audiencesDatasetHashHex"},
      {"matching", "matchingDatasetHashHex"},
      {"demographics", "demographicsDatasetHashHex"},
      {"segments", "segmentsDatasetHashHex"},
      {"embeddings", "embeddingsDatasetHashHex"},
  }};

  // Node ids are sent whatever the room's version holds.
  static std::span<const RequestKind> kinds() {
    using media_common::validation_report_node_id;
    // One row per alternative of the request variant, in the variant's order; the comment at the
    // end of each row names its request. The array takes its size from the variant, so a surplus
    // row does not compile, but two swapped rows would, and each request would then run the
    // other's action. Counted from zero, row 15 is computeInsights, which executes the node
    // "compute_insights". Dataset names in the publish and unpublish rows must match each other
    // and, except for "audiences.json", the first column of kPublishedDatasets.
    static const std::array<RequestKind, std::variant_size_v<decltype(Request::value)>> table = {{
        {Action::CreateDataRoom, ""},                                             // publishDataRoom
        {Action::RetrieveDataRoom, ""},                                           // retrieveDataRoom
        {Action::PublishDataset, "audiences"},                                    // publishAudiencesDataset
        {Action::UnpublishDataset, "audiences"},                                  // unpublishAudiencesDataset
        {Action::PublishDataset, "matching"},                                     // publishMatchingDataset
        {Action::UnpublishDataset, "matching"},                                   // unpublishMatchingDataset
        {Action::PublishDataset, "demographics"},                                 // publishDemographicsDataset
        {Action::UnpublishDataset, "demographics"},                               // unpublishDemographicsDataset
        {Action::PublishDataset, "segments"},                                     // publishSegmentsDataset
        {Action::UnpublishDataset, "segments"},                                   // unpublishSegmentsDataset
        {Action::PublishDataset, "embeddings"},                                   // publishEmbeddingsDataset
        {Action::UnpublishDataset, "embeddings"},                                 // unpublishEmbeddingsDataset
        {Action::PublishDataset, "audiences.json"},                               // publishAudiencesJson
        {Action::UnpublishDataset, "audiences.json"},                             // unpublishAudiencesJson
        {Action::RetrievePublishedDatasets, ""},                                  // retrievePublishedDatasets
        {Action::ExecuteCompute, "compute_insights"},                             // computeInsights
        {Action::ExecuteCompute, validation_report_node_id("matching")},          // getMatchingValidationReport
        {Action::ExecuteCompute, validation_report_node_id("segments")},          // getSegmentsValidationReport
        {Action::ExecuteCompute, validation_report_node_id("demographics")},      // getDemographicsValidationReport
        {Action::ExecuteCompute, validation_report_node_id("audiences")},         // getAudiencesValidationReport
        {Action::ExecuteCompute, "get_lookalike_audience_statistics_id"},         // getLookalikeAudienceStatistics
        {Action::ExecuteCompute, "compute_overlap_statistics"},                   // computeOverlapStatistics
        {Action::ExecuteCompute, "get_audience_user_list_for_publisher"},         // getAudienceUserListForPublisher
        {Action::ExecuteCompute, "get_audience_user_list_for_advertiser"},        // getAudienceUserListForAdvertiser
        {Action::ExecuteCompute, "get_audience_user_list_for_publisher_lal"},     // getAudienceUserListForPublisherLal
        {Action::ExecuteCompute, "get_audience_user_list_for_advertiser_lal"},    // getAudienceUserListForAdvertiserLal
        {Action::ExecuteCompute, "get_audiences_for_publisher"},                  // getAudiencesForPublisher
        {Action::ExecuteCompute, "get_audiences_for_advertiser"},                 // getAudiencesForAdvertiser
        {Action::ExecuteCompute, "ingest_audiences_report"},                      // ingestAudiencesReport
        {Action::ExecuteCompute, "retrieve_model_quality_report"},                // retrieveModelQualityReport
        {Action::ExecuteCompute, "run_create_audience_user_list"},                // runCreateAudienceUserList
        {Action::ExecuteCompute, "run_create_audience_user_list_lal"},            // runCreateAudienceUserListLal
        {Action::ExecuteCompute, "estimate_audience_size_for_advertiser"},        // estimateAudienceSizeForAdvertiser
        {Action::ExecuteCompute, "estimate_audience_size_for_publisher"},         // estimateAudienceSizeForPublisher
        {Action::ExecuteCompute, "estimate_audience_size_for_advertiser_lal"},    // estimateAudienceSizeForAdvertiserLal
        {Action::ExecuteCompute, "estimate_audience_size_for_publisher_lal"},     // estimateAudienceSizeForPublisherLal
        {Action::ExecuteCompute, "get_data_attributes"},                          // getDataAttributes
        {Action::ExecuteCompute, environment::env_report_node_id("pv_media_dcr_python")},  // pythonEnvReport
    }};
    // The returned span only views the table, which is static for that reason: it is filled on the
    // first call and outlives every caller. An automatic array would leave the span dangling.
    return table;
  }

  // Gives a json::Result, whereas compile_dcr below gives the general Result, so a reader's error
  // keeps its own type up to the engine.
  static json::Result<Dcr> read_dcr(std::string_view bytes) { return Dcr::from_json(bytes); }
  static std::string write_dcr(const Dcr& room) { return room.to_json(); }
  // Unwraps the versioned document and uses the same routing by compute version as the functions
  // on whole rooms. A room whose compute is unknown therefore fails here with that function's
  // message, and no DataRoom is produced.
  static Result<proto::DataRoom> compile_dcr(const Dcr& room) { return data_room::compile_dcr(room.inner()); }
};

}  // namespace

// Reading goes through the engine rather than straight to the JSON reader, so it is the family's
// description that decides how the text is read.
json::Result<AbMediaRequest> AbMediaRequest::from_json(std::string_view text) {
  return engine::read_request<AbMediaRequests>(text);
}

namespace data_room {

// The text form of compiling: the request arrives as text, the user's authentication as already
// serialized bytes, and the result is a string. Both views are only passed on, so the caller's
// buffers have to live until the call returns.
Result<std::string> compile_ab_media_request_serialized(const std::string& input,
                                                        std::string_view user_auth_serialized) {
  return engine::compile_request_serialized<AbMediaRequests>(input, user_auth_serialized);
}

// The typed form, for callers that already hold a parsed request. It takes no authentication and
// returns the inner request message, not bytes, so wrapping and encoding are left to the caller.
Result<proto::GcgRequest::Request> compile_ab_media_request(const AbMediaRequest& request) {
  return engine::compile_request<AbMediaRequests>(request);
}

// The way back for a response. It needs the input as well as the response bytes, and it must use
// the same family description as the compiling functions, so that both directions agree on what
// each request means.
Result<std::string> decompile_ab_media_response_serialized(const std::string& input,
                                                           std::string_view gcg_response_serialized) {
  return engine::decompile_response_serialized<AbMediaRequests>(input, gcg_response_serialized);
}

}  // namespace data_room
}  // namespace tamric::ab_media
