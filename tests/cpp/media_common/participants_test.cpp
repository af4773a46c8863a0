// The participant checks and user permission elements of media insights and
// lookalike media rooms, and the node builders they share.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "media_common/nodes.h"
#include "media_common/participants.h"
#include "proto/codec.h"

namespace tamric::media_common {
namespace media_common_participants_test {
namespace {

// The defaults pass the participant checks: each main user is in the matching list and no address
// is in two lists. A case then changes just what it is about.
struct Lists {
  std::string main_publisher = "pub@x";
  std::string main_advertiser = "adv@x";
  std::vector<std::string> publishers = {"pub@x"};
  std::vector<std::string> advertisers = {"adv@x"};
  std::vector<std::string> observers;
  std::vector<std::string> agencies;
};

// The error message, or the ids of the appended elements joined by " ".
std::string outcome(const Lists& lists, const RolePermissions& roles = {}) {
  std::vector<proto::ConfigurationElement> elements;
  // Arguments go by position, main publisher before main advertiser. Both are strings, so swapping
  // them would compile and mix up the roles.
  const Participants participants{lists.main_publisher, lists.main_advertiser, lists.publishers,
                                  lists.advertisers,    lists.observers,       lists.agencies};
  auto status = append_participant_permissions(elements, participants, roles);
  if (!status.has_value()) return status.error().message;
  std::string ids;
  // Joined in append order, so the expected texts also fix the order of roles: advertiser,
  // publisher, observer, agency.
  for (const auto& element : elements) ids += (ids.empty() ? "" : " ") + element.id;
  return ids;
}

TEST(MediaParticipants, ChecksInOrderAndElementsPerAddress) {
  struct Case {
    std::string label;
    Lists lists;
    std::string expected;
  };
  // Starts from fresh defaults on each call, so a change made for one case does not reach the
  // next.
  auto with = [](auto change) {
    Lists lists;
    change(lists);
    return lists;
  };
  // Addresses are compared as written: "ADV@x" and " adv@x" do not count as adv@x, and PUB@x may
  // observe beside publisher pub@x. Lists in messages are printed quoted, with inner quotes and
  // backslashes escaped.
  const std::vector<Case> cases = {
      {"plain", {}, "permission_advertiser_adv@x permission_publisher_pub@x"},
      {"empty advertisers", with([](Lists& l) { l.advertisers.clear(); }),
       "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"},
      {"both main users missing: the advertiser is reported",
       with([](Lists& l) {
         // Neither main user is listed now; the advertiser is tested first, so the publisher's
         // message does not appear.
         l.advertisers = {"a@x", "b@x"};
         l.publishers = {"p@x"};
       }),
       R"(User adv@x is set as the main advertiser, however is not listed in the advertiser list ["a@x", "b@x"])"},
      {"main publisher missing", with([](Lists& l) { l.publishers = {"other@x"}; }),
       R"(User pub@x is set as the main publisher, however is not listed in the publisher list ["other@x"])"},
      {"quotes and backslashes escaped", with([](Lists& l) { l.publishers = {R"(q"\)"}; }),
       R"(User pub@x is set as the main publisher, however is not listed in the publisher list ["q\"\\"])"},
      {"comparison is exact", with([](Lists& l) { l.advertisers = {"ADV@x", " adv@x"}; }),
       R"(User adv@x is set as the main advertiser, however is not listed in the advertiser list ["ADV@x", " adv@x"])"},
      {"main publisher also an observer", with([](Lists& l) { l.observers = {"pub@x"}; }),
       "User pub@x cannot have multiple roles"},
      {"the first shared address of the earlier list is named",
       with([](Lists& l) {
         // Both z@x and y@x are shared, and the two lists hold them in opposite order. The result
         // names z@x, so the search follows the advertiser list.
         l.advertisers = {"adv@x", "z@x", "y@x"};
         l.agencies = {"y@x", "z@x"};
       }),
       "User z@x cannot have multiple roles"},
      {"advertiser and publisher are compared before observer and agency",
       with([](Lists& l) {
         // Two clashes at once: o@x as observer and agency, adv@x as advertiser and publisher. The
         // second is reported, so the order of the pair checks decides the message.
         l.observers = {"o@x"};
         l.agencies = {"o@x"};
         l.publishers = {"pub@x", "adv@x"};
       }),
       "User adv@x cannot have multiple roles"},
      {"case differs: two addresses",
       with([](Lists& l) { l.observers = {"PUB@x"}; }),
       "permission_advertiser_adv@x permission_publisher_pub@x permission_observer_PUB@x"},
      {"repeats within a list are kept",
       with([](Lists& l) {
         // A repeat inside one list is no role clash; it yields two elements with the same id.
         l.publishers = {"pub@x", "pub@x"};
         l.agencies = {"g@x"};
         l.observers = {"o@x"};
       }),
       "permission_advertiser_adv@x permission_publisher_pub@x permission_publisher_pub@x "
       "permission_observer_o@x permission_agency_g@x"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.lists), c.expected) << c.label;
}

TEST(MediaParticipants, EachAddressGetsItsRolesList) {
  RolePermissions roles;
  // The six marks say which role lists a permission joins. Here a has the first and fourth, b the
  // other four and c none, so the five lists checked below end up with one entry each and c leaves
  // no trace.
  add_role_permissions(roles, {{proto::Permission::leaf_crud("a"), {true, false, false, true, false, false}},
                               {proto::Permission::leaf_crud("b"), {false, true, true, false, true, true}},
                               {proto::Permission::leaf_crud("c"), {}}});
  EXPECT_EQ(roles.advertiser.size(), 1u);
  EXPECT_EQ(roles.publisher.size(), 1u);
  EXPECT_EQ(roles.observer.size(), 1u);
  EXPECT_EQ(roles.agency.size(), 1u);
  EXPECT_EQ(roles.data_partner, std::vector<proto::Permission>{proto::Permission::leaf_crud("b")});

  Lists lists;
  lists.agencies = {"g@x"};
  std::vector<proto::ConfigurationElement> elements;
  const Participants participants{lists.main_publisher, lists.main_advertiser, lists.publishers,
                                  lists.advertisers,    lists.observers,       lists.agencies};
  ASSERT_TRUE(append_participant_permissions(elements, participants, roles).has_value());
  // One advertiser, one publisher and one agency, with no observer, put the agency at index 2 and
  // the publisher at 1. Stopping on a wrong count keeps the indexing below in range.
  ASSERT_EQ(elements.size(), 3u);
  const auto& agency = std::get<proto::UserPermission>(*elements[2].element);
  EXPECT_EQ(agency.email, "g@x");
  EXPECT_EQ(agency.authentication_method_id, "authentication_method");
  ASSERT_EQ(agency.permissions.size(), 1u);
  EXPECT_EQ(agency.permissions[0], proto::Permission::leaf_crud("a"));
  EXPECT_EQ(std::get<proto::UserPermission>(*elements[1].element).permissions,
            std::vector<proto::Permission>{proto::Permission::leaf_crud("b")});
}

TEST(MediaParticipants, DataPartnersFollowTheirFlag) {
  using Emails = std::optional<std::vector<std::string>>;
  const std::vector<std::string> on = {"ENABLE_DATA_PARTNER"};
  // The feature name must match exactly, so the lower-case spelling switches nothing on, and
  // without the feature the emails are ignored. With it, a missing list is an error while an empty
  // one adds nothing. The call is given no other role lists, so pub@x is accepted, and the
  // repeated d2@x gets two elements.
  const struct {
    std::vector<std::string> features;
    Emails emails;
    std::string outcome;  // element ids, or the error
  } cases[] = {
      {{}, std::nullopt, ""},
      {{"enable_data_partner"}, std::nullopt, ""},
      {{}, Emails{{"d@x"}}, ""},
      {on, std::nullopt, "Data partner emails not provided"},
      {on, Emails{std::vector<std::string>{}}, ""},
      {on, Emails{{"d2@x", "pub@x", "d2@x"}},
       "permission_data_partner_d2@x permission_data_partner_pub@x permission_data_partner_d2@x "},
  };
  const std::vector<proto::Permission> permissions = {proto::Permission::leaf_crud("audiences")};
  for (const auto& c : cases) {
    std::vector<proto::ConfigurationElement> elements;
    auto done = append_data_partner_permissions(elements, c.features, c.emails, permissions);
    // Collects the error message, if there is one, then the ids with a space after each. Elements
    // appended despite an error would lengthen the text and fail the comparison, so the loop runs
    // either way.
    std::string outcome;
    if (!done.has_value()) outcome = done.error().message;
    for (const auto& element : elements) {
      outcome += element.id + " ";
      const auto& user = std::get<proto::UserPermission>(*element.element);
      EXPECT_EQ(element.id, "permission_data_partner_" + user.email);
      EXPECT_EQ(user.permissions, permissions);
      EXPECT_EQ(user.authentication_method_id, "authentication_method");
    }
    EXPECT_EQ(outcome, c.outcome) << c.outcome;
  }
}

TEST(MediaNodes, ElementShapes) {
  // The two enclaves differ in id and in version, so a node built with the wrong one fails its
  // checks.
  const NodeEnclave driver{"attestation_specification-d", 3};
  const NodeEnclave python{"attestation_specification-p", 4};
  // Checks what the branch nodes share, a name equal to the id and no rate limit. The branch is
  // returned as a copy because the elements passed in are temporaries that end with the calling
  // statement.
  auto branch = [](const proto::ConfigurationElement& e) {
    const auto& node = std::get<proto::ComputeNode>(*e.element);
    EXPECT_EQ(node.node_name, e.id);
    EXPECT_FALSE(node.rate_limiting.has_value());
    return std::get<proto::ComputeNodeBranch>(*node.node);
  };

  const auto file = branch(static_content_node("f", "bytes", driver));
  EXPECT_EQ(file.output_format, proto::ComputeNodeFormat::Raw);
  EXPECT_EQ(file.attestation_specification_id, "attestation_specification-d");
  EXPECT_EQ(file.protocol->version, 3u);
  EXPECT_TRUE(file.dependencies.empty());

  PythonNodeSpec spec;
  // Dependencies are the mounts' nodes in order, then the extra ones, with repeats kept: s, n, n
  // from here and n, c from the next line give s, n, n, n, c.
  spec.mounts = {{"run.py", "s"}, {"x", "n"}, {"y", "n"}};
  spec.extra_dependencies = {"n", "c"};
  spec.name = "p";
  spec.script_path = "/input/run.py";
  // The two switches are independent, so all four combinations run: skip governs the memory size
  // and chunk cache ratio, logs the two include_logs fields.
  for (const bool skip : {false, true}) {
    for (const bool logs : {false, true}) {
      spec.skip_resource_settings = skip;
      const auto node = branch(python_node(spec, logs, python));
      EXPECT_EQ(node.dependencies, (std::vector<std::string>{"s", "n", "n", "n", "c"}));
      EXPECT_EQ(node.output_format, proto::ComputeNodeFormat::Zip);
      EXPECT_EQ(node.attestation_specification_id, "attestation_specification-p");
      EXPECT_EQ(node.protocol->version, 4u);
      // Worker settings are stored in the node as encoded bytes and must be decoded before they
      // can be compared.
      auto worker = proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(node.config);
      ASSERT_TRUE(worker.has_value() && worker->task);
      EXPECT_EQ(worker->task->command, (std::vector<std::string>{"python3", "/input/run.py"}));
      EXPECT_EQ(worker->task->mount_points.size(), 3u);
      EXPECT_EQ(worker->task->include_logs_on_error, logs);
      EXPECT_EQ(worker->task->include_logs_on_success, logs);
      EXPECT_EQ(worker->task->minimum_container_memory_size.has_value(), !skip);
      EXPECT_EQ(worker->task->extra_chunk_cache_size_to_available_memory_ratio.has_value(), !skip);
    }
  }

  const auto parameter = std::get<proto::ComputeNode>(*parameter_node("q", true).element);
  EXPECT_TRUE(std::get<proto::ComputeNodeParameter>(*parameter.node).is_required);
  const auto leaf = std::get<proto::ComputeNode>(*leaf_node("l", false, window_rate_limit(5, 6)).element);
  EXPECT_FALSE(std::get<proto::ComputeNodeLeaf>(*leaf.node).is_required);
  // The second argument of window_rate_limit, 6, comes out as the maximum number of executions;
  // the first is not compared here.
  EXPECT_EQ(std::get<proto::WindowRateLimitingConfig>(*leaf.rate_limiting->method).num_max_executions, 6u);
}

}  // namespace
}  // namespace media_common_participants_test
}  // namespace tamric::media_common
