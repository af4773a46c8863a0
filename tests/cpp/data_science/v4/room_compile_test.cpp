// Node, participant and room compilation of versions 4 and 5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_science/v4/data_room.h"
#include "data_science/v4/shared/node.h"
#include "data_science/v5/data_room.h"
#include "fixtures.h"
#include "proto/codec.h"
#include "proto/worker_configuration.h"

namespace tamric::data_science {
namespace data_science_v4_room_compile_test {
namespace {

using namespace testing;  // NOLINT
using Strings = std::vector<std::string>;
using v4::DataScienceDataRoomV4;
using v5::DataScienceDataRoomV5;

std::string static_room(const std::string& configuration) { return R"({"static":)" + configuration + "}"; }

// Keeps order and repeats, so comparing the result checks the sequence of the elements as well as
// their presence.
Strings ids(const std::vector<proto::ConfigurationElement>& elements) {
  Strings out;
  for (const auto& e : elements) out.push_back(e.id);
  return out;
}

// Gives the first element with the id, as a reference into the room, so the room must outlive the
// result. With repeated ids the later elements cannot be reached this way, and the duplicates test
// uses indexes instead.
const proto::ConfigurationElement& element(const proto::DataRoom& room, const std::string& id) {
  for (const auto& e : room.initial_configuration->elements) {
    if (e.id == id) return e;
  }
  panic("no element " + id);
}

// std::get throws when the element is of another kind, such as a specification or a user
// permission, which ends the test with a failure.
const proto::ComputeNode& compute_node(const proto::DataRoom& room, const std::string& id) {
  return std::get<proto::ComputeNode>(*element(room, id).element);
}
// Unwraps two variants, first the element to a compute node and then the node to a branch. It
// suits computation and static content nodes but throws for a leaf.
const proto::ComputeNodeBranch& branch(const proto::DataRoom& room, const std::string& id) {
  return std::get<proto::ComputeNodeBranch>(*compute_node(room, id).node);
}
// The id is that of the element, with its prefix: the user a@x is found under "participant_a@x".
const proto::UserPermission& user(const proto::DataRoom& room, const std::string& id) {
  return std::get<proto::UserPermission>(*element(room, id).element);
}

// Node configurations are stored as length-delimited messages. The caller picks M, and bytes that
// do not decode as that type stop the test with the decoder's message.
template <typename M>
M decode(const std::string& bytes) {
  auto m = proto::decode_length_delimited<M>(bytes);
  if (!m.has_value()) panic(m.error().text());
  return std::move(*m);
}

// A text that cannot be read has already been reported as a failure by read, and the compile then
// runs on a default room.
Result<v4::data_room::DataRoomCompileOutputV4> compile_v4(const std::string& room) {
  return v4::data_room::compile(read<DataScienceDataRoomV4>(room));
}

// The permissions as short names: "E:x" execute, "R:x" retrieve result,
// "L:x" leaf crud, "U" update status, "B" any base permission.
Strings grants(const proto::UserPermission& u) {
  // The order of the permissions is kept, because the tests compare whole sequences.
  Strings out;
  for (const auto& p : u.permissions) {
    std::visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, proto::ExecuteComputePermission>) {
            out.push_back("E:" + k.compute_node_id);
          } else if constexpr (std::is_same_v<K, proto::RetrieveComputeResultPermission>) {
            out.push_back("R:" + k.compute_node_id);
          } else if constexpr (std::is_same_v<K, proto::LeafCrudPermission>) {
            out.push_back("L:" + k.leaf_node_id);
          } else if constexpr (std::is_same_v<K, proto::UpdateDataRoomStatusPermission>) {
            out.push_back("U");
          } else {
            // Whatever is not one of the four kinds above ends up here, so a new kind of
            // permission would show as "B" and lengthen the base part.
            out.push_back("B");
          }
        },
        *p.permission);
  }
  return out;
}

