// Scripting, synthetic data, S3 sink, matching and post nodes of versions 4
// and 5, checked on the decoded elements.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data_science/v4/commit.h"
#include "data_science/v4/data_room.h"
#include "data_science/v4/shared/node.h"
#include "data_science/v5/data_room.h"
#include "data_science/v5/shared/node.h"
#include "proto/codec.h"
#include "proto/sink_configuration.h"
#include "proto/worker_configuration.h"
#include "templates/embedded.h"
#include "v4/fixtures.h"

namespace tamric::data_science {
namespace data_science_v4_nodes_test {
namespace {

using namespace testing;  // NOLINT
using Strings = std::vector<std::string>;
using Mounts = std::vector<std::pair<std::string, std::string>>;

// static 1, python 2, sql 3, sqlite 4 (the fixtures' room), plus the workers
// of the kinds below.
const v4::shared::WorkerProtocols kProtocols{{"static", 1}, {"python", 2}, {"sql", 3},
                                             {"sqlite", 4}, {"synth", 5},  {"s3", 6}};

// Reads one length-prefixed message. Bytes that don't parse panic with the decoder's error text,
// so a caller is never handed a half-read message to compare.
template <typename M>
M decode(const std::string& bytes) {
  auto m = proto::decode_length_delimited<M>(bytes);
  if (!m.has_value()) panic(m.error().text());
  return std::move(*m);
}

// Status and elements travel together because a failed compilation still leaves behind what it had
// appended, and the Failures test counts those elements.
struct Compiled {
  Status status;
  v4::shared::Elements elements;
};

// Compiles the first node of `nodes` against all of them, as a room does.
Compiled compile_first(const Strings& nodes, bool v5 = false) {
  // The map is keyed by node id and holds the first node as well. A repeated id would replace the
  // earlier entry, so each test gives its nodes distinct ids.
  v4::shared::NodeMap map;
  std::vector<NodeV2> decoded;
  for (const auto& n : nodes) decoded.push_back(read<NodeV2>(n));
  for (const auto& n : decoded) map.insert_or_assign(n.id, n);
  Compiled out{ok(), {}};
  // Both versions take the same nodes, protocols and map, which lets a test run the same
  // expectations against either one. `nodes` must not be empty, since the first entry is the one
  // compiled.
  out.status = v5 ? v5::shared::compile_node(decoded.front(), out.elements, kProtocols, map)
                  : v4::shared::compile_node(decoded.front(), out.elements, kProtocols, map);
  return out;
}

// Keeps the order of the elements, so comparing against a list checks the order of emission as
// well as the set of ids.
Strings ids(const v4::shared::Elements& elements) {
  Strings out;
  for (const auto& e : elements) out.push_back(e.id);
  return out;
}

// The result refers into `e`, which must outlive it. The element must be set; one that holds
// something other than a compute node makes std::get throw and fails the test.
const proto::ComputeNode& compute_node(const proto::ConfigurationElement& e) {
  return std::get<proto::ComputeNode>(*e.element);
}
// Goes one level deeper than compute_node: the node itself is a variant, and only its branch form
// carries dependencies, a worker configuration and a protocol.
const proto::ComputeNodeBranch& branch(const proto::ConfigurationElement& e) {
  return std::get<proto::ComputeNodeBranch>(*compute_node(e).node);
}
// Unwraps the content of a static element and, on every call, checks what these elements have in
// common: raw output and no dependencies. The checks are EXPECTs, so a mismatch is recorded and
// the content is still returned.
std::string static_file(const proto::ConfigurationElement& e) {
  const auto& b = branch(e);
  EXPECT_EQ(b.output_format, proto::ComputeNodeFormat::Raw);
  EXPECT_TRUE(b.dependencies.empty());
  auto config = decode<proto::StaticContentConfiguration>(b.config);
  return std::get<proto::StaticContent>(*config.configuration).content;
}
// Counterpart of static_file for container elements, which give their output as a zip. The task is
// returned by value because the decoded configuration is a temporary that ends with the return
// statement.
proto::ContainerTaskConfiguration task(const proto::ConfigurationElement& e) {
  EXPECT_EQ(branch(e).output_format, proto::ComputeNodeFormat::Zip);
  return *decode<proto::ContainerWorkerConfiguration>(branch(e).config).task;
}
// Pairs of (path below /input, id of the element mounted there), in message order and with
// duplicates kept, so comparisons are sensitive to both.
Mounts mounts(const proto::ContainerTaskConfiguration& t) {
  Mounts out;
  for (const auto& m : t.mount_points) out.emplace_back(m.path, m.dependency);
  return out;
}

// Changes the first occurrence only. Panicking when `from` is absent keeps a test from passing on
// text that was never changed, for instance after a fixture is reworded.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos) panic("no " + from);
  return text.replace(at, from.size(), to);
}

// A post node whose dependency "u" is not defined in the tests that use it. They still get the
// message about post nodes, so the kind is refused before any dependency is looked up.
const std::string kPost =
    R"({"id":"p","name":"P","kind":{"computation":{"kind":{"post":{"specificationId":"s3","dependency":"u",)"
    R"("useMockBackend":true}}}}})";

// One script, one main script and one table dependency must give the same four elements in v4 and
// v5.
TEST(DataScienceV4Nodes, PythonScriptingExample) {
  for (bool v5 : {false, true}) {
    SCOPED_TRACE(v5 ? "v5" : "v4");
    auto c = compile_first({scripting_node("model", "Model", "python", kFeatures, R"(["users"])"),
                            table_leaf("users", "Users")},
                           v5);
    ASSERT_TRUE(c.status.has_value()) << c.status.error().message;
    // The extra scripts come first, numbered from 0, then the two main script elements, then the
    // container that refers to all of them.
    EXPECT_EQ(ids(c.elements),
              (Strings{"model_script_0", "model_main_script", "model_main_script_wrapped", "model_container"}));
    EXPECT_EQ(compute_node(c.elements[0]).node_name, "features.py");
    EXPECT_EQ(static_file(c.elements[0]), "X = 1\n");
    // The element named after the user's main script holds the wrapper template. The user's own
    // text, "print(1)\n", sits in the element with the _wrapped suffix.
    EXPECT_EQ(compute_node(c.elements[1]).node_name, "train.py");
    EXPECT_EQ(static_file(c.elements[1]), templates::get("data_science/shared/main_script_wrapper.py"));
    EXPECT_EQ(compute_node(c.elements[2]).node_name, "train.py_wrapped");
    EXPECT_EQ(static_file(c.elements[2]), "print(1)\n");
    // The first three elements are static content and share the worker named "static", which
    // kProtocols maps to version 1; the container uses "python" and so gets 2.
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(branch(c.elements[i]).attestation_specification_id, "static");
      EXPECT_EQ(branch(c.elements[i]).protocol->version, 1u);
    }
    const auto& container = c.elements[3];
    EXPECT_EQ(compute_node(container).node_name, "Model");
    EXPECT_EQ(branch(container).attestation_specification_id, "python");
    EXPECT_EQ(branch(container).protocol->version, 2u);
    // A table leaf adds two dependencies, its validation and the check on it, though only the
    // first is mounted below. The wrapped script comes last here, as it does among the mounts.
    EXPECT_EQ(branch(container).dependencies, (Strings{"model_main_script", "model_script_0", "users_validation",
                                                       "users_validation_check", "model_main_script_wrapped"}));
    const auto t = task(container);
    EXPECT_EQ(t.command, (Strings{"python", "/input/script.py"}));
    // The wrapper is mounted as script.py, the file the command starts, and the user's script lies
    // beside it as __main_script.py. Extra scripts go below code/ under their own names, and a
    // node dependency is mounted under its node name, "Users", not its id.
    EXPECT_EQ(mounts(t), (Mounts{{"script.py", "model_main_script"},
                                 {"code/features.py", "model_script_0"},
                                 {"Users", "users_validation"},
                                 {"__main_script.py", "model_main_script_wrapped"}}));
    EXPECT_EQ(t.output_path, "/output");
    EXPECT_TRUE(t.include_logs_on_error);
    EXPECT_FALSE(t.include_logs_on_success);
    // Settings missing from the node stay unset rather than becoming 0; ScriptingEdges covers the
    // case where 0 is given.
    EXPECT_FALSE(t.minimum_container_memory_size.has_value());
    EXPECT_FALSE(t.extra_chunk_cache_size_to_available_memory_ratio.has_value());
    EXPECT_FALSE(t.network_access.has_value());
  }
}

// R has no wrapper: the main script element holds the user's text directly, so there are three
// elements and no __main_script.py mount.
TEST(DataScienceV4Nodes, RScriptingExample) {
  auto c = compile_first({scripting_node("model", "Model", "r", kFeatures, R"(["users"])"), table_leaf("users", "Users")});
  ASSERT_TRUE(c.status.has_value()) << c.status.error().message;
  EXPECT_EQ(ids(c.elements), (Strings{"model_script_0", "model_main_script", "model_container"}));
  EXPECT_EQ(compute_node(c.elements[1]).node_name, "train.py");
  EXPECT_EQ(static_file(c.elements[1]), "print(1)\n");
  const auto t = task(c.elements[2]);
  // Interpreter and mounted file name both follow the language. The element is still named
  // train.py, but the container sees it as script.R.
  EXPECT_EQ(t.command, (Strings{"Rscript", "/input/script.R"}));
  EXPECT_EQ(mounts(t), (Mounts{{"script.R", "model_main_script"},
                               {"code/features.py", "model_script_0"},
                               {"Users", "users_validation"}}));
  EXPECT_EQ(branch(c.elements[2]).dependencies,
            (Strings{"model_main_script", "model_script_0", "users_validation", "users_validation_check"}));
}

TEST(DataScienceV4Nodes, ScriptingEdges) {
  // Memory settings are written whenever present, also as 0.
  auto zero = compile_first({scripting_node(
      "m", "M", "python", "[]", "[]",
      R"(,"minimumContainerMemorySize":0,"extraChunkCacheSizeToAvailableMemoryRatio":0.0)")});
  ASSERT_TRUE(zero.status.has_value());
  const auto t = task(zero.elements.back());
  EXPECT_EQ(t.minimum_container_memory_size, std::optional<std::uint64_t>(0));
  EXPECT_EQ(t.extra_chunk_cache_size_to_available_memory_ratio, std::optional<float>(0.0F));
  // With no extra scripts and no dependencies, only the two main script elements remain to be
  // mounted.
  EXPECT_EQ(mounts(t), (Mounts{{"script.py", "m_main_script"}, {"__main_script.py", "m_main_script_wrapped"}}));
  EXPECT_EQ(branch(zero.elements.back()).dependencies, (Strings{"m_main_script", "m_main_script_wrapped"}));

  // Same-named scripts and a repeated dependency are kept as they are; the
  // dependencies resolve to each kind's output.
  auto repeated = compile_first(
      {scripting_node("m", "M", "r", R"([{"name":"a.R","content":"1"},{"name":"a.R","content":"2"}])",
                      R"(["s","s","x","r"])"),
       synthetic_node("s", "S", "r"), match_node("x", "X", "[]", R"({"query":)" + kQuery + "}"), raw_leaf("r", "R")});
  ASSERT_TRUE(repeated.status.has_value()) << repeated.status.error().message;
  // The synthetic node "s" resolves to s_container, the matching node "x" to x_match_node, and the
  // raw leaf "r" to its own id. Listing "s" twice gives two equal mounts, and the two files called
  // a.R share one path but come from different elements.
  EXPECT_EQ(mounts(task(repeated.elements.back())),
            (Mounts{{"script.R", "m_main_script"},
                    {"code/a.R", "m_script_0"},
                    {"code/a.R", "m_script_1"},
                    {"S", "s_container"},
                    {"S", "s_container"},
                    {"X", "x_match_node"},
                    {"R", "r"}}));

  // "output" has no effect.
  auto a = compile_first({scripting_node("m", "M", "python", kFeatures, "[]")});
  auto b = compile_first({replaced(scripting_node("m", "M", "python", kFeatures, "[]"), "/output", "elsewhere")});
  // Must hold before the loop, which indexes both lists with one counter.
  ASSERT_EQ(a.elements.size(), b.elements.size());
  // Compares the encoded worker configurations byte for byte, so a changed output path would show
  // up even if it reached only one element.
  for (std::size_t i = 0; i < a.elements.size(); ++i) EXPECT_EQ(branch(a.elements[i]).config, branch(b.elements[i]).config);
}

// A synthetic node gives two elements: a static one with the encoded settings and a container that
// reads it.
TEST(DataScienceV4Nodes, SyntheticDataExample) {
  for (bool v5 : {false, true}) {
    auto c = compile_first({synthetic_node("syn", "Synth", "users"), table_leaf("users", "Users")}, v5);
    ASSERT_TRUE(c.status.has_value()) << c.status.error().message;
    EXPECT_EQ(ids(c.elements), (Strings{"syn_configuration", "syn_container"}));
    EXPECT_EQ(compute_node(c.elements[0]).node_name, "Synth_configuration");
    EXPECT_EQ(compute_node(c.elements[1]).node_name, "Synth");
    // The settings are wrapped twice: static_file takes off the static content message, and what
    // is inside is itself a length-prefixed message.
    const std::string file = static_file(c.elements[0]);
    const auto config = decode<proto::SyntheticDataWorkerConfiguration>(file);
    ASSERT_EQ(config.columns.size(), 1u);
    EXPECT_EQ(config.columns[0].index, 0);
    EXPECT_EQ(config.columns[0].column_type->primitive_type, proto::SqlPrimitiveType::String);
    EXPECT_FALSE(config.columns[0].column_type->nullable);
    EXPECT_EQ(config.columns[0].mask->mask_type, 7);
    EXPECT_FALSE(config.output_original_data_statistics);
    // 1.5 is exact in a float, so plain equality works. Its bits are 0x3fc00000, seen below in
    // little-endian order. Column index 0 and the two false flags take no bytes, which leaves 10
    // bytes for the column and 5 for epsilon, matching the length prefix 0x0f.
    EXPECT_EQ(config.epsilon, 1.5F);
    // One column {column_type {primitive_type 1}, mask {mask_type 7}}, no
    // statistics flag, epsilon 1.5 as fixed 32 bits.
    EXPECT_EQ(file, std::string("\x0f\x0a\x08\x12\x02\x08\x01\x1a\x02\x08\x07\x1d\x00\x00\xc0\x3f", 16));

    EXPECT_EQ(branch(c.elements[1]).attestation_specification_id, "synth");
    EXPECT_EQ(branch(c.elements[1]).protocol->version, 5u);
    EXPECT_EQ(branch(c.elements[1]).dependencies,
              (Strings{"syn_configuration", "users_validation", "users_validation_check"}));
    const auto t = task(c.elements[1]);
    EXPECT_EQ(t.command, (Strings{"generate-synth-data"}));
    // Mount paths are the fixed names "config" and "input". Unlike in a scripting node, the
    // dependency's name "Users" plays no part.
    EXPECT_EQ(mounts(t), (Mounts{{"config", "syn_configuration"}, {"input", "users_validation"}}));
    // The reverse of the scripting container, which includes logs on error and not on success.
    EXPECT_FALSE(t.include_logs_on_error);
    EXPECT_TRUE(t.include_logs_on_success);
  }
  // epsilon 0 is left out; a negative one is written.
  auto zero = compile_first({synthetic_node("syn", "Synth", "r", "0"), raw_leaf("r", "R")});
  ASSERT_TRUE(zero.status.has_value());
  // 0x1d is the key of field 3 as fixed 32 bits (3 * 8 + 5), the byte that stands before epsilon
  // in the example above. Its absence shows that the field was not written.
  EXPECT_EQ(static_file(zero.elements[0]).find('\x1d'), std::string::npos);
  auto negative = compile_first({synthetic_node("syn", "Synth", "r", "-2"), raw_leaf("r", "R")});
  EXPECT_EQ(decode<proto::SyntheticDataWorkerConfiguration>(static_file(negative.elements[0])).epsilon, -2.0F);
}

TEST(DataScienceV4Nodes, MatchingFiveElements) {
  // Settings in the user's text are replaced; the paths are the names.
  const std::string config = R"({"query":)" + kQuery +
                             R"(,"round":7,"epsilon":9,"sensitivity":3,"dependency_paths":["x"]})";
  for (bool v5 : {false, true}) {
    // The two dependencies are of different kinds on purpose: a table leaf, which resolves to its
    // validation, and a SQL node, which resolves to its own id.
    auto c = compile_first({match_node("m", "Matched", R"(["a","b"])", config), table_leaf("a", "Alpha"),
                            sql_node("b", "Beta", {})},
                           v5);
    ASSERT_TRUE(c.status.has_value()) << c.status.error().message;
    EXPECT_EQ(ids(c.elements), (Strings{"m_matching_config", "m_script", "m_match_node", "m_match_filter_script",
                                        "m_match_filter_node"}));
    const Strings names{"m_matching_config", "m_script", "m_match_node", "m_match_filter_script", "Matched"};
    // The first four elements are named after their ids; only the last, the filter, carries the
    // node's own name.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(compute_node(c.elements[i]).node_name, names[i]);

    // Compared as text, so key order counts too. The query passes through, while round 7 becomes
    // 100, epsilon 9 becomes 1, sensitivity 3 becomes 10, and ["x"] gives way to the dependency
    // names.
    EXPECT_EQ(static_file(c.elements[0]),
              R"({"query":{"==":[{"var":"a.email"},{"var":"b.mail"}]},"round":100,"epsilon":1,"sensitivity":10,)"
              R"("dependency_paths":["Alpha","Beta"]})");
    EXPECT_EQ(static_file(c.elements[1]), templates::get("data_science/shared/match.py"));
    EXPECT_EQ(static_file(c.elements[3]), templates::get("data_science/shared/match_filter.py"));
    for (std::size_t i : {0, 1, 3}) EXPECT_EQ(branch(c.elements[i]).attestation_specification_id, "static");

    const auto match = task(c.elements[2]);
    EXPECT_EQ(match.command, (Strings{"python3", "/input/match.py"}));
    // The dependencies are mounted under "Alpha" and "Beta", the same strings as dependency_paths
    // in the configuration. The two must agree for the script to find its inputs by those paths.
    EXPECT_EQ(mounts(match), (Mounts{{"Alpha", "a_validation"},
                                     {"Beta", "b"},
                                     {"matching_node_config.json", "m_matching_config"},
                                     {"match.py", "m_script"}}));
    EXPECT_EQ(branch(c.elements[2]).dependencies,
              (Strings{"a_validation", "a_validation_check", "b", "m_matching_config", "m_script"}));
    const auto filter = task(c.elements[4]);
    EXPECT_EQ(filter.command, (Strings{"python3", "/input/match_filter.py"}));
    // The second stage mounts the first stage's result and its own script, and does not depend on
    // the user's data directly.
    EXPECT_EQ(mounts(filter), (Mounts{{"match_results", "m_match_node"}, {"match_filter.py", "m_match_filter_script"}}));
    EXPECT_EQ(branch(c.elements[4]).dependencies, (Strings{"m_match_node", "m_match_filter_script"}));
    for (const auto& t : {match, filter}) {
      EXPECT_EQ(t.output_path, "/output");
      EXPECT_TRUE(t.include_logs_on_error);
      EXPECT_TRUE(t.include_logs_on_success);
      EXPECT_FALSE(t.minimum_container_memory_size.has_value());
    }
    for (std::size_t i : {2, 4}) {
      EXPECT_EQ(branch(c.elements[i]).attestation_specification_id, "python");
      EXPECT_EQ(branch(c.elements[i]).protocol->version, 2u);
    }
  }
  // Any number of dependencies compiles; the script checks for two.
  auto none = compile_first({match_node("m", "M", "[]", R"({"query":)" + kQuery + "}")});
  ASSERT_TRUE(none.status.has_value()) << none.status.error().message;
  // An empty list is still written out as [] instead of the key being dropped.
  EXPECT_EQ(static_file(none.elements[0]).find(R"("dependency_paths":[])") != std::string::npos, true);
}

// The sink is a single element without static content or a container task: its worker
// configuration is the S3 message itself.
TEST(DataScienceV4Nodes, S3Sink) {
  auto aws = compile_first({s3_node("k", "creds", "t", "Aws", "eu-1"), raw_leaf("creds", "C"), table_leaf("t", "T")});
  ASSERT_TRUE(aws.status.has_value()) << aws.status.error().message;
  ASSERT_EQ(ids(aws.elements), (Strings{"k"}));
  const auto& b = branch(aws.elements[0]);
  EXPECT_EQ(compute_node(aws.elements[0]).node_name, "Sink");
  // Credentials come first, then the upload. For the table leaf only t_validation is listed,
  // whereas the container nodes above also list the _validation_check element.
  EXPECT_EQ(b.dependencies, (Strings{"creds", "t_validation"}));
  EXPECT_EQ(b.output_format, proto::ComputeNodeFormat::Raw);
  EXPECT_EQ(b.attestation_specification_id, "s3");
  EXPECT_EQ(b.protocol->version, 6u);
  const auto config = decode<proto::S3SinkWorkerConfiguration>(b.config);
  EXPECT_EQ(config.endpoint, "https://store");
  EXPECT_EQ(config.region, "eu-1");
  EXPECT_EQ(config.provider, proto::ObjectStorageProvider::Aws);
  ASSERT_EQ(config.uploads.size(), 1u);
  // The upload refers to the resolved element id, the same string as in the dependency list, not
  // to the node id "t".
  EXPECT_EQ(config.uploads[0].dependency, "t_validation");
  // The upload zips all files: inside the entry, 0x12 0x02 0x12 0x00.
  EXPECT_NE(b.config.find(std::string("t_validation\x12\x02\x12\x00", 16)), std::string::npos);
  // The credentials are given as a reference to another element's output, so the configuration
  // holds the id "creds" and no keys.
  EXPECT_EQ(std::get<proto::S3UserCredentials>(*config.credentials).dependency, "creds");
  EXPECT_FALSE(config.extra.has_value());

  // Gcs goes without a region; the same node twice is listed twice.
  auto gcs = compile_first({s3_node("k", "r", "r", "Gcs", ""), raw_leaf("r", "R")});
  ASSERT_TRUE(gcs.status.has_value()) << gcs.status.error().message;
  EXPECT_EQ(branch(gcs.elements[0]).dependencies, (Strings{"r", "r"}));
  const auto gcs_config = decode<proto::S3SinkWorkerConfiguration>(branch(gcs.elements[0]).config);
  EXPECT_EQ(gcs_config.provider, proto::ObjectStorageProvider::Gcs);
  // No region field: the endpoint (length prefix, key, 13 bytes) is followed
  // by the upload entry's key.
  EXPECT_EQ(gcs_config.region, "");
  // Offset 1 skips the length prefix, which is one byte as long as the message stays below 128
  // bytes. Then come key 0x0a (field 1), length 0x0d (13) and the "h" of the endpoint.
  EXPECT_EQ(branch(gcs.elements[0]).config.substr(1, 3), "\x0a\x0dh");
  // 1 prefix byte, 2 for key and length and 13 for the endpoint make 16. 0x22 is the key of field
  // 4, length-delimited, so nothing was written between the endpoint and the uploads.
  EXPECT_EQ(branch(gcs.elements[0]).config[16], '\x22');
}

TEST(DataScienceV4Nodes, Failures) {
  // Several cases hold more than one error at once; the message then shows which check runs first,
  // and `appended` shows how far the compilation had got.
  struct Case {
    // The first node is the one compiled; the others are there only to be looked up as
    // dependencies.
    Strings nodes;
    std::string error;
    std::size_t appended;  // elements left behind for the abandoned compilation
  };
  // The order of checks differs by kind. With both a dependency and the worker missing, scripting
  // reports the dependency but synthetic data reports the worker. The counts follow the emission
  // order: a Python node with one script has appended 3 static elements before its dependencies
  // are resolved, a synthetic node 1, and a matching node 2 before its container's worker is
  // looked up.
  const std::vector<Case> cases{
      // Scripting: static specification, then dependencies, then the worker.
      {{scripting_node("m", "M", "python", kFeatures, R"(["nope"])", "", "nope")},
       "Node not found", 3},
      {{scripting_node("m", "M", "python", kFeatures, "[]", "", "gone")}, "No enclave specification found for 'gone'", 3},
      {{replaced(scripting_node("m", "M", "python", kFeatures, "[]"), R"("staticContentSpecificationId":"static")",
                 R"("staticContentSpecificationId":"zzzzzz")")},
       "No enclave specification found for 'zzzzzz'", 0},
      // Script names and mounted node names become paths below /input.
      {{scripting_node("m", "M", "python", R"([{"name":"../../etc/x","content":""}])", "[]")},
       "Invalid name '../../etc/x': it cannot be used as a file name", 0},
      {{scripting_node("m", "M", "r", R"([{"name":"..","content":""}])", "[]")},
       "Invalid name '..': it cannot be used as a file name", 0},
      {{scripting_node("m", "M", "r", "[]", R"(["r"])"), raw_leaf("r", "a/b")},
       "Invalid name 'a/b': it cannot be used as a file name", 1},
      // Synthetic data: its own message names the dependency.
      {{synthetic_node("s", "S", "nope")}, "No node found for 'nope'", 1},
      {{synthetic_node("s", "S", "nope", "1", "gone")}, "No enclave specification found for 'gone'", 1},
      // S3 sink: the lookups come before the region.
      {{s3_node("k", "c", "u", "Aws", "")}, "No node found for 'c'", 0},
      {{s3_node("k", "r", "u", "Aws", ""), raw_leaf("r", "R")}, "No node found for 'u'", 0},
      {{s3_node("k", "r", "r", "Aws", "", "gone"), raw_leaf("r", "R")},
       "AWS S3Sink Computation requires region to be set", 0},
      {{s3_node("k", "r", "r", "Gcs", "", "gone"), raw_leaf("r", "R")}, "No enclave specification found for 'gone'", 0},
      // Matching.
      {{match_node("m", "M", R"(["r","nope"])", "not json", "gone"), raw_leaf("r", "R")}, "No node found for 'nope'", 0},
      {{match_node("m", "M", "[]", "not json", "gone")}, "No enclave specification found for 'gone'", 0},
      {{match_node("m", "M", "[]", "not json")}, "Failed to deserialise Match node config", 0},
      {{match_node("m", "M", "[]", R"({"query":{"<":[]}})")}, "Failed to deserialise Match node config", 0},
      {{match_node("m", "M", "[]", R"({"query":)" + kQuery + "}", "static", "gone")},
       "No enclave specification found for 'gone'", 2},
      {{match_node("m", "M", R"(["r"])", R"({"query":)" + kQuery + "}"), raw_leaf("r", "..")},
       "Invalid name '..': it cannot be used as a file name", 0},
      {{kPost}, "Post computation nodes no longer supported", 0},
  };
  for (const auto& c : cases) {
    // Puts the failing node's JSON into the test output, since the cases share the same
    // assertions.
    SCOPED_TRACE(c.nodes.front());
    auto out = compile_first(c.nodes);
    ASSERT_FALSE(out.status.has_value());
    EXPECT_EQ(out.status.error().message, c.error);
    EXPECT_EQ(out.elements.size(), c.appended);
  }
}

// Rooms holding every kind compile, and verify against their own JSON.
TEST(DataScienceV4Nodes, RoomsCompileAndVerify) {
  // Only the workers these nodes need, with the same versions as in kProtocols; there is no SQL
  // node here, so the two SQL workers are left out.
  const std::string specs = "[" + spec("static", 1) + "," + spec("python", 2) + "," + spec("synth", 5) + "," +
                            spec("s3", 6) + "]";
  // The nodes feed one another as well as the leaves: "rmodel" reads the output of "model", and
  // the sink uploads the result of the matching node "m".
  const std::string nodes = "[" + raw_leaf("creds", "Credentials") + "," + table_leaf("users", "Users") + "," +
                            raw_leaf("other", "Other") + "," +
                            scripting_node("model", "Model", "python", kFeatures, R"(["users"])") + "," +
                            scripting_node("rmodel", "RModel", "r", "[]", R"(["model"])") + "," +
                            synthetic_node("syn", "Synth", "users") + "," +
                            match_node("m", "Matched", R"(["users","other"])", R"({"query":)" + kQuery + "}") + "," +
                            s3_node("sink", "creds", "m", "Gcs", "") + "]";
  const std::string participants =
      "[" + participant("a@x", R"([{"analyst":{"nodeId":"model"}},{"analyst":{"nodeId":"m"}},)"
                               R"({"analyst":{"nodeId":"syn"}},{"analyst":{"nodeId":"sink"}}])") +
      "]";
  const std::string v4_text = R"({"static":)" + configuration(nodes, participants, "", specs) + "}";
  auto v4_room = v4::data_room::compile(read<v4::DataScienceDataRoomV4>(v4_text));
  ASSERT_TRUE(v4_room.has_value()) << v4_room.error().message;
  // Encoding and decoding the room first makes verify work on what would be read back from bytes,
  // so a field lost in the codec would show up here.
  const auto room = *proto::decode_length_delimited<proto::DataRoom>(proto::encode_length_delimited(v4_room->data_room));
  auto ok4 = v4::data_room::verify(room, v4_room->commits, read<v4::DataScienceDataRoomV4>(v4_text));
  ASSERT_TRUE(ok4.has_value());
  // Verification hands back the high-level room, which must serialise to exactly the text that was
  // compiled, key order included.
  EXPECT_EQ(json::to_string(*ok4), v4_text);

  // The v5 configuration carries one more key than v4; nodes, participants and specifications are
  // the same strings.
  const std::string v5_text = R"({"static":)" +
                              configuration(nodes, participants, R"(,"enableAllowEmptyFilesInValidation":false)", specs) +
                              "}";
  auto v5_room = v5::data_room::compile(read<v5::DataScienceDataRoomV5>(v5_text));
  ASSERT_TRUE(v5_room.has_value()) << v5_room.error().message;
  auto ok5 = v5::data_room::verify(v5_room->data_room, v5_room->commits, read<v5::DataScienceDataRoomV5>(v5_text));
  ASSERT_TRUE(ok5.has_value());

  // A different script is a different room.
  const std::string changed = replaced(v4_text, "print(1)", "print(2)");
  // Room and commits are unchanged and only the claimed source differs, by one character of the
  // script, so verification has to notice the static content.
  EXPECT_FALSE(v4::data_room::verify(room, v4_room->commits, read<v4::DataScienceDataRoomV4>(changed)).has_value());

  // A post node stops the room.
  const std::string post_text = R"({"static":)" + configuration("[" + kPost + "]", "[]", "", specs) + "}";
  auto post = v4::data_room::compile(read<v4::DataScienceDataRoomV4>(post_text));
  ASSERT_FALSE(post.has_value());
  // The node's message reaches the caller of the room unchanged, with no prefix added.
  EXPECT_EQ(post.error().message, "Post computation nodes no longer supported");
}

// A commit adds a matching node over the room's leaves.
TEST(DataScienceV4Nodes, CommitAddsMatchingNode) {
  const std::string specs = "[" + spec("static", 1) + "," + spec("python", 2) + "]";
  const std::string nodes = "[" + raw_leaf("a", "A") + "," + raw_leaf("b", "B") + "]";
  // Gives back the room together with a context, and that context is what later commits are
  // compiled and verified against.
  auto room = v4::data_room::compile_configuration(
      read<v4::DataScienceDataRoomConfigurationV4>(configuration(nodes, "[]", "", specs)), true);
  ASSERT_TRUE(room.has_value()) << room.error().message;
  const auto& context = room->second;
  // The length is given because the first byte is zero; without it the string would end there and
  // be empty.
  const std::string room_id = std::string("\x00\x11", 2);
  // The commit brings only the matching node. Its dependencies "a" and "b" are leaves of the room
  // and can be resolved only through the context.
  const std::string text = commit("c1", hex(room_id), initial_pin(room_id),
                                  match_node("m", "M", R"(["a","b"])", R"({"query":)" + kQuery + "}"), R"(["a@x"])");
  auto compiled = v4::commit::compile(read<v4::DataScienceCommitV4>(text), context);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message;
  const auto& modifications = compiled->configuration_commit.modifications;
  Strings added;
  // Collects additions only; any other kind of modification is passed over and would not make the
  // comparison fail.
  for (const auto& m : modifications) {
    if (const auto* add = std::get_if<proto::AddModification>(&*m.modification)) added.push_back(add->element->id);
  }
  // The same five elements, in the same order, as when the node is part of a room, followed by the
  // element for the participant the commit names.
  EXPECT_EQ(added, (Strings{"m_matching_config", "m_script", "m_match_node", "m_match_filter_script",
                            "m_match_filter_node", "participant_a@x"}));
  // Verifies against the context used for compiling, and the commit must come back as the very
  // text it was read from.
  auto verified = v4::commit::verify(compiled->configuration_commit, read<v4::DataScienceCommitV4>(text), context);
  ASSERT_TRUE(verified.has_value());
  EXPECT_EQ(json::to_string(*verified), text);
}

}  // namespace
}  // namespace data_science_v4_nodes_test
}  // namespace tamric::data_science
