/*
 * Builds the node elements of a v2 room on top of the v0 graph steps and grants the five roles
 * their permissions. The grants are first laid out as a table of batches, each with a condition
 * taken from the feature flags, and the batches that apply are then written to the builder in
 * table order. Nodes and grants rest on the same flags, so a condition changed for one has to
 * change for the other.
 */
#include "media_insights/v2/graph.h"

#include <utility>

#include "feature/flags.h"
#include "media_common/node_names.h"
#include "media_insights/v0/graph.h"

namespace tamric::media_insights::v2 {

namespace {

using media_common::ParticipantMarks;
using media_common::PermissionGrant;
using proto::Permission;

// Advertiser, publisher, observer, agency, data partner.
constexpr ParticipantMarks marks(bool advertisers, bool publishers, bool observers, bool agencies,
                                 bool data_partners) {
  // The sixth mark is none of the five roles above and stays false in every grant of this table.
  return {advertisers, publishers, observers, agencies, data_partners, false};
}
constexpr ParticipantMarks kAll = marks(true, true, true, true, true);
// Used only for retrieving results: data partners may run the insights and model quality nodes but
// not fetch what they produce.
constexpr ParticipantMarks kAllButDataPartners = marks(true, true, true, true, false);
constexpr ParticipantMarks kPublishers = marks(false, true, false, false, false);
constexpr ParticipantMarks kAdvertisersAndAgencies = marks(true, false, false, true, false);

}  // namespace

// Expects the audience nodes to be in the graph already, since the new node mounts the output of
// "get_audiences_for_advertiser". build_nodes calls it only with lookalike or retargeting on, so
// at least one of the two optional mounts below is added.
void add_advertiser_user_list_node(MediaInsightsCompileContextV2& builder, const v0::GraphVersion& version) {
  const bool lookalike = feature::has_enable_lookalike(builder.features);
  const bool retargeting = feature::has_enable_retargeting(builder.features);
  std::vector<proto::ContainerMountPoint> mounts{v0::own_mount("get_audiences_for_advertiser"),
                                                 v0::own_mount("requested_audience.json"), v0::package_mount(),
                                                 v0::config_mount()};
  // With retargeting alone the list ends up with five mounts: the four above and "overlap_basic".
  // With both features on it has six, the lookalike users ahead of the overlap.
  if (lookalike) mounts.push_back(v0::own_mount("persist_lookalike_audience_users"));
  if (retargeting) mounts.push_back(v0::own_mount("overlap_basic"));
  // The script element is appended inside this call, but the node is only returned. The elements
  // therefore come out as script, parameter, node.
  media_common::PythonNodeSpec node =
      v0::add_script(builder, version, "get_audience_user_list_for_advertiser", "run.py", std::move(mounts), true);
  // A parameter of its own, with the id of the publisher's: the request
  // engine sends the audience to the node it runs.
  builder.elements.push_back(media_common::parameter_node("requested_audience.json", true));
  v0::add_python_node(builder, std::move(node));
}

// Returns all seven batches whatever the flags are; a batch that does not apply is marked so, not
// left out, and the caller has to test it.
std::vector<GrantBatch> grant_batches(const std::vector<std::string>& features, bool audiences) {
  // Used twice: it opens development compute to advertisers and agencies, and together with
  // `audiences` it switches on the batch for the advertiser's user list. The first use does not
  // depend on `audiences`.
  const bool download = feature::has_enable_advertiser_audience_download(features);
  const bool data_partner = feature::has_enable_data_partner(features);
  // Who uploads the audiences: the data partner instead of the advertiser.
  const ParticipantMarks uploader = marks(!data_partner, false, false, false, data_partner);
  // The validation report's node id is derived from the leaf's name by the shared helper, so that
  // the execute and retrieve grants below name the same node.
  const std::string report = media_common::validation_report_node_id("audiences");
  // Running a node and reading its result are separate grants, often with different roles. With
  // the audience nodes present, for example, all five roles may execute
  // "compute_available_audiences", but only advertisers and agencies may retrieve it.
  return {
      {true,
       {
           {Permission{proto::RetrieveDataRoomPermission{}}, kAll},
           {Permission{proto::UpdateDataRoomStatusPermission{}}, marks(true, true, false, true, false)},
           {Permission{proto::RetrievePublishedDatasetsPermission{}}, kAll},
           {Permission::execute_compute("compute_overlap_statistics"), kAll},
           {Permission::retrieve_compute_result("compute_overlap_statistics"), kAll},
           {Permission::leaf_crud("matching"), kPublishers},
           {Permission::leaf_crud("segments"), kPublishers},
           {Permission::leaf_crud("demographics"), kPublishers},
           {Permission::leaf_crud("embeddings"), kPublishers},
           {Permission{proto::RetrieveAuditLogPermission{}}, kAll},
       }},
      // The advertiser's download is development compute: every participant
      // sees and approves the room feature that grants it.
      {true, {{Permission{proto::ExecuteDevelopmentComputePermission{}}, marks(download, true, false, download, false)}}},
      {true,
       {
           {Permission::execute_compute("ingest_audiences_report"), uploader},
           {Permission::retrieve_compute_result("ingest_audiences_report"), uploader},
           {Permission::execute_compute(report), uploader},
           {Permission::retrieve_compute_result(report), uploader},
           {Permission::leaf_crud("audiences"), uploader},
       }},
      {feature::has_enable_insights(features),
       {
           {Permission::execute_compute("compute_insights"), kAll},
           {Permission::retrieve_compute_result("compute_insights"), kAllButDataPartners},
       }},
      {audiences,
       {
           {Permission::execute_compute("get_audiences_for_publisher"), kPublishers},
           {Permission::retrieve_compute_result("get_audiences_for_publisher"), kPublishers},
           {Permission::execute_compute("get_audience_user_list"), kPublishers},
           {Permission::retrieve_compute_result("get_audience_user_list"), kPublishers},
           {Permission::execute_compute("compute_available_audiences"), kAll},
           {Permission::retrieve_compute_result("compute_available_audiences"), kAdvertisersAndAgencies},
           {Permission::execute_compute("get_audiences_for_advertiser"), kAll},
           {Permission::retrieve_compute_result("get_audiences_for_advertiser"), marks(true, false, true, true, false)},
           {Permission::leaf_crud("activated_audiences.json"), kAdvertisersAndAgencies},
       }},
      {audiences && download,
       {
           {Permission::execute_compute("get_audience_user_list_for_advertiser"), kAdvertisersAndAgencies},
           {Permission::retrieve_compute_result("get_audience_user_list_for_advertiser"), kAdvertisersAndAgencies},
       }},
      {feature::has_model_performance_evaluation_with_lookalike(features),
       {
           {Permission::execute_compute("retrieve_model_quality_report"), kAll},
           {Permission::retrieve_compute_result("retrieve_model_quality_report"), kAllButDataPartners},
       }},
  };
}

// The order of the steps is the order of the elements in the room. The only failure comes from the
// first step; the later ones return no status.
Status build_nodes(MediaInsightsCompileContextV2& builder, const v0::GraphVersion& version) {
  TRY(v0::add_nodes_through_audience_user_list(builder, version));
  // One value decides both the extra node here and the audience batches below, so no grant names
  // an audience node that was not added.
  const bool audiences =
      feature::has_enable_lookalike(builder.features) || feature::has_enable_retargeting(builder.features);
  if (audiences && feature::has_enable_advertiser_audience_download(builder.features)) {
    add_advertiser_user_list_node(builder, version);
  }
  // Comes before the debug step, which copies the Python nodes added so far; a node added after
  // that step would get no log or timer report.
  v0::add_model_quality_report(builder, version);
  // The debug grants go to every role, data partners included.
  v0::add_debug_nodes(builder);
  // Runs after the debug step, so the debug grants are made ahead of the batches.
  for (const GrantBatch& batch : grant_batches(builder.features, audiences)) {
    if (batch.applies) v0::add_role_permissions(builder, batch.grants);
  }
  // Closes the node elements; compile appends the participants' elements after it.
  v0::add_authentication_method(builder);
  return ok();
}

}  // namespace tamric::media_insights::v2