// Each user starts with seven base permissions in a static room. If that number changes, the count
// of 10 in RoomShapes changes with it.
const Strings kBase(7, "B");
// Puts the expected grants after the base list, so a base permission placed later in the sequence
// makes the comparison fail.
Strings base_plus(const Strings& rest) {
  Strings out = kBase;
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

TEST(DataScienceV4Compile, SqliteSalesJoinExample) {
  // The join is listed before the two nodes it reads, so the compiler must know the nodes by id
  // before it compiles the first one. The elements still follow the listing order: two for the
  // join, seven for the table leaf, one for the SQL node.
  const std::string nodes = "[" + sqlite_node("sales_join", "Join", {{"a", "users"}, {"b", "totals"}}) + "," +
                            table_leaf("users", "Users") + "," + sql_node("totals", "Totals", {}) + "]";
  auto out = compile_v4(static_room(configuration(nodes, "[]")));
  ASSERT_TRUE(out.has_value()) << out.error().message;
  const auto& room = out->data_room;

  const auto& container = branch(room, "sales_join_container");
  EXPECT_EQ(compute_node(room, "sales_join_container").node_name, "Join");
  // The data nodes come first in table order, then the node's own configuration, then the check
  // nodes. For a table leaf the data is its validation output, so "users" becomes
  // "users_validation" and adds "users_validation_check" at the end. "totals" is a computation and
  // is used under its own id.
  EXPECT_EQ(container.dependencies,
            (Strings{"users_validation", "totals", "sales_join_configuration", "users_validation_check"}));
  EXPECT_EQ(container.output_format, proto::ComputeNodeFormat::Zip);
  // Protocol 4 is the one given to "sqlite" in kSpecs, which shows that the container runs under
  // that specification and not under the static one.
  EXPECT_EQ(container.protocol->version, 4u);
  EXPECT_EQ(container.attestation_specification_id, "sqlite");
  // The command and the mounts must agree: each --input or --config argument names a path that is
  // also mounted.
  const auto task = *decode<proto::ContainerWorkerConfiguration>(container.config).task;
  EXPECT_EQ(task.command,
            (Strings{"run-sql-worker", "--input", "Users", "--input", "Totals", "--config", "Join_configuration"}));
  // Each mount is flattened to path=dependency. The path is the name of the node, here "Users",
  // while the dependency is the id of the compiled node, here "users_validation". The table names
  // a and b do not occur here; they travel in the SQL configuration.
  Strings mounts;
  for (const auto& m : task.mount_points) mounts.push_back(m.path + "=" + m.dependency);
  EXPECT_EQ(mounts, (Strings{"Users=users_validation", "Totals=totals",
                             "Join_configuration=sales_join_configuration"}));
  EXPECT_EQ(task.output_path, "/output");
  // The fixture sets error logs on and success logs off, so these two checks would notice swapped
  // flags.
  EXPECT_TRUE(task.include_logs_on_error);
  EXPECT_FALSE(task.include_logs_on_success);
  // 2147483648 bytes is 2 times 1024 cubed, or 2 GiB.
  EXPECT_EQ(task.minimum_container_memory_size, std::optional<std::uint64_t>(2147483648ULL));
  EXPECT_EQ(task.extra_chunk_cache_size_to_available_memory_ratio, std::optional<float>(1.0F));

  // The SQL settings of a SQLite node live in a separate static content node, which has no inputs
  // and runs under protocol 1, that of "static".
  const auto& configuration_node = branch(room, "sales_join_configuration");
  EXPECT_EQ(compute_node(room, "sales_join_configuration").node_name, "Join_configuration");
  EXPECT_TRUE(configuration_node.dependencies.empty());
  EXPECT_EQ(configuration_node.output_format, proto::ComputeNodeFormat::Raw);
  EXPECT_EQ(configuration_node.protocol->version, 1u);
  const auto content = decode<proto::StaticContentConfiguration>(configuration_node.config);
  // Two layers are decoded: the node's config is a static content message, and the content inside
  // it is a length-delimited SQL worker configuration of its own.
  const auto sql = decode<proto::SqlWorkerConfiguration>(std::get<proto::StaticContent>(*content.configuration).content);
  const auto& computation = std::get<proto::SqlComputationConfiguration>(*sql.configuration);
  EXPECT_EQ(computation.statement, "SELECT * FROM a");
  EXPECT_FALSE(computation.privacy_filter.has_value());
  ASSERT_EQ(computation.table_dependency_mappings.size(), 2u);
  // The mapping ties the table name used in the statement to the id of the node that supplies the
  // rows, in the order the tables were given.
  EXPECT_EQ(computation.table_dependency_mappings[0].table_name, "a");
  EXPECT_EQ(computation.table_dependency_mappings[0].dependency, "users_validation");
  EXPECT_EQ(computation.table_dependency_mappings[1].table_name, "b");
  EXPECT_EQ(computation.table_dependency_mappings[1].dependency, "totals");

  // Elements in order: specifications, the nodes' elements, authentication.
  EXPECT_EQ(ids(room.initial_configuration->elements),
            (Strings{"static", "python", "sql", "sqlite", "sales_join_configuration", "sales_join_container",
                     "users_leaf", "__validation_script", "__validation_check", "users_validation_config",
                     "users_validation", "users_validation_report", "users_validation_check", "totals",
                     "authentication_method"}));
}

TEST(DataScienceV4Compile, SqlNode) {
  // Two tables read the same raw leaf and a third reads a table leaf, which covers repeated inputs
  // and the extra check dependency in one node.
  const std::string nodes = "[" + sql_node("s", "S", {{"t", "raw"}, {"u", "raw"}, {"v", "tab"}}, R"({"minimumRowsCount":0})") +
                            "," + raw_leaf("raw", "Raw") + "," + table_leaf("tab", "Tab") + "]";
  auto out = compile_v4(static_room(configuration(nodes, "[]")));
  ASSERT_TRUE(out.has_value()) << out.error().message;
  const auto& b = branch(out->data_room, "s");
  EXPECT_EQ(compute_node(out->data_room, "s").node_name, "S");
  // Nothing de-duplicated; a table leaf adds its check node.
  EXPECT_EQ(b.dependencies, (Strings{"raw", "raw", "tab_validation", "tab_validation_check"}));
  EXPECT_EQ(b.output_format, proto::ComputeNodeFormat::Zip);
  // Protocol 3 comes from the "sql" specification.
  EXPECT_EQ(b.protocol->version, 3u);
  // Unlike the SQLite node, a SQL node carries its configuration itself, so one decode is enough
  // and no separate configuration node exists.
  const auto sql = decode<proto::SqlWorkerConfiguration>(b.config);
  const auto& computation = std::get<proto::SqlComputationConfiguration>(*sql.configuration);
  // A count of 0 still gives a privacy filter.
  ASSERT_TRUE(computation.privacy_filter.has_value());
  // Zero must survive as a value: a filter with count 0 is not the same as a null filter, which
  // leaves the optional empty.
  EXPECT_EQ(computation.privacy_filter->minimum_rows_count, 0u);
  // Index 2 is the table "v". It reads the validated data in "tab_validation", while the check
  // node is a dependency without being a table source.
  EXPECT_EQ(computation.table_dependency_mappings[2].dependency, "tab_validation");
}

TEST(DataScienceV4Compile, HashedColumnsReachTheValidationAsDigests) {
  // The leaf is written out by hand because table_leaf gives a single STRING column without
  // hashWith. The second column pairs a string data type with the INTEGER format, so the two
  // settings cannot be confused.
  const std::string leaf =
      R"({"id":"h","name":"H","kind":{"leaf":{"isRequired":false,"kind":{"table":{"columns":[)"
      R"({"name":"mail","dataFormat":{"isNullable":false,"dataType":"string"},)"
      R"("validation":{"formatType":"EMAIL","allowNull":false,"hashWith":"SHA256_HEX"}},)"
      R"({"name":"n","dataFormat":{"isNullable":true,"dataType":"string"},)"
      R"("validation":{"formatType":"INTEGER","allowNull":true}}],)"
      R"("validationNode":{"staticContentSpecificationId":"static","pythonSpecificationId":"python",)"
      R"("validation":{"allowEmpty":false}}}}}}})";
  auto out = compile_v4(static_room(configuration("[" + leaf + "]", "[]")));
  ASSERT_TRUE(out.has_value()) << out.error().message;
  // The validation settings are JSON text inside a static content node, so one decode reaches
  // them.
  const auto content = decode<proto::StaticContentConfiguration>(branch(out->data_room, "h_validation_config").config);
  // The first column loses both EMAIL and hashWith and becomes HASH_SHA256_HEX, since the
  // validation sees digests and not mail addresses. The second keeps INTEGER from its validation,
  // not the data type. The allowEmpty setting of the leaf moves under "table".
  EXPECT_EQ(std::get<proto::StaticContent>(*content.configuration).content,
            R"({"version":"v0","config":{"columns":[{"formatType":"HASH_SHA256_HEX","allowNull":false},)"
            R"({"formatType":"INTEGER","allowNull":true}],"table":{"allowEmpty":false}}})");
}

TEST(DataScienceV4Compile, NodeFailures) {
  // The nodes are a raw JSON array, and the error is the whole message, compared exactly.
  struct Case {
    std::string nodes;
    std::string error;
  };
  // Several cases hold more than one error to fix which is reported. Unknown node 'x' comes before
  // unknown node 'y' and before the unknown specification, and a post node is refused before its
  // specification or dependency is looked up. In the case with the NUL character the expected text
  // is joined from parts, because a plain literal would be cut off at that character.
  const std::vector<Case> cases{
      {"[" + sql_node("s", "S", {{"t", "x"}, {"u", "y"}}, "null", "nope") + "]", "No node found for 'x'"},
      {"[" + sql_node("s", "S", {}, "null", "nope") + "]", "No enclave specification found for 'nope'"},
      {"[" + sql_node("s", "S", {}, R"({"minimumRowsCount":-3})") + "]",
       "Invalid minimumRowsCount '-3': it cannot be negative"},
      {"[" + table_leaf("t", "T", "nopython") + "]", "No python enclave specification found for 'nopython'"},
      {"[" + sqlite_node("q", "Q", {{"a", "missing"}}) + "]", "No node found for 'missing'"},
      // Names that become paths below /input.
      {"[" + sqlite_node("q", "Q", {{"a", "r"}}) + "," + raw_leaf("r", "../etc") + "]",
       "Invalid name '../etc': it cannot be used as a file name"},
      {"[" + sqlite_node("q", "Q", {{"a", "r"}}) + "," + raw_leaf("r", "..") + "]",
       "Invalid name '..': it cannot be used as a file name"},
      {"[" + sqlite_node("q", "Q", {{"a", "r"}}) + "," + raw_leaf("r", "") + "]",
       "Invalid name '': it cannot be used as a file name"},
      {"[" + sqlite_node("q", "Q", {{"a", "r"}}) + "," + raw_leaf("r", "a\\u0000b") + "]",
       std::string("Invalid name 'a") + '\0' + "b': it cannot be used as a file name"},
      {"[" + sqlite_node("q", "a/b", {}) + "]", "Invalid name 'a/b': it cannot be used as a file name"},
      {R"([{"id":"p","name":"P","kind":{"computation":{"kind":{"post":{"specificationId":"x","dependency":"y",)"
       R"("useMockBackend":false}}}}}])",
       "Post computation nodes no longer supported"},
  };
  for (const auto& c : cases) {
    // Prints the node list with a failure, so the case can be found in the table.
    SCOPED_TRACE(c.nodes);
    auto out = compile_v4(static_room(configuration(c.nodes, "[]")));
    // This check must be fatal, since the next line reads the error, which exists just when the
    // compile failed.
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message, c.error);
  }
}

