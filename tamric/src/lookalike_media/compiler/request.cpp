/*
 * Plugs the lookalike family into the shared media request engine. LookalikeMediaRequests supplies
 * the types, names, tables and room conversions, and the public functions at the end only
 * instantiate the engine's templates with it. Reading, compiling and reading back answers thus
 * share one set of tables. The node names of the reported datasets stand both in
 * kPublishedDatasets and in the rows of kinds(), so a renamed node has to change in both.
 */
#include "lookalike_media/compiler/request.h"

#include <array>
#include <span>

#include "lookalike_media/compiler/operations.h"
#include "media_common/request/engine_impl.h"

namespace tamric::lookalike_media {
namespace {

namespace engine = media_common::request;
using engine::Action;
using engine::RequestKind;

// The family as the request engine sees it.
struct LookalikeMediaRequests {
  using Request = LookalikeMediaRequest;
  using Dcr = LookalikeMediaDcr;
  static constexpr std::int32_t kDataRoomKind = kLookalikeMediaDataRoomKind;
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

  // Node names are sent whatever the room's version holds (v0 rooms have
  // no audiences report and no model quality report).
  static std::span<const RequestKind> kinds() {
    static const std::array<RequestKind, std::variant_size_v<decltype(Request::value)>> table = {{
        {Action::CreateDataRoom, ""},                                          // publishDataRoom
        {Action::RetrieveDataRoom, ""},                                        // retrieveDataRoom
        {Action::PublishDataset, "audiences"},                                 // publishAdvertiserDataset
        {Action::PublishDataset, "matching"},                                  // publishPublisherUsersDataset
        {Action::UnpublishDataset, "matching"},                                // unpublishPublisherUsersDataset
        {Action::UnpublishDataset, "audiences"},                               // unpublishAdvertiserDataset
        {Action::UnpublishDataset, "demographics"},                            // unpublishDemographicsDataset
        {Action::UnpublishDataset, "embeddings"},                              // unpublishEmbeddingsDataset
        {Action::UnpublishDataset, "segments"},                                // unpublishSegmentsDataset
        {Action::RetrievePublishedDatasets, ""},                               // retrievePublishedDatasets
        {Action::ExecuteCompute, "overlap_basic"},                             // calculateOverlapBasic
        {Action::ExecuteCompute, "consentless_overlap_insights"},              // calculateOverlapInsights
        {Action::PublishDataset, "demographics"},                              // publishDemographicsDataset
        {Action::PublishDataset, "segments"},                                  // publishSegmentsDataset
        {Action::PublishDataset, "embeddings"},                                // publishEmbeddingsDataset
        {Action::PublishDataset, "activated_audiences.json"},                  // publishActivatedAudiencesConfig
        {Action::UnpublishDataset, "activated_audiences.json"},                // unpublishActivatedAudiencesConfig
        {Action::ExecuteCompute, "modelled_audience_insights"},                // calculateModelledAudienceInsights
        {Action::ExecuteCompute, "modelled_audience_insights_view"},           // calculateModelledAudienceInsightsView
        {Action::ExecuteCompute, "compute_audience_sizes"},                    // computeAudienceSizes
        {Action::ExecuteCompute, "get_lookalike_audience"},                    // getLookalikeAudience
        {Action::ExecuteCompute, "view_published_activated_audiences"},        // viewPublishedActivatedAudiences
        {Action::ExecuteCompute, "view_activated_audiences"},                  // viewActivatedAudiences
        {Action::ExecuteCompute, "ingest_audiences_report"},                   // ingestAudiencesReport
        {Action::ExecuteCompute, "retrieve_model_quality_report"},             // retrieveModelQualityReport
    }};
    // The span only points at the table, which is why the table is static: a local array would be
    // gone once this returns.
    return table;
  }

  // Uses the room's own reader, so a room is accepted or refused here just as it is by the compile
  // functions on whole rooms.
  static json::Result<Dcr> read_dcr(std::string_view bytes) { return Dcr::from_json(bytes); }
  static std::string write_dcr(const Dcr& room) { return room.to_json(); }
  // The same compiler as for a room compiled directly. A retrieved room is compiled again and must
  // reproduce, so a change in what compile_dcr emits also affects reading back rooms published
  // before it.
  static Result<proto::DataRoom> compile_dcr(const Dcr& room) { return compiler::compile_dcr(room); }
};

}  // namespace

// The reach is a float, so an input such as 1e39, above the largest float of about 3.4e38, has
// become infinite and comes out as null.
std::string RequestedAudiencePayload::to_json() const { return json::to_string(*this); }

json::Result<LookalikeMediaRequest> LookalikeMediaRequest::from_json(std::string_view text) {
  return engine::read_request<LookalikeMediaRequests>(text);
}

namespace compiler {

// The identity stays in serialized form here and is passed on to the engine, which decodes it
// after translating the request.
Result<std::string> compile_lookalike_media_request_serialized(const std::string& input,
                                                               std::string_view user_auth_serialized) {
  return engine::compile_request_serialized<LookalikeMediaRequests>(input, user_auth_serialized);
}

Result<proto::GcgRequest::Request> compile_lookalike_media_request(const LookalikeMediaRequest& request) {
  return engine::compile_request<LookalikeMediaRequests>(request);
}

// Needs the text of the request as well as the driver's answer.
Result<std::string> decompile_lookalike_media_response_serialized(const std::string& input,
                                                                  std::string_view gcg_response_serialized) {
  return engine::decompile_response_serialized<LookalikeMediaRequests>(input, gcg_response_serialized);
}

}  // namespace compiler
}  // namespace tamric::lookalike_media
