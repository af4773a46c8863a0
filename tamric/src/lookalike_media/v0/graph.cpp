/*
 * Lays out the compute graph of a lookalike room as a flat list of elements, with a GraphTraits
 * value selecting the package, the scripts, the ingest variant and some of the grants. build_nodes
 * drives it: it reads the room from builder.members, appends leaves, ingest nodes and
 * computations, and collects the grants beside them. Nodes, mounts and grants are tied together
 * only by name strings, so renaming a node means changing each mount and grant that mentions it.
 * The caller must have set the builder's attestation ids and protocols first.
 */
#include "lookalike_media/v0/graph.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "compiler/attestation_element.h"
#include "media_common/layouts.h"
#include "media_common/nodes.h"
#include "support/archive.h"
#include "templates/embedded.h"
#include "validation/v2/mod.h"

namespace tamric::lookalike_media::v0 {

namespace {

using media_common::ParticipantMarks;
using proto::Permission;

// Advertiser, publisher, observer, agency.
using media_common::role_marks;
constexpr ParticipantMarks kEveryone = role_marks(true, true, true, true);
constexpr ParticipantMarks kAdvertiser = role_marks(true, false, false, false);
constexpr ParticipantMarks kPublisher = role_marks(false, true, false, false);
constexpr ParticipantMarks kAdvertiserAndAgency = role_marks(true, false, false, true);

// Scripts that unpack the package carry this marker where its directory name belongs; script_text
// fills it in.
constexpr std::string_view kPackagePlaceholder = "⟦package⟧";
constexpr std::array<std::string_view, 1> kV0ScriptFolders = {"lookalike_media/v0"};

// The node's output (or a leaf) under its own name.
proto::ContainerMountPoint own(std::string name) { return {name, name}; }

// One computation: its script node, which it mounts as `mounted_as` ahead of
// the other mounts, then (for the download only) the parameter it reads, then
// the Python node.
struct Computation {
  // computations() fills these members by position, so their order here must match its lists.
  std::string name;
  std::string_view mounted_as;
  std::vector<proto::ContainerMountPoint> mounts;
  bool with_memory_settings;
  bool reads_requested_audience = false;
};

// Appends two elements, or three for the download. "get_lookalike_audience" gives
// "get_lookalike_audience_script.py", then "requested_audience.json", then the Python node that
// mounts both.
void add_computation(DataRoomBuilder& builder, const GraphTraits& traits, Computation computation) {
  // The node name ends in "_script.py", unlike the "_script" of the ingest pairs, while the
  // template file is just the name plus ".py".
  const std::string script_node = computation.name + "_script.py";
  builder.elements.push_back(build_static_content_node(script_node, script_text(traits, computation.name + ".py"),
                                                       builder.driver_attestation_id, builder.driver_protocol));
  if (computation.reads_requested_audience) {
    builder.elements.push_back(media_common::parameter_node("requested_audience.json", true));
  }
  std::vector<proto::ContainerMountPoint> mounts{{std::string(computation.mounted_as), script_node}};
  for (auto& mount : computation.mounts) mounts.push_back(std::move(mount));
  // The path that is run must be the one the script is mounted under: "view.py" becomes
  // "/input/view.py".
  builder.elements.push_back(build_python_node(std::move(mounts), {}, computation.name,
                                               "/input/" + std::string(computation.mounted_as),
                                               builder.python_attestation_id, builder.python_protocol,
                                               computation.with_memory_settings));
}

// Where overlap_basic, consentless_overlap_insights and score_users find the
// advertiser's audiences and the publisher's matching ids, in mount order.
struct MatchingInputs {
  std::vector<proto::ContainerMountPoint> overlap;
  std::vector<proto::ContainerMountPoint> insights;
  std::vector<proto::ContainerMountPoint> scoring;
};

// With a joint ingest, all three consumers mount the same single file. With separate ingests the
// order differs by consumer: the overlap lists the matching ids before the audiences, the insights
// list them after, and scoring takes the matching ids alone. The order ends up in the compiled
// node, so the first two lists are not interchangeable.
MatchingInputs matching_inputs(AudiencesIngest ingest) {
  if (ingest == AudiencesIngest::WithMatchingInfo) {
    return {{own("ingest_matching_info")}, {own("ingest_matching_info")}, {own("ingest_matching_info")}};
  }
  return {{own("ingest_matching"), own("ingest_audiences")},
          {own("ingest_audiences"), own("ingest_matching")},
          {own("ingest_matching")}};
}

// Lists the computations in the order the room carries them; each one comes after the computations
// whose output it mounts. The three view scripts get no package archive, which fits script_text
// leaving their text unrendered.
std::vector<Computation> computations(const GraphTraits& traits) {
  const auto archive = package_mount(traits.package);
  const auto activated = own("activated_audiences.json");
  // Each of the three lists is moved into exactly one computation below, so a further user of the
  // same list would have to copy it.
  MatchingInputs inputs = matching_inputs(traits.ingest);
  // Joins three mount lists in order, so that the part that varies with the ingest can sit in the
  // middle. For overlap_basic a joint ingest gives ingest_matching_info, compute_relevant_users,
  // package; separate ingests give ingest_matching, ingest_audiences, compute_relevant_users,
  // package.
  auto with = [](std::vector<proto::ContainerMountPoint> head, std::vector<proto::ContainerMountPoint> middle,
                 std::vector<proto::ContainerMountPoint> tail) {
    for (auto& mount : middle) head.push_back(std::move(mount));
    for (auto& mount : tail) head.push_back(std::move(mount));
    return head;
  };
  return {
      {"compute_relevant_users", "run.py", {own("ingest_embeddings"), own("ingest_segments"), archive}, true},
      {"overlap_basic", "run.py", with({}, std::move(inputs.overlap), {own("compute_relevant_users"), archive}), true},
      {"consentless_overlap_insights",
       "run.py",
       with({own("compute_relevant_users")}, std::move(inputs.insights),
            {own("ingest_demographics"), own("ingest_segments"), archive}),
       true},
      {"score_users",
       "run.py",
       with({own("ingest_demographics"), own("ingest_segments"), own("ingest_embeddings"),
             own("compute_relevant_users")},
            std::move(inputs.scoring), {own("overlap_basic"), archive}),
       false},
      {"create_activated_audiences", "run.py", {activated, own("score_users"), archive}, false},
      {"get_lookalike_audience",
       "run.py",
       {activated, own("requested_audience.json"), own("create_activated_audiences"), archive},
       false,
       true},
      {"modelled_audience_insights",
       "run.py",
       {own("create_activated_audiences"), own("ingest_segments"), own("ingest_demographics"),
        own("compute_relevant_users"), archive},
       true},
      {"modelled_audience_insights_view", "run.py", {own("modelled_audience_insights"), activated}, false},
      {"view_activated_audiences", "run.py", {activated}, false},
      {"view_published_activated_audiences", "view.py", {activated}, false},
      {"compute_audience_sizes", "run.py", {own("score_users"), archive}, false},
  };
}

// The download switches and the overlap switch grant nothing: the publisher's
// one download is gated by the advertiser publishing the audience.
std::vector<PermissionGrant> grants(const GraphTraits& traits) {
  const std::string report = media_common::validation_report_node_id("audiences");
  // These grants hold for either ingest variant. The observer is left out of status updates but
  // may run and read the consentless overlap insights like the other roles.
  std::vector<PermissionGrant> out{
      {Permission{proto::RetrieveDataRoomPermission{}}, kEveryone},
      {Permission{proto::RetrievePublishedDatasetsPermission{}}, kEveryone},
      {Permission{proto::UpdateDataRoomStatusPermission{}}, role_marks(true, true, false, true)},
      {Permission::execute_compute("consentless_overlap_insights"), kEveryone},
      {Permission::retrieve_compute_result("consentless_overlap_insights"), kEveryone},
      // Every role may have the sizes computed; only the advertiser side reads them.
      {Permission::execute_compute("compute_audience_sizes"),
       traits.everyone_executes_audience_sizes ? kEveryone : kAdvertiserAndAgency},
      {Permission::retrieve_compute_result("compute_audience_sizes"), kAdvertiserAndAgency},
  };
  // Running and reading are separate permissions, so a role that is to see a result is granted
  // both.
  for (const char* node : {"modelled_audience_insights", "view_activated_audiences"}) {
    out.push_back({Permission::execute_compute(node), kAdvertiserAndAgency});
    out.push_back({Permission::retrieve_compute_result(node), kAdvertiserAndAgency});
  }
  // The publisher may run and read the view of the modelled insights but gets no grant on
  // "modelled_audience_insights" itself, which the view mounts. The full result stays with the
  // advertiser and the agency.
  for (const char* node :
       {"modelled_audience_insights_view", "get_lookalike_audience", "view_published_activated_audiences"}) {
    out.push_back({Permission::execute_compute(node), kPublisher});
    out.push_back({Permission::retrieve_compute_result(node), kPublisher});
  }
  // With the trait set, the agency can edit the activated audiences as well; the other data set
  // leaves keep a single writing role.
  out.push_back({Permission::leaf_crud("activated_audiences.json"),
                 traits.agency_writes_activated_audiences ? kAdvertiserAndAgency : kAdvertiser});
  out.push_back({Permission::leaf_crud("audiences"), kAdvertiser});
  out.push_back({Permission::execute_compute(report), kAdvertiser});
  out.push_back({Permission::retrieve_compute_result(report), kAdvertiser});
  for (const char* leaf : {"matching", "segments", "demographics", "embeddings"}) {
    out.push_back({Permission::leaf_crud(leaf), kPublisher});
  }
  // The report node exists only with separate ingests, so granting it in the other case would name
  // a node the room does not have.
  if (traits.ingest == AudiencesIngest::Separately) {
    out.push_back({Permission::execute_compute("ingest_audiences_report"), kAdvertiserAndAgency});
    out.push_back({Permission::retrieve_compute_result("ingest_audiences_report"), kAdvertiserAndAgency});
  }
  return out;
}

// Appends the ingest pairs: first the three that read one publisher leaf each, the same in both
// variants, then those that bring in audiences and matching ids. For "segments" the pair is
// "ingest_segments_script" and "ingest_segments", running the template "ingest_segments.py".
void add_ingest_nodes(DataRoomBuilder& builder, const GraphTraits& traits) {
  const auto archive = package_mount(traits.package);
  for (const char* dataset : {"demographics", "segments", "embeddings"}) {
    const std::string name = "ingest_" + std::string(dataset);
    add_ingest_pair(builder, name, script_text(traits, name + ".py"), {own(dataset)}, {}, archive);
  }
  // One joint pair replaces both separate ingests, and no report node is added.
  if (traits.ingest == AudiencesIngest::WithMatchingInfo) {
    add_ingest_matching_info_pair(builder, traits);
    return;
  }
  // The script finds the output of "audiences_validation" under the plain name "audiences". The
  // check node is not mounted, only waited for, so it has to be named as an extra dependency.
  add_ingest_pair(builder, "ingest_audiences", script_text(traits, "ingest_audiences.py"),
                  {{"audiences", "audiences_validation"}}, {"audiences_validation_check"}, archive);
  // Mounting the output of "ingest_audiences" also makes this node depend on it, so the audiences
  // are ingested first.
  add_ingest_pair(builder, "ingest_matching", script_text(traits, "ingest_matching.py"),
                  {own("ingest_audiences"), own("matching")}, {}, archive);
  // The advertiser's ingest report, copied out for the advertiser side.
  builder.elements.push_back(media_common::container_node(
      "ingest_audiences_report",
      media_common::copy_task({"cp", "/input/upstream/report.json", "/output/report.json"}, "ingest_audiences"),
      {"ingest_audiences"}, {builder.python_attestation_id, builder.python_protocol}));
}

}  // namespace

const GraphTraits& traits() {
  // Members not named here keep their defaults: keyed audiences, the joint ingest, audience sizes
  // run only by the advertiser and the agency, and activated audiences written by the advertiser
  // alone. Changing a default in GraphTraits therefore changes v0 rooms.
  static const GraphTraits kTraits{
      .archive = "lookalike_media_v0",
      .package = "pv_media_dcr-0.1.0",
      .script_folders = kV0ScriptFolders,
  };
  return kTraits;
}

// Searches the folders in order and takes the first hit, so a later format overrides a script by
// placing a file of the same name in its own folder. With the folders v1 and v0, "score_users.py"
// is taken from v0 only if v1 has none.
std::string script_text(const GraphTraits& traits, std::string_view file) {
  for (std::string_view folder : traits.script_folders) {
    const std::string path = std::string(folder) + "/" + std::string(file);
    if (!templates::contains(path)) continue;
    const std::string_view text = templates::get(path);
    // The three view scripts do not unpack the package.
    if (text.find(kPackagePlaceholder) == std::string_view::npos) return std::string(text);
    return templates::render(text, {{"package", traits.package}});
  }
  // File names come from the code, not from a room, so a script found in no folder is a
  // programming error and not a Status for the caller.
  panic("no lookalike media script " + std::string(file));
}

Status build_nodes(DataRoomBuilder& builder, const GraphTraits& traits) {
  const GraphMembers& room = builder.members;

  // The driver specification first: of two bad ones, it is reported.
  builder.elements.push_back(TRY(tamric::compiler::attestation_element(
      builder.driver_attestation_id, room.driver_enclave_specification.attestation_proto_base64)));
  // If this one fails, the driver's element is already in the list: on an error the builder's
  // contents are incomplete and must be discarded.
  builder.elements.push_back(TRY(tamric::compiler::attestation_element(
      builder.python_attestation_id, room.python_enclave_specification.attestation_proto_base64)));

  // Data set leaves; the validation sub-graph of "audiences" follows its leaf.
  const auto& window = room.leaf_rate_limit;
  // The same optional window goes to all six data set leaves. It is empty for rooms that come
  // through graph_members.
  builder.elements.push_back(media_common::leaf_node("audiences", true, window));
  // The matching id format and hashing of the room act only here, through the validation
  // configuration of the audiences; the rest of the graph is the same for each format.
  TRY(validation::v2::build_validation_node(
      builder.elements, "audiences", "audiences",
      media_common::audiences_validation_config(room.matching_id_format, room.hash_matching_id_with,
                                                traits.keyed_audiences),
      builder.driver_attestation_id, builder.driver_protocol, builder.python_attestation_id,
      builder.python_protocol));
  builder.elements.push_back(media_common::leaf_node("matching", true, window));
  builder.elements.push_back(media_common::leaf_node("segments", true, window));
  builder.elements.push_back(media_common::leaf_node("demographics", false, window));
  builder.elements.push_back(media_common::leaf_node("embeddings", false, window));
  builder.elements.push_back(media_common::leaf_node("activated_audiences.json", false, window));

  add_ingest_nodes(builder, traits);

  // The package mounts refer to this node by name. The archive and package traits must change
  // together: the bytes come from the one, the mounted file name and the directory the scripts
  // import from come from the other.
  builder.elements.push_back(build_static_content_node("pv_media_dcr", support::archive(traits.archive),
                                                       builder.driver_attestation_id, builder.driver_protocol));
  // Mounted by no node; the room carries it all the same.
  builder.elements.push_back(build_static_content_node("media_data_room_config.json", "{}",
                                                       builder.driver_attestation_id, builder.driver_protocol));

  // Each computation is moved from, which is fine because the list is a temporary of this loop.
  for (auto& computation : computations(traits)) add_computation(builder, traits, std::move(computation));

  // Grants do not become elements here; they gather per role in builder.permissions until the room
  // is closed.
  add_role_permissions(builder.permissions, grants(traits));
  if (room.enable_audit_log_retrieval) {
    add_role_permissions(builder.permissions, {{Permission{proto::RetrieveAuditLogPermission{}}, kEveryone}});
  }
  // Development computations are opened to the publisher alone, whereas the audit log above goes
  // to all four roles.
  if (room.enable_dev_computations) {
    add_role_permissions(builder.permissions,
                         {{Permission{proto::ExecuteDevelopmentComputePermission{}}, kPublisher}});
  }

  builder.elements.push_back(media_common::pv_pki_authentication_method(room.authentication_root_certificate_pem));
  return ok();
}

Status build_nodes(DataRoomBuilder& builder) { return build_nodes(builder, traits()); }

}  // namespace tamric::lookalike_media::v0