TEST(DataScienceV4Compile, TableLeafFailureKeepsLeafElement) {
  // compile_node is called directly here because a failed room compile hands back an error and no
  // elements, so the partial result could not be seen.
  v4::shared::Elements elements;
  v4::shared::NodeMap nodes;
  auto node = read<NodeV2>(table_leaf("t", "T"));
  nodes.emplace("t", node);
  // The map gives the protocol for each known specification id. "python" is left out, so the leaf
  // fails when it reaches its validation part.
  auto status = v4::shared::compile_node(node, elements, {{"static", 1}}, nodes);
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().message, "No python enclave specification found for 'python'");
  // The leaf element was appended before the failure and is not rolled back, so after an error a
  // caller must not take the list as unchanged.
  EXPECT_EQ(ids(elements), (Strings{"t_leaf"}));
  // The static content specification need not be known.
  elements.clear();
  // With "python" known and "static" missing the leaf compiles. Protocol 7 is used nowhere else,
  // so finding it on the last element shows that it came from this map.
  ASSERT_TRUE(v4::shared::compile_node(node, elements, {{"python", 7}}, nodes).has_value());
  EXPECT_EQ(std::get<proto::ComputeNodeBranch>(*std::get<proto::ComputeNode>(*elements.back().element).node)
                .protocol->version,
            7u);
}

