/*
 * Calls the shared helpers directly and compares their results with values built in code: the base
 * permissions, the enclave specifications added to a configuration, the participant index, the
 * SQLite worker configuration and the node lookups. Small builders ahead of the tests supply
 * encoded attestations and sample nodes. Failures are compared by their whole message, and where a
 * decoder's own text is part of it, that text is obtained by calling the decoder.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "codec/base64.h"
#include "data_science/shared/enclave_specification.h"
#include "data_science/shared/participants.h"
#include "data_science/shared/permissions.h"
#include "data_science/v4/shared/lookups.h"
#include "data_science/v4/shared/sqlite_worker.h"
#include "json/json.h"
#include "proto/attestation_specification.h"
#include "proto/codec.h"

namespace tamric::data_science {
namespace data_science_shared_helpers_test {
namespace {

// The permission kinds by their position in proto::Permission (case number - 1).
std::vector<std::size_t> kinds(const std::vector<proto::Permission>& permissions) {
  std::vector<std::size_t> out;
  // The index of a variant starts at 0, so 1 is added to get the case number. A permission without
  // a case becomes 0 instead of being skipped, so it shows up as a mismatch in the comparison.
  for (const auto& p : permissions) out.push_back(p.permission.has_value() ? p.permission->index() + 1 : 0);
  return out;
}

// Order is part of the check: the lists are compared element by element, so the same permissions
// in another order fail.
TEST(BaseUserPermissions, FlagsAppendInTheirFixedOrder) {
  // Status 5, audit log 4, data room 3, published datasets 7, dry run 8,
  // CAS 13, read auxiliary 14; development 10; merge signature 9, merge 11.
  const std::vector<std::size_t> base = {5, 4, 3, 7, 8, 13, 14};
  struct Row {
    bool development, interactive;
    std::vector<std::size_t> extra;
  };
  // The four combinations of the two flags. With both set, the development permission comes before
  // the two interactive ones, giving 10, 9, 11 after the base.
  for (const Row& row : std::vector<Row>{{false, false, {}},
                                         {true, false, {10}},
                                         {false, true, {9, 11}},
                                         {true, true, {10, 9, 11}}}) {
    SCOPED_TRACE(std::to_string(row.development) + "/" + std::to_string(row.interactive));
    // A fresh copy for each row, so that the extras of one row do not reach the next.
    auto expected = base;
    expected.insert(expected.end(), row.extra.begin(), row.extra.end());
    EXPECT_EQ(kinds(shared::base_user_permissions(row.development, row.interactive)), expected);
  }
}

// Encodes a specification as the helper under test expects it: the message behind its length, then
// base64. The trailer lands after the message but inside the base64 text, where the length tells a
// decoder to stop before it.
std::string attestation_base64(const proto::AttestationSpecification& spec, std::string trailer = "") {
  return codec::base64_encode(proto::encode_length_delimited(spec) + trailer);
}

// Gives a specification with recognisable content. The root certificate is only a short text,
// which is enough because the tests compare it and do not parse it.
proto::AttestationSpecification nitro() {
  proto::AttestationSpecification spec;
  proto::AttestationSpecificationAwsNitro n;
  n.nitro_root_ca_der = "root";
  spec.attestation_specification.emplace(std::in_place_type<proto::AttestationSpecificationAwsNitro>, n);
  return spec;
}

TEST(AddEnclaveSpecification, AppendsTheElementUnprefixedAndRecordsTheProtocol) {
  std::vector<proto::ConfigurationElement> elements;
  shared::WorkerProtocols protocols;
  // The text "ignored" follows the encoded message, so success here also shows that bytes past the
  // stated length do no harm.
  ASSERT_TRUE(shared::add_enclave_specification({"driver", attestation_base64(nitro(), "ignored"), 3}, elements,
                                                protocols)
                  .has_value());
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements[0].id, "driver");
  ASSERT_TRUE(elements[0].element.has_value());
  // Comparing with a newly built specification shows that the whole message survived the encoding,
  // the decoding and the trailer.
  EXPECT_TRUE(std::get<proto::AttestationSpecification>(*elements[0].element) == nitro());
  EXPECT_EQ(protocols, (shared::WorkerProtocols{{"driver", 3}}));

  // A repeated id gives a second element; the map keeps the later protocol.
  ASSERT_TRUE(shared::add_enclave_specification({"driver", "AA==", 7}, elements, protocols).has_value());
  // The list grows on a repeated id while the map keeps one entry per id, so the two may differ in
  // size.
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[1].id, "driver");
  // A zero length prefix is an AttestationSpecification without any case.
  EXPECT_FALSE(std::get<proto::AttestationSpecification>(*elements[1].element).attestation_specification);
  // Protocol 7 has replaced the 3 recorded by the first call.
  EXPECT_EQ(protocols, (shared::WorkerProtocols{{"driver", 7}}));
}

// A failed call must have no partial effect, whichever decoding step it fails in.
TEST(AddEnclaveSpecification, FailuresLeaveTheCollectionsAlone) {
  struct Row {
    std::string base64, message;
  };
  // The first byte promises a message of five bytes, but only one byte follows.
  const std::string length_past_end = codec::base64_encode(std::string("\x05\x0a", 2));
  // The rows fail at different steps. "!!" is not base64. The empty string is valid base64 but
  // yields no bytes, so the length is missing. The last one decodes to a length that runs past the
  // end. The wording before the colon tells the base64 step from the message step.
  for (const Row& row : std::vector<Row>{
           {"!!", "Failed to decode base64 attestation spec 'e': " + codec::base64_decode("!!").error().message},
           {"", "Failed to decode attestation spec 'e': " +
                    proto::decode_length_delimited<proto::AttestationSpecification>("").error().text()},
           {length_past_end,
            "Failed to decode attestation spec 'e': " +
                proto::decode_length_delimited<proto::AttestationSpecification>(std::string("\x05\x0a", 2))
                    .error()
                    .text()},
       }) {
    SCOPED_TRACE(row.base64);
    // Both collections start with an entry, and the map already holds the id being added. An early
    // append would change the size, and an early write would turn protocol 1 into 9.
    std::vector<proto::ConfigurationElement> elements(1);
    shared::WorkerProtocols protocols{{"e", 1}};
    auto result = shared::add_enclave_specification({"e", row.base64, 9}, elements, protocols);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, row.message);
    EXPECT_EQ(elements.size(), 1u);
    EXPECT_EQ(protocols, (shared::WorkerProtocols{{"e", 1}}));
  }
  // The rows above take the decoders' texts as they come, so these two checks pin how those texts
  // begin.
  EXPECT_TRUE(codec::base64_decode("!!").error().message.starts_with("Invalid byte "));
  EXPECT_TRUE(proto::decode_length_delimited<proto::AttestationSpecification>("")
                  .error()
                  .text()
                  .starts_with("failed to decode Protobuf message: "));
}

TEST(IndexParticipantsByUser, TheLaterParticipantOfAUserWins) {
  auto first = *json::from_str<Participant>(R"({"user":"a@x","permissions":[{"manager":{}}]})");
  auto other = *json::from_str<Participant>(R"({"user":"b@x","permissions":[]})");
  auto second = *json::from_str<Participant>(R"({"user":"a@x","permissions":[{"analyst":{"nodeId":"n"}}]})");
  // The entry sits under z@x although its participant is b@x, which shows that existing entries
  // are not keyed anew.
  shared::ParticipantsByUser index{{"z@x", other}};
  shared::index_participants_by_user({first, other, second}, index);
  // One entry was there before, and three participants with two distinct users add two more.
  ASSERT_EQ(index.size(), 3u);
  // The later participant replaces the earlier one as a whole: the permissions are not merged, so
  // the manager permission is gone and only the analyst one is left.
  EXPECT_EQ(index.at("a@x"), second);
  EXPECT_EQ(index.at("b@x"), other);
  EXPECT_EQ(index.at("z@x"), other);  // entries already there stay
}

// A type local to this test. The configuration builder accepts it, so it works with any element
// that offers these two members by name, and renaming them here would break the call.
struct Resolved {
  std::string table_name;
  std::string output;
};

TEST(BuildSqliteWorkerConfiguration, MapsTablesInOrderWithoutFilterOrConstraints) {
  // No tables is a valid input: the statement passes through and the mappings stay empty.
  auto empty = v4::shared::build_sqlite_worker_configuration("SELECT 1", std::vector<Resolved>{});
  EXPECT_EQ(empty.statement, "SELECT 1");
  EXPECT_FALSE(empty.privacy_filter.has_value());
  EXPECT_TRUE(empty.constraints.empty());
  EXPECT_TRUE(empty.table_dependency_mappings.empty());

  auto two = v4::shared::build_sqlite_worker_configuration(
      "SELECT * FROM sales JOIN stores", std::vector<Resolved>{{"sales", "s_leaf"}, {"stores", "st_container"}});
  ASSERT_EQ(two.table_dependency_mappings.size(), 2u);
  // The table name is kept and the output becomes the dependency. Order follows the input, so
  // sales comes first.
  EXPECT_EQ(two.table_dependency_mappings[0].table_name, "sales");
  EXPECT_EQ(two.table_dependency_mappings[0].dependency, "s_leaf");
  EXPECT_EQ(two.table_dependency_mappings[1].table_name, "stores");
  EXPECT_EQ(two.table_dependency_mappings[1].dependency, "st_container");
}

// Supplies one raw leaf, one table leaf and one computation node. Ids are lower case and names
// upper case, so a lookup that returns the wrong one of the two is noticed.
shared::NodeMap<NodeV2> sample_nodes() {
  auto leaf = [](std::string id, std::string name, bool table) {
    LeafNodeV2 leaf;
    // Without this switch the leaf keeps the kind it is constructed with, which the lookups below
    // resolve as a raw leaf.
    if (table) leaf.kind.value.emplace<TableLeafNodeV2>();
    return NodeV2{id, name, NodeKindV2{leaf}};
  };
  NodeV2 sql{"q", "Q", NodeKindV2{ComputationNodeV2{}}};
  return {{"a", leaf("a", "A", false)}, {"t", leaf("t", "T", true)}, {"q", sql}};
}

TEST(NodeLookups, LeavesResolveToTheirComputeNode) {
  const auto nodes = sample_nodes();
  ASSERT_EQ(nodes.size(), 3u);
  // A raw leaf resolves to its own id, while a table leaf gets a suffix, so "t" becomes "t_leaf".
  // A computation node and an unknown id both give no value, so a caller cannot tell the two apart
  // from this result.
  EXPECT_EQ(v4::shared::resolve_leaf_node_id("a", nodes), std::optional<std::string>("a"));
  EXPECT_EQ(v4::shared::resolve_leaf_node_id("t", nodes), std::optional<std::string>("t_leaf"));
  EXPECT_EQ(v4::shared::resolve_leaf_node_id("q", nodes), std::nullopt);
  EXPECT_EQ(v4::shared::resolve_leaf_node_id("missing", nodes), std::nullopt);

  // The lookup goes by id and gives the node's name. Unlike the leaf lookup, it reports an unknown
  // id as an error with a message.
  EXPECT_EQ(*v4::shared::find_node("t", nodes), "T");
  auto missing = v4::shared::find_node("missing", nodes);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message, "Node not found");
}

TEST(NodeLookups, NotFoundTexts) {
  EXPECT_EQ(v4::shared::format_no_enclave_specification_found("py"), "No enclave specification found for 'py'");
  EXPECT_EQ(v4::shared::format_no_node_found("n1"), "No node found for 'n1'");
  S3SinkComputationNode sink;
  // For an S3 sink the id in the message is that of the upload dependency, so this is the only
  // member that needs setting.
  sink.upload_dependency_id = "up";
  EXPECT_EQ(v4::shared::format_no_node_found_for_item(sink), "No node found for 'up'");
}

}  // namespace
}  // namespace data_science_shared_helpers_test
}  // namespace tamric::data_science
