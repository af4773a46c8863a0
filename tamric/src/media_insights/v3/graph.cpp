/*
 * Builds the compute graph by appending nodes to the builder's elements and then granting the
 * roles their permissions. The shared nodes through the overlap come first, followed by the
 * lookalike, insights and audience nodes that the room's features switch on, and then the debug
 * nodes, the grants and the authentication method. Each Python node added here passes through one
 * helper that appends its script and returns the spec of the node that runs it. What differs
 * between versions arrives in GraphTraits, so the code has no version checks.
 */
#include "media_insights/v3/graph.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "feature/flags.h"
#include "media_common/node_names.h"
#include "media_common/nodes.h"
#include "media_insights/v0/graph.h"
#include "media_insights/v2/graph.h"

namespace tamric::media_insights::v3 {

namespace {

using media_common::ParticipantMarks;
using media_common::PythonNodeSpec;
using proto::ContainerMountPoint;
using proto::Permission;

ContainerMountPoint own(std::string name) { return v0::own_mount(std::move(name)); }

// The flags the graph branches on.
struct Switches {
  bool lookalike;
  bool retargeting;
  bool exclusion;
  bool insights;
  bool download;
  // Any one of the three is enough for the audience nodes; insights and download alone do not
  // bring them in.
  bool audiences() const { return lookalike || retargeting || exclusion; }
};

Switches switches_of(const std::vector<std::string>& features) {
  // Filled by position, so the order must follow the members of Switches. All are bool, and a
  // swapped pair would still compile.
  return {feature::has_enable_lookalike(features), feature::has_enable_retargeting(features),
          feature::has_enable_exclusion_targeting(features), feature::has_enable_insights(features),
          feature::has_enable_advertiser_audience_download(features)};
}

class Graph {
 public:
  Graph(MediaInsightsCompileContextV3& builder, const GraphTraits& traits)
      : builder_(builder), traits_(traits), on_(switches_of(builder.features)) {}

  Status build() {
    // The only step here whose failure is passed on; it leaves before any optional node or grant
    // is added.
    TRY(v0::add_nodes_through_overlap(builder_, traits_.version));
    if (on_.lookalike) add_lookalike_nodes();
    if (on_.insights) {
      add("compute_insights", {own("compute_relevant_users"), own("overlap_basic"), own("ingest_audiences"),
                               own("ingest_matching"), own("ingest_demographics"), own("ingest_segments"), package_,
                               config_});
    }
    if (on_.audiences()) add_audience_nodes();
    // The report mounts both scoring nodes, which only add_lookalike_nodes appends, so this
    // condition must not hold in a room without lookalike.
    if (feature::has_model_performance_evaluation_with_lookalike(builder_.features)) {
      add("retrieve_model_quality_report",
          {own("score_users"), own("score_users_for_model_evaluation"), package_, config_});
    }
    // The debug grants go to the five roles, data partners included.
    v0::add_debug_nodes(builder_);
    grant_permissions();
    v0::add_authentication_method(builder_);
    return ok();
  }

 private:
  // The list names the exceptions: a node leaves the memory settings out unless it is found there.
  // With v3's list "compute_insights" gives false and "score_users" gives true; with v4's empty
  // list the search ends at once and every name gives true.
  bool omits_memory(std::string_view node) const {
    return std::find(traits_.memory_nodes.begin(), traits_.memory_nodes.end(), node) == traits_.memory_nodes.end();
  }

  // Appends the script straight away but only returns the node's spec, which lets add_user_list
  // place a parameter between the two.
  PythonNodeSpec script_and_node(const std::string& name, std::string_view mounted_as,
                                 std::vector<ContainerMountPoint> mounts) {
    return v0::add_script(builder_, traits_.version, name, mounted_as, std::move(mounts), omits_memory(name));
  }

  void add(const std::string& name, std::vector<ContainerMountPoint> mounts, std::string_view mounted_as = "run.py") {
    v0::add_python_node(builder_, script_and_node(name, mounted_as, std::move(mounts)));
  }

  // The training data feeds two scorings that then part ways: "score_users" leads on to the
  // persisted audience users, while "score_users_for_model_evaluation" is read by the model
  // quality report.
  void add_lookalike_nodes() {
    add("prepare_training_data", {own("ingest_demographics"), own("ingest_segments"), own("ingest_embeddings"),
                                  own("compute_relevant_users"), own("ingest_matching"), own("overlap_basic"),
                                  package_, config_});
    add("score_users", {own("prepare_training_data"), package_, config_});
    add("score_users_for_model_evaluation", {own("prepare_training_data"), package_, config_});
    add("persist_lookalike_audience_users", {own("activated_audiences.json"), own("score_users"), package_, config_});
  }