TEST(DataScienceV4Compile, PermissionSequences) {
  // The list has a raw leaf, a SQL node, a SQLite node and two table leaves. The second table leaf
  // is needed to see how the delayed grants of several owners are ordered.
  const std::string nodes = "[" + table_leaf("t", "T") + "," + raw_leaf("r", "R") + "," +
                            sql_node("s", "S", {}) + "," + sqlite_node("q", "Q", {}) + "," + table_leaf("u", "U") + "]";
  struct Case {
    std::string permissions;
    Strings expected;  // after the base list
  };
  // The four grants that owning a table leaf adds at the end of the list: the check node first,
  // then the report, each with retrieve before execute.
  const Strings u_validation{"R:u_validation_check", "E:u_validation_check", "R:u_validation_report",
                             "E:u_validation_report"};
  // An owner of a raw leaf gets all three grants on its id. For a table leaf the crud grant is on
  // "t_leaf" and the other two on "t_validation". An analyst of the same leaf gets execute and
  // retrieve on "t_validation" but nothing on the check or report. On a SQLite node the grants
  // name the container, so "q" becomes "q_container", and a manager gets the status update.
  const std::vector<Case> cases{
      {"[]", {}},
      {R"([{"dataOwner":{"nodeId":"r"}}])", {"L:r", "E:r", "R:r"}},
      {R"([{"dataOwner":{"nodeId":"t"}}])",
       {"L:t_leaf", "E:t_validation", "R:t_validation", "R:t_validation_check", "E:t_validation_check",
        "R:t_validation_report", "E:t_validation_report"}},
      {R"([{"dataOwner":{"nodeId":"t"}},{"analyst":{"nodeId":"s"}}])",
       {"L:t_leaf", "E:t_validation", "R:t_validation", "E:s", "R:s", "R:t_validation_check", "E:t_validation_check",
        "R:t_validation_report", "E:t_validation_report"}},
      // The validation grants follow all others, in their owners' order, repeats included.
      {R"([{"dataOwner":{"nodeId":"u"}},{"dataOwner":{"nodeId":"r"}},{"dataOwner":{"nodeId":"t"}},)"
       R"({"dataOwner":{"nodeId":"u"}}])",
       {"L:u_leaf", "E:u_validation", "R:u_validation", "L:r", "E:r", "R:r", "L:t_leaf", "E:t_validation",
        "R:t_validation", "L:u_leaf", "E:u_validation", "R:u_validation", u_validation[0], u_validation[1],
        u_validation[2], u_validation[3], "R:t_validation_check", "E:t_validation_check", "R:t_validation_report",
        "E:t_validation_report", u_validation[0], u_validation[1], u_validation[2], u_validation[3]}},
      {R"([{"analyst":{"nodeId":"t"}},{"analyst":{"nodeId":"q"}},{"manager":{}},{"analyst":{"nodeId":"q"}}])",
       {"E:t_validation", "R:t_validation", "E:q_container", "R:q_container", "U", "E:q_container", "R:q_container"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.permissions);
    auto out = compile_v4(static_room(configuration(nodes, "[" + participant("a@x", c.permissions) + "]")));
    ASSERT_TRUE(out.has_value()) << out.error().message;
    const auto& u = user(out->data_room, "participant_a@x");
    EXPECT_EQ(u.email, "a@x");
    EXPECT_EQ(u.authentication_method_id, "authentication_method");
    // The whole sequence is compared, so order and repeats count: the analyst permission on "q"
    // given twice must yield its two grants twice.
    EXPECT_EQ(grants(u), base_plus(c.expected));
  }
  // The node "s" exists but is a computation, and a data owner must own a leaf, so it is reported
  // as not found. The same permission list with a valid manager entry first still fails at the
  // unknown analyst node.
  for (const auto& [permissions, error] : std::vector<std::pair<std::string, std::string>>{
           {R"([{"dataOwner":{"nodeId":"s"}}])", "No node found for 's'"},
           {R"([{"manager":{}},{"analyst":{"nodeId":"zz"}}])", "No node found for 'zz'"},
           {R"([{"dataOwner":{"nodeId":"zz"}}])", "No node found for 'zz'"},
       }) {
    auto out = compile_v4(static_room(configuration(nodes, "[" + participant("a@x", permissions) + "]")));
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message, error);
  }
}

TEST(DataScienceV4Compile, RoomShapes) {
  // Nothing at all: the authentication element alone.
  auto empty = compile_v4(static_room(configuration("[]", "[]", "", "[]")));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(ids(empty->data_room.initial_configuration->elements), (Strings{"authentication_method"}));
  EXPECT_EQ(empty->data_room.id, "room");
  EXPECT_EQ(empty->data_room.name, "Room");
  EXPECT_EQ(empty->data_room.description, "A room");
  EXPECT_TRUE(std::holds_alternative<proto::StaticDataRoomPolicy>(*empty->data_room.governance_protocol->policy));
  const auto& auth = std::get<proto::AuthenticationMethod>(*element(empty->data_room, "authentication_method").element);
  // The root certificate goes into pv_pki, and a null secret leaves dcr_secret unset. The two
  // cases below check that empty strings are still set.
  EXPECT_FALSE(auth.personal_pki.has_value());
  EXPECT_EQ(auth.pv_pki->root_certificate_pem, "PEM");
  EXPECT_FALSE(auth.dcr_secret.has_value());
  // A static room has the static policy, a context that is not interactive and no commits; the
  // interactive room further down shows the opposite settings.
  EXPECT_FALSE(empty->context.interactive);
  EXPECT_TRUE(empty->commits.empty());

  std::string no_pem = configuration("[]", "[]", "", "[]");
  // 5 is the length of "PEM" with its quotes, so the whole JSON string is replaced by an empty
  // one.
  no_pem.replace(no_pem.find(R"("PEM")"), 5, R"("")");
  auto empty_pem = compile_v4(static_room(no_pem));
  ASSERT_TRUE(empty_pem.has_value());
  const auto& pem_auth =
      std::get<proto::AuthenticationMethod>(*element(empty_pem->data_room, "authentication_method").element);
  ASSERT_TRUE(pem_auth.pv_pki.has_value());
  // An empty certificate still produces the pv_pki message; it is not treated as absent.
  EXPECT_EQ(pem_auth.pv_pki->root_certificate_pem, "");

  // The argument is the JSON text of an empty string. It must give a secret with an empty id,
  // unlike null, which gives no secret.
  auto secret = compile_v4(static_room(configuration("[]", "[]", "", "[]", R"("")")));
  ASSERT_TRUE(secret.has_value());
  EXPECT_EQ(std::get<proto::AuthenticationMethod>(*element(secret->data_room, "authentication_method").element)
                .dcr_secret->dcr_secret_id,
            "");
  auto bad_secret = compile_v4(static_room(configuration("[]", "[]", "", "[]", R"("a!")")));
  ASSERT_FALSE(bad_secret.has_value());
  // Finding the prefix at position 0 tests that the message starts with it. The rest comes from
  // the base64 decoder and is left open.
  EXPECT_EQ(bad_secret.error().message.rfind("Failed to decode dcr secret id: ", 0), 0u) << bad_secret.error().message;

  // Interactive without commits; development and merge permissions.
  const std::string interactive = R"({"interactive":{"initialConfiguration":)" +
                                  configuration("[]", "[" + participant("a@x", "[]") + "]", "", "[]", "null", true) +
                                  R"(,"commits":[],"enableAutomergeFeature":true}})";
  auto out = compile_v4(interactive);
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(std::holds_alternative<proto::AffectedDataOwnersApprovePolicy>(*out->data_room.governance_protocol->policy));
  // The participant has no permissions of its own, so the 10 are the seven base permissions plus
  // three that come with this room's interactive, development and automerge settings.
  EXPECT_EQ(user(out->data_room, "participant_a@x").permissions.size(), 10u);
  EXPECT_TRUE(out->context.interactive);
  EXPECT_TRUE(out->context.enable_development);
  // The history starts empty when the room has no commits.
  EXPECT_TRUE(out->context.history.empty());
  // The output also hands back the document, which must equal the one that was read, so compiling
  // may not alter it.
  EXPECT_EQ(out->room, read<DataScienceDataRoomV4>(interactive));
}