  // The node that serves a user list, with its own "requested_audience.json"
  // parameter between its script and itself: the request engine sends the
  // audience to the node it runs.
  void add_user_list(const std::string& name, std::vector<ContainerMountPoint> mounts) {
    mounts.push_back(own("ingest_matching"));
    // The conditions follow the features that need each source, and this one also avoids mounting
    // a node that exists only with lookalike. With lookalike alone, the list gains
    // "ingest_matching" and "persist_lookalike_audience_users"; with retargeting alone,
    // "ingest_matching" and "overlap_basic".
    if (on_.lookalike) mounts.push_back(own("persist_lookalike_audience_users"));
    if (on_.retargeting || on_.exclusion) mounts.push_back(own("overlap_basic"));
    PythonNodeSpec node = script_and_node(name, "run.py", std::move(mounts));
    builder_.elements.push_back(media_common::parameter_node("requested_audience.json", true));
    v0::add_python_node(builder_, std::move(node));
  }

  void add_audience_nodes() {
    // The two views read JSON files only, so they do not mount the package;
    // the advertiser's view mounts a node that is appended below.
    add("get_audiences_for_advertiser",
        {own("activated_audiences.json"), own("compute_available_audiences"), config_});
    add("get_audiences_for_publisher", {own("activated_audiences.json"), config_}, "view.py");
    // Built step by step because the mounts depend on the features and "overlap_basic" comes after
    // the package and configuration. Retargeting alone gives package, configuration,
    // "overlap_basic"; all three features give "score_users", "ingest_matching", package,
    // configuration, "overlap_basic".
    std::vector<ContainerMountPoint> available;
    if (on_.lookalike) available.push_back(own("score_users"));
    if (on_.exclusion) available.push_back(own("ingest_matching"));
    available.push_back(package_);
    available.push_back(config_);
    if (on_.retargeting || on_.exclusion) available.push_back(own("overlap_basic"));
    add("compute_available_audiences", std::move(available));
    add_user_list("get_audience_user_list", {own("activated_audiences.json"), own("requested_audience.json"),
                                             package_, config_});
    // The advertiser's list mounts the advertiser's view where the general list mounts
    // "activated_audiences.json", so it works from what that view lets through.
    if (on_.download) {
      add_user_list("get_audience_user_list_for_advertiser",
                    {own("get_audiences_for_advertiser"), own("requested_audience.json"), package_, config_});
    }
  }

  void grant_permissions() {
    std::vector<v2::GrantBatch> batches = v2::grant_batches(builder_.features, on_.audiences());
    // The model quality report, and the room it is about, are for the
    // model-quality participant alone.
    constexpr ParticipantMarks kModelQuality{false, false, false, false, false, true};
    // Replaces the grants of v2's last batch but keeps its applies condition. This relies on
    // v2::grant_batches returning at least one batch with the model quality one at the end; a
    // batch added after it there would lose its grants here instead.
    batches.back().grants = {
        {Permission::execute_compute("retrieve_model_quality_report"), kModelQuality},
        {Permission::retrieve_compute_result("retrieve_model_quality_report"), kModelQuality},
        {Permission{proto::RetrieveDataRoomPermission{}}, kModelQuality},
        {Permission{proto::RetrievePublishedDatasetsPermission{}}, kModelQuality},
    };
    for (const v2::GrantBatch& batch : batches) {
      // A batch that does not apply is skipped whole, so without the model quality batch the four
      // grants above reach nobody.
      if (batch.applies) v0::add_role_permissions(builder_, batch.grants);
    }
  }

  // The builder and the traits are borrowed and must outlive this object, which build_nodes
  // creates as a temporary for one call.
  MediaInsightsCompileContextV3& builder_;
  const GraphTraits& traits_;
  const Switches on_;
  // Made once and copied into each mount list that names it.
  const ContainerMountPoint package_ = v0::package_mount();
  const ContainerMountPoint config_ = v0::config_mount();
};

}  // namespace

Status build_nodes(MediaInsightsCompileContextV3& builder, const GraphTraits& traits) {
  return Graph(builder, traits).build();
}

}  // namespace tamric::media_insights::v3