TEST(DataScienceV4Compile, DuplicatesAreKept) {
  // A repeated specification id, node id and user each compile in turn.
  const std::string specs = "[" + spec("sql", 3) + "," + spec("sql", 9) + "]";
  // The two nodes share an id but are of different kinds, so each has to be compiled from its own
  // data and not from what a lookup by id returns.
  const std::string nodes = "[" + raw_leaf("n", "First") + "," + sql_node("n", "Second", {}) + "]";
  const std::string participants = "[" + participant("a@x", R"([{"analyst":{"nodeId":"n"}}])") + "," +
                                   participant("a@x", R"([{"manager":{}}])") + "]";
  auto out = compile_v4(static_room(configuration(nodes, participants, "", specs)));
  ASSERT_TRUE(out.has_value()) << out.error().message;
  // Specifications, nodes, authentication and participants follow one another in that order, with
  // repeats in place. The indexes used below depend on this list.
  EXPECT_EQ(ids(out->data_room.initial_configuration->elements),
            (Strings{"sql", "sql", "n", "n", "authentication_method", "participant_a@x", "participant_a@x"}));
  const auto& elements = out->data_room.initial_configuration->elements;
  // The later specification's protocol, the later node's lookups.
  EXPECT_EQ(std::get<proto::ComputeNodeBranch>(*std::get<proto::ComputeNode>(*elements[3].element).node).protocol->version,
            9u);
  // Each entry for the user gets its own element with the base list and its own grants. They are
  // not merged.
  EXPECT_EQ(grants(std::get<proto::UserPermission>(*elements[5].element)), base_plus({"E:n", "R:n"}));
  EXPECT_EQ(grants(std::get<proto::UserPermission>(*elements[6].element)), base_plus({"U"}));
  // The map holds one entry per user with a single permission, so the two lists were not joined,
  // while the participants list keeps both entries.
  EXPECT_EQ(out->context.participants_by_user.at("a@x").permissions.size(), 1u);
  EXPECT_EQ(out->context.participants.size(), 2u);
}

TEST(DataScienceV4Compile, ConsumedRoomCompilesAsAHandedBackOne) {
  // A compile that keeps only its outputs moves the nodes into the context;
  // with a repeated id (found after other nodes moved) it copies them all, so
  // that each repeated node still compiles from its own data.
  const std::string participants =
      "[" + participant("a@x", R"([{"analyst":{"nodeId":"n"}},{"dataOwner":{"nodeId":"t"}}])") + "]";
  // The first list has no repeated id and takes the moving path. In the other two the id "n" comes
  // back in third place, once as a SQL node after a raw leaf and once as a table leaf after a raw
  // leaf, when earlier nodes have been passed. Both ids must occur in each list, because the
  // participant and the lookups below use them.
  const std::vector<std::string> node_lists = {
      "[" + table_leaf("t", "T") + "," + sql_node("n", "N", {{"a", "t"}}) + "]",
      "[" + table_leaf("t", "T") + "," + raw_leaf("n", "First") + "," + sql_node("n", "Second", {{"a", "t"}}) + "]",
      "[" + raw_leaf("n", "First") + "," + table_leaf("t", "T") + "," + table_leaf("n", "Again") + "]",
  };
  for (const auto& nodes : node_lists) {
    const std::string text =
        R"({"interactive":{"initialConfiguration":)" +
        configuration(nodes, participants, R"(,"enableAllowEmptyFilesInValidation":false)", kSpecs) +
        R"(,"commits":[],"enableAutomergeFeature":true}})";
    auto kept = v5::data_room::compile(read<DataScienceDataRoomV5>(text));
    // The text is read again for each compile, so the second one works on a document of its own
    // and cannot be affected by the first.
    auto consumed = v5::data_room::compile_consumed(read<DataScienceDataRoomV5>(text));
    ASSERT_TRUE(kept.has_value()) << kept.error().message;
    ASSERT_TRUE(consumed.has_value()) << consumed.error().message;
    // The compiled rooms must be equal whether the nodes were moved or copied.
    EXPECT_TRUE(kept->data_room == consumed->data_room) << nodes;
    // The hand-back is checked for the ordinary compile alone, since the consuming one keeps just
    // its outputs.
    EXPECT_EQ(kept->room, read<DataScienceDataRoomV5>(text));
    ASSERT_EQ(consumed->context.nodes.size(), kept->context.nodes.size());
    // Compares the node data held in both contexts. A node emptied by a move before it was stored
    // would differ here, even where the compiled rooms agree.
    for (const char* id : {"t", "n"}) EXPECT_EQ(consumed->context.nodes.at(id), kept->context.nodes.at(id)) << id;
    ASSERT_EQ(consumed->context.participants.size(), 1u);
    EXPECT_EQ(consumed->context.participants_by_user.at("a@x").permissions.size(), 2u);
  }
}

TEST(DataScienceV4Compile, FirstFailureInPhaseOrder) {
  // The phases run as specifications, nodes, secret, participants. The room starts with an error
  // in each, and the calls below correct them one after another, so the next phase in line has to
  // report.
  const std::string bad_spec = R"([{"id":"bad","attestationProtoBase64":"!!","workerProtocol":1}])";
  const std::string bad_node = "[" + sql_node("s", "S", {{"t", "missing"}}) + "]";
  const std::string bad_participant = "[" + participant("a@x", R"([{"analyst":{"nodeId":"zz"}}])") + "]";
  auto spec_first = compile_v4(static_room(configuration(bad_node, bad_participant, "", bad_spec, R"("!")")));
  ASSERT_FALSE(spec_first.has_value());
  EXPECT_EQ(spec_first.error().message.rfind("Failed to decode base64 attestation spec 'bad': ", 0), 0u);
  // With good specifications the missing node is reported, although the secret and the participant
  // are still wrong.
  auto node_first = compile_v4(static_room(configuration(bad_node, bad_participant, "", kSpecs, R"("!")")));
  ASSERT_FALSE(node_first.has_value());
  EXPECT_EQ(node_first.error().message, "No node found for 'missing'");
  // With an empty node list the secret fails before the participant's unknown node is looked up.
  auto secret_first = compile_v4(static_room(configuration("[]", bad_participant, "", kSpecs, R"("!")")));
  ASSERT_FALSE(secret_first.has_value());
  EXPECT_EQ(secret_first.error().message.rfind("Failed to decode dcr secret id: ", 0), 0u);
}

TEST(DataScienceV4Compile, FlagsOnlyTravelInTheDocument) {
  const std::string nodes = "[" + table_leaf("t", "T") + "]";
  const std::string participants = "[" + participant("a@x", R"([{"dataOwner":{"nodeId":"t"}}])") + "]";
  const std::string plain = configuration(nodes, participants);
  std::string flagged = plain;
  for (const char* flag : {"enableServersideWasmValidation", "enableTestDatasets", "enablePostWorker",
                           "enableSqliteWorker", "enableSafePythonWorkerStacktrace"}) {
    // The configuration writes these flags as false without spaces. If a flag were missing from
    // the text, replace would throw on the failed search, so the loop cannot pass over it
    // silently.
    const std::string from = std::string("\"") + flag + "\":false";
    flagged.replace(flagged.find(from), from.size(), std::string("\"") + flag + "\":true");
  }
  auto a = compile_v4(static_room(plain));
  auto b = compile_v4(static_room(flagged));
  ASSERT_TRUE(a.has_value() && b.has_value());
  // The compiled rooms must be equal with the five flags off and on, so none of them has an effect
  // on the elements or the permissions.
  EXPECT_TRUE(a->data_room == b->data_room);
  // Compiling twice gives equal rooms.
  auto again = compile_v4(static_room(plain));
  EXPECT_TRUE(a->data_room == again->data_room);
}

TEST(DataScienceV5Compile, SameRoomAsV4WithTheV3Builder) {
  // A table leaf and a SQLite node that reads it bring the validation sub-graph, the check
  // dependency and the container into the comparison, and the data owner adds the validation
  // grants.
  const std::string nodes = "[" + table_leaf("t", "T") + "," + sqlite_node("q", "Q", {{"a", "t"}}) + "]";
  const std::string participants = "[" + participant("a@x", R"([{"dataOwner":{"nodeId":"t"}}])") + "]";
  auto v4_room = compile_v4(static_room(configuration(nodes, participants)));
  ASSERT_TRUE(v4_room.has_value()) << v4_room.error().message;
  // Each text starts with a comma because it is appended after the v4 members. Both values must
  // give the v4 room, so the flag has no effect on this compile.
  for (const char* allow : {",\"enableAllowEmptyFilesInValidation\":false", ",\"enableAllowEmptyFilesInValidation\":true"}) {
    auto v5_room = v5::data_room::compile(read<DataScienceDataRoomV5>(static_room(configuration(nodes, participants, allow))));
    ASSERT_TRUE(v5_room.has_value()) << v5_room.error().message;
    // The v2 and v3 builders place the same sub-graph.
    EXPECT_TRUE(v4_room->data_room == v5_room->data_room);
  }
}

}  // namespace
}  // namespace data_science_v4_room_compile_test
}  // namespace tamric::data_science
