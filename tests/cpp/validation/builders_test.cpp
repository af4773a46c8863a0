// The validation sub-graphs of every version built here, decoded element by
// element and compared with the node tables: ids and order, contents,
// commands, mounts, dependencies, log flags and enclaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "json/json.h"
#include "proto/data_room.h"
#include "proto/worker_configuration.h"
#include "templates/embedded.h"
#include "validation/shared/frame.h"
#include "validation/v10/mod.h"
#include "validation/v11/mod.h"
#include "validation/v12/mod.h"
#include "validation/v13/mod.h"
#include "validation/v14/mod.h"
#include "validation/v15/mod.h"
#include "validation/v2/mod.h"
#include "validation/v3/mod.h"
#include "validation/v4/mod.h"
#include "validation/v5/mod.h"
#include "validation/v6/mod.h"
#include "validation/v7/mod.h"
#include "validation/v8/mod.h"
#include "validation/v9/mod.h"
#include "validation_config/validation_config.h"

namespace tamric {
namespace validation_builders_test {
namespace {

using Elements = std::vector<proto::ConfigurationElement>;
using Mounts = std::vector<std::pair<std::string, std::string>>;
using Strings = std::vector<std::string>;

// A configuration without columns or table rules, passed to the builders wherever the content of
// the file is not the point of the test.
const validation_config::ValidationConfigV0 kConfig{};
// The file text expected for kConfig. It is compared byte for byte, so a change in member order or
// spacing fails the node tables that use it.
constexpr std::string_view kConfigFile = R"({"version":"v0","config":{"columns":[]}})";

// A decoded element, in the terms of the node tables.
struct Node {
  std::string id;
  // True for a branch with Zip output. It decides which fields decode fills: command, mounts and
  // log flags for a container, content for the rest.
  bool container = false;
  std::string content;  // static content
  Strings command;
  Mounts mounts;
  Strings dependencies;
  bool logs_on_error = false;
  bool logs_on_success = false;
  bool extra_fields = false;  // memory size, cache ratio or network access
  std::string specification;
  std::uint32_t protocol = 0;

  // The comparison takes in every field. A field added here is checked by all node tables at once,
  // so decode and the helpers that build expected nodes have to fill it too.
  bool operator==(const Node&) const = default;
};

// GoogleTest prints nodes with this when a comparison fails. Content is shown by its size because
// it can be a whole script, so two nodes whose texts differ but have the same length print alike.
std::ostream& operator<<(std::ostream& os, const Node& n) {
  os << "{" << n.id << (n.container ? " container" : " static") << " spec=" << n.specification << "/"
     << n.protocol << " logs=" << n.logs_on_error << n.logs_on_success << " extra=" << n.extra_fields;
  if (!n.container) os << " content=" << n.content.size() << " bytes";
  os << " command=[";
  for (const auto& c : n.command) os << c << ";";
  os << "] mounts=[";
  for (const auto& [p, d] : n.mounts) os << p << "<-" << d << ";";
  os << "] deps=[";
  for (const auto& d : n.dependencies) os << d << ";";
  return os << "]}";
}

// Turns an element into a Node and checks on the way what the tables do not spell out: the node
// name equals the id, there is no rate limiting, a container writes to /output, and its config
// encodes back to the same bytes. An element of the wrong shape records a failure and comes back
// partly filled, so the caller can still compare and print it.
Node decode(const proto::ConfigurationElement& element) {
  Node n;
  n.id = element.id;
  // The optional is tested before it is dereferenced. An absent element and one of another kind
  // both end up as nullptr.
  const auto* compute = element.element ? std::get_if<proto::ComputeNode>(&*element.element) : nullptr;
  // The fatal ASSERT macros return without a value and so do not compile in a function that
  // returns a Node. The failure is recorded here and the next line leaves by hand.
  if (compute == nullptr) ADD_FAILURE() << element.id << ": not a compute node";
  if (compute == nullptr) return n;
  EXPECT_EQ(compute->node_name, element.id);
  EXPECT_FALSE(compute->rate_limiting.has_value()) << element.id;
  const auto* branch = compute->node ? std::get_if<proto::ComputeNodeBranch>(&*compute->node) : nullptr;
  if (branch == nullptr) ADD_FAILURE() << element.id << ": not a branch";
  if (branch == nullptr) return n;
  if (!branch->protocol.has_value()) ADD_FAILURE() << element.id << ": no protocol";
  n.protocol = branch->protocol ? branch->protocol->version : 0;
  n.specification = branch->attestation_specification_id;
  n.dependencies = branch->dependencies;
  // The output format stands for the kind of worker: Zip is decoded as a container task, and
  // whatever else arrives must prove to be Raw static content.
  n.container = branch->output_format == proto::ComputeNodeFormat::Zip;
  if (n.container) {
    auto worker = proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(branch->config);
    if (!worker.has_value() || !worker->task.has_value()) {
      ADD_FAILURE() << element.id << ": no container task";
      return n;
    }
    const proto::ContainerTaskConfiguration& task = *worker->task;
    // Bytes in the config that the decoded struct does not account for would be lost when it is
    // encoded again, and show up here as a difference.
    EXPECT_EQ(proto::encode_length_delimited(*worker), branch->config) << element.id;
    EXPECT_EQ(task.output_path, "/output") << element.id;
    n.command = task.command;
    for (const auto& m : task.mount_points) n.mounts.emplace_back(m.path, m.dependency);
    n.logs_on_error = task.include_logs_on_error;
    n.logs_on_success = task.include_logs_on_success;
    // One flag is enough because the tables expect these settings on a single kind of node, the
    // one that creates a Python environment. It tells that one of the three is set, not which.
    n.extra_fields = task.minimum_container_memory_size.has_value() ||
                     task.extra_chunk_cache_size_to_available_memory_ratio.has_value() ||
                     task.network_access.has_value();
  } else {
    EXPECT_EQ(branch->output_format, proto::ComputeNodeFormat::Raw);
    auto config = proto::decode_length_delimited<proto::StaticContentConfiguration>(branch->config);
    if (!config.has_value() || !config->configuration.has_value()) {
      ADD_FAILURE() << element.id << ": no static content";
      return n;
    }
    // The configuration can also hold EmptyStaticContent. That is reported as a failure, even
    // though the content would be left empty in both cases.
    const auto* content = std::get_if<proto::StaticContent>(&*config->configuration);
    if (content == nullptr) ADD_FAILURE() << element.id << ": empty static content case";
    if (content != nullptr) n.content = content->content;
  }
  return n;
}

// Passing the element count from before a builder call as `from` gives just the nodes which that
// call appended.
std::vector<Node> decode_all(const Elements& elements, std::size_t from = 0) {
  std::vector<Node> out;
  for (std::size_t i = from; i < elements.size(); ++i) out.push_back(decode(elements[i]));
  return out;
}

// Reads the ids without decoding, so it also works on lists with bare placeholder elements, for
// which decode would record a failure.
Strings ids(const Elements& elements, std::size_t from = 0) {
  Strings out;
  for (std::size_t i = from; i < elements.size(); ++i) out.push_back(elements[i].id);
  return out;
}

// Expected nodes, spelled like the node tables.
struct Specs {
  // The two enclaves differ in both id and protocol number, 3 against 7, so a builder that swaps
  // them, or pairs one's id with the other's protocol, gives a node that does not match.
  std::string static_id = "static-spec";
  std::uint32_t static_protocol = 3;
  std::string python_id = "python-spec";
  std::uint32_t python_protocol = 7;
};

// Leaves container, command, mounts, dependencies and log flags at their defaults, which is how
// decode returns a static branch.
Node static_node(const std::string& id, std::string_view content, const Specs& s = {}) {
  Node n;
  n.id = id;
  n.content = std::string(content);
  n.specification = s.static_id;
  n.protocol = s.static_protocol;
  return n;
}

// Logging on error is fixed to true because the tables expect it of every container; the success
// flag is what varies. Mounts and dependencies are compared as vectors, so their order counts.
Node container(const std::string& id, Strings command, Mounts mounts, Strings dependencies, bool on_success,
               const Specs& s = {}) {
  Node n;
  n.id = id;
  n.container = true;
  n.command = std::move(command);
  n.mounts = std::move(mounts);
  n.dependencies = std::move(dependencies);
  n.logs_on_error = true;
  n.logs_on_success = on_success;
  n.specification = s.python_id;
  n.protocol = s.python_protocol;
  return n;
}

// Copies the embedded text without filling in placeholders. The script of versions 4 to 7 carries
// a version and goes through templates::render instead.
std::string script(std::string_view path) { return std::string(templates::get(path)); }

// Expects a node that copies the report out of the validation's output, which is mounted as
// `validation`. The id passed in is the table's; the suffixes are added here.
Node report_node(const std::string& id) {
  return container(id + "_validation_report",
                   {"cp", "/input/validation/validation-report.json", "/output/validation-report.json"},
                   {{"validation", id + "_validation"}}, {id + "_validation"}, false);
}

// The mounts name the script first and the validation second, while the dependencies go the other
// way round. Both orders are part of the expected result.
Node check_node(const std::string& id) {
  return container(id + "_validation_check", {"python", "/input/check_validation.py"},
                   {{"check_validation.py", "__validation_check"}, {"validation", id + "_validation"}},
                   {id + "_validation", "__validation_check"}, false);
}

// The trailing `|| :` makes the command succeed when there is no container.log to copy, and the
// redirection hides the message from cp. This node also logs on success, unlike the report and
// check nodes.
Node log_node(const std::string& id) {
  return container(id + "_validation_log",
                   {"sh", "-c", "cp /input/upstream/container.log /output/ 2> /dev/null || :"},
                   {{"upstream", id + "_validation"}}, {id + "_validation"}, true);
}

// --- versions 2 and 3 ---------------------------------------------------------

using V2Builder = Status (*)(validation::shared::ElementList, std::string_view, std::string_view,
                             validation::shared::ValidationConfigArg, std::string_view, std::uint32_t,
                             std::string_view, std::uint32_t);

// The four elements a table adds in versions 2 and 3. There is no log node, the validation logs on
// errors alone, and the dataset is written as CSV. The input node is the first dependency but the
// last mount.
std::vector<Node> v2_table(const std::string& id, const std::string& input) {
  return {
      static_node(id + "_validation_config", kConfigFile),
      container(id + "_validation",
                {"python", "/input/run_validation.py", "--input", "/input/input_data", "--config",
                 "/input/validation_config", "--bin", "/bin/validate", "--output", "/output/dataset.csv",
                 "--report", "/output/validation-report.json", "--types", "/output/types"},
                {{"run_validation.py", "__validation_script"},
                 {"validation_config", id + "_validation_config"},
                 {"input_data", input}},
                {input, "__validation_script", id + "_validation_config"}, false),
      report_node(id),
      check_node(id),
  };
}

// Versions 2 and 3 must produce identical elements, including the script from the v2 folder, so
// the builder pointer is all the parameter there is.
class PandasVersions : public ::testing::TestWithParam<V2Builder> {};

// The first call places two shared scripts and four table elements, 6 in all. The second finds the
// scripts by id and adds four more, which makes 10.
TEST_P(PandasVersions, OneAndTwoTables) {
  Elements elements;
  // The table is `sales` and its input node `sales_leaf`. With different names, a builder that
  // uses one in place of the other cannot match.
  ASSERT_TRUE(GetParam()(elements, "sales", "sales_leaf", kConfig, "static-spec", 3, "python-spec", 7));
  std::vector<Node> expected = {static_node("__validation_script", script("validation/v2/run_validation.py")),
                                static_node("__validation_check",
                                            script("validation/shared/check_validation.py"))};
  for (Node& n : v2_table("sales", "sales_leaf")) expected.push_back(n);
  EXPECT_EQ(decode_all(elements), expected);

  // The second table reuses the shared scripts, even with other enclaves.
  ASSERT_TRUE(GetParam()(elements, "users", "users", kConfig, "other-static", 9, "python-spec", 7));
  std::vector<Node> second = v2_table("users", "users");
  // The config node is the one static element a second table adds, so it alone moves to the other
  // static enclave; the containers keep the python one.
  second[0].specification = "other-static";
  second[0].protocol = 9;
  EXPECT_EQ(decode_all(elements, 6), second);
  EXPECT_EQ(elements.size(), 10u);
  EXPECT_EQ(decode(elements[0]).specification, "static-spec");
}

// Shared elements are recognised by id and nothing else. The bare element is accepted as the check
// script and stays first, and just the validation script is added before the table's own four
// elements.
TEST_P(PandasVersions, SharedNamesFoundWhateverTheyHold) {
  Elements elements(1);
  elements[0].id = "__validation_check";  // not even a compute node
  ASSERT_TRUE(GetParam()(elements, "t", "t", kConfig, "static-spec", 3, "python-spec", 7));
  EXPECT_EQ(ids(elements), (Strings{"__validation_check", "__validation_script", "t_validation_config",
                                    "t_validation", "t_validation_report", "t_validation_check"}));
}

// Without a name generator GoogleTest numbers the cases, so 0 in a test name is version 2 and 1 is
// version 3.
INSTANTIATE_TEST_SUITE_P(Validation, PandasVersions,
                         ::testing::Values(&validation::v2::build_validation_node,
                                           &validation::v3::build_validation_node));

// --- the validation_config file -------------------------------------------------

TEST(ValidationConfigFile, HashedColumnsBecomeDigestColumns) {
  struct Case {
    std::string_view config;
    std::string_view file;
  };
  // The expected texts also fix how absent values are written: a missing name or table is left
  // out, while missing bounds inside inRange are spelled as null. The bound 1 is a floating-point
  // number and comes back as 1.0.
  const Case cases[] = {
      // The algorithm goes, the format becomes the digest's; name, nulls and
      // range stay.
      {R"({"columns":[{"name":"mail","formatType":"STRING","allowNull":true,"hashWith":"SHA256_HEX",)"
       R"("inRange":{"greaterThan":1}}]})",
       R"({"version":"v0","config":{"columns":[{"name":"mail","formatType":"HASH_SHA256_HEX","allowNull":true,)"
       R"("inRange":{"greaterThanEquals":null,"greaterThan":1.0,"lessThan":null,"lessThanEquals":null}}]}})"},
      // Only hashed columns change, in place; table rules stay.
      {R"({"columns":[{"formatType":"INTEGER","allowNull":false},)"
       R"({"formatType":"EMAIL","allowNull":false,"hashWith":"SHA256_HEX"},)"
       R"({"formatType":"DATE_ISO8601","allowNull":true}],)"
       R"("table":{"uniqueness":{"uniqueKeys":[{"columns":[1,0]}]},"numRows":{"atLeast":2}}})",
       R"({"version":"v0","config":{"columns":[{"formatType":"INTEGER","allowNull":false},)"
       R"({"formatType":"HASH_SHA256_HEX","allowNull":false},{"formatType":"DATE_ISO8601","allowNull":true}],)"
       R"("table":{"uniqueness":{"uniqueKeys":[{"columns":[1,0]}]},"numRows":{"atLeast":2}}}})"},
      // A digest column without an algorithm keeps what it has.
      {R"({"columns":[{"formatType":"HASH_SHA256_HEX","allowNull":false}]})",
       R"({"version":"v0","config":{"columns":[{"formatType":"HASH_SHA256_HEX","allowNull":false}]}})"},
      // No table rules: no "table" member.
      {R"({"columns":[]})", R"({"version":"v0","config":{"columns":[]}})"},
  };
  for (const Case& c : cases) {
    auto config = json::from_str<validation_config::ValidationConfigV0>(c.config);
    ASSERT_TRUE(config.has_value()) << c.config;
    const validation_config::ValidationConfigV0 before = *config;
    EXPECT_EQ(validation::shared::validation_config_file(*config), c.file);
    EXPECT_TRUE(*config == before) << "the caller's configuration is not changed";
  }
}

TEST(ValidationConfigFile, EveryVersionWritesTheRewrittenCopy) {
  auto config = json::from_str<validation_config::ValidationConfigV0>(
      R"({"columns":[{"formatType":"STRING","allowNull":false,"hashWith":"SHA256_HEX"}]})");
  ASSERT_TRUE(config.has_value());
  const std::string file =
      R"({"version":"v0","config":{"columns":[{"formatType":"HASH_SHA256_HEX","allowNull":false}]}})";
  // The builders take between zero and three flags, so lambdas bring them to one signature. They
  // hold `config` by reference, which works because it outlives the vector. A failure prints the
  // index: 0 to 4 stand for versions 2, 4, 7, 8 and 15.
  const std::vector<std::function<Status(Elements&)>> builders = {
      [&](Elements& e) { return validation::v2::build_validation_node(e, "t", "t", *config, "s", 1, "p", 2); },
      [&](Elements& e) { return validation::v4::build_validation_node(e, "t", "t", *config, "s", 1, "p", 2, true); },
      [&](Elements& e) {
        return validation::v7::build_validation_node(e, "t", "t", *config, "s", 1, "p", 2, true, false);
      },
      [&](Elements& e) {
        return validation::v8::build_validation_node(e, "t", "t", *config, "s", 1, "p", 2, true, false, false);
      },
      [&](Elements& e) {
        return validation::v15::build_validation_node(e, "t", "t", *config, "s", 1, "p", 2, true, false, false);
      },
  };
  for (std::size_t i = 0; i < builders.size(); ++i) {
    Elements elements;
    ASSERT_TRUE(builders[i](elements)) << i;
    // The loop skips nodes with other ids, so without this flag a builder that left out or renamed
    // the config node would pass unnoticed.
    bool found = false;
    for (const Node& n : decode_all(elements)) {
      if (n.id != "t_validation_config") continue;
      found = true;
      EXPECT_EQ(n.content, file) << i;
    }
    EXPECT_TRUE(found) << i;
  }
}

// --- versions 4 to 7 ----------------------------------------------------------

struct SubprocessVersion {
  // Used three times: as the version stamped into the expected script, in the search for that
  // stamp, and as the suffix of the test's name.
  const char* name;
  // table, input, should_write_parquet, force_spark_validation (ignored by v4)
  std::function<Status(Elements&, std::string_view, std::string_view, bool, bool, const Specs&)> build;
  // False for v4, whose builder has no such argument. The tests then expect the command without
  // --force-spark even when they ask for it.
  bool force_spark_option;
};

// Fits the v4 builder to the common signature. The unnamed bool is the force-spark request, which
// is dropped here because the builder has no place for it.
Status run_v4(Elements& e, std::string_view table, std::string_view input, bool parquet, bool, const Specs& s) {
  return validation::v4::build_validation_node(e, table, input, kConfig, s.static_id, s.static_protocol, s.python_id,
                                               s.python_protocol, parquet);
}
// The builder is a template argument, so an instantiation is an ordinary function whose address
// can be stored in SubprocessVersion::build. It suits builders that take both flags at the end,
// Parquet before Spark.
template <auto Build>
Status run_forcing(Elements& e, std::string_view table, std::string_view input, bool parquet, bool spark,
                   const Specs& s) {
  return Build(e, table, input, kConfig, s.static_id, s.static_protocol, s.python_id, s.python_protocol, parquet,
               spark);
}

// Gives 14 words, or 15 with --force-spark, which comes last. The Parquet choice changes the name
// of the dataset file and not the number of words.
Strings subprocess_command(bool parquet, bool spark) {
  Strings command = {"python", "/input/run_validation.py", "--input", "/input/input_data", "--config",
                     "/input/validation_config", "--bin", "/bin/validate", "--output",
                     parquet ? "/output/dataset.parquet" : "/output/dataset.csv", "--report",
                     "/output/validation-report.json", "--types", "/output/types"};
  if (spark) command.push_back("--force-spark");
  return command;
}

// Like v2_table, with two differences: a log node stands between the validation and its report,
// and the validation logs on success as well. The command is passed in because it is the one part
// that depends on the flags.
std::vector<Node> subprocess_table(const std::string& id, const std::string& input, Strings command) {
  return {
      static_node(id + "_validation_config", kConfigFile),
      container(id + "_validation", std::move(command),
                {{"run_validation.py", "__validation_script"},
                 {"validation_config", id + "_validation_config"},
                 {"input_data", input}},
                {input, "__validation_script", id + "_validation_config"}, true),
      log_node(id),
      report_node(id),
      check_node(id),
  };
}

class SubprocessVersions : public ::testing::TestWithParam<SubprocessVersion> {};

// Two shared scripts and five table elements make 7 after the first table, and five more make 12
// after the second, whose nodes therefore start at index 7.
TEST_P(SubprocessVersions, OneAndTwoTables) {
  const SubprocessVersion& v = GetParam();
  Elements elements;
  ASSERT_TRUE(v.build(elements, "sales", "sales_leaf", false, false, Specs{}));
  // The script is stamped with the version that placed it.
  const std::string stamped =
      templates::render(templates::get("validation/v4/run_validation.py"), {{"version", v.name}});
  std::vector<Node> expected = {static_node("__validation_script", stamped),
                                static_node("__validation_check", script("validation/shared/check_validation.py"))};
  for (Node& n : subprocess_table("sales", "sales_leaf", subprocess_command(false, false))) expected.push_back(n);
  EXPECT_EQ(decode_all(elements), expected);
  // The expected text above comes from the same template and would follow a change to it. This
  // line pins the stamp itself, for example SCRIPT_VERSION = "v5" for version 5.
  EXPECT_NE(stamped.find(std::string("SCRIPT_VERSION = \"") + v.name + "\""), std::string::npos);

  // A second table adds five elements, whatever enclaves it names for the
  // shared scripts.
  Specs other;
  other.static_id = "other-static";
  other.static_protocol = 9;
  ASSERT_TRUE(v.build(elements, "users", "users", true, false, other));
  ASSERT_EQ(elements.size(), 12u);
  std::vector<Node> second = subprocess_table("users", "users", subprocess_command(true, false));
  second[0].specification = "other-static";
  second[0].protocol = 9;
  EXPECT_EQ(decode_all(elements, 7), second);
  // The shared script stays in the enclave named by the call that placed it, although the second
  // call asked for another.
  EXPECT_EQ(decode(elements[0]).specification, "static-spec");
}

TEST_P(SubprocessVersions, OnlyTheCommandFollowsTheTruthValues) {
  const SubprocessVersion& v = GetParam();
  // Bit 0 asks for Parquet and bit 1 for Spark. With bits at 3, v5 gives 15 words ending in
  // --force-spark, while v4 gives the 14 words with the Parquet file name.
  for (int bits = 0; bits < 4; ++bits) {
    const bool parquet = bits & 1, spark = bits & 2;
    Elements elements;
    ASSERT_TRUE(v.build(elements, "t", "t", parquet, spark, Specs{}));
    ASSERT_EQ(elements.size(), 7u);
    // Index 3 is the validation node: the two shared scripts come first, then the table's config.
    const Strings command = decode(elements[3]).command;
    EXPECT_EQ(command, subprocess_command(parquet, spark && v.force_spark_option)) << bits;
    EXPECT_EQ(command.size(), spark && v.force_spark_option ? 15u : 14u);
    Elements plain;
    ASSERT_TRUE(v.build(plain, "t", "t", false, false, Specs{}));
    // The elements are compared as they are rather than as Nodes, so a difference in a part that
    // decode does not copy is caught too.
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (i == 3) continue;
      EXPECT_TRUE(elements[i] == plain[i]) << elements[i].id;
    }
  }
}

// The generator at the end names a case after its version, so a failing test shows v6 rather than
// an index.
INSTANTIATE_TEST_SUITE_P(
    Validation, SubprocessVersions,
    ::testing::Values(SubprocessVersion{"v4", &run_v4, false},
                      SubprocessVersion{"v5", &run_forcing<&validation::v5::build_validation_node>, true},
                      SubprocessVersion{"v6", &run_forcing<&validation::v6::build_validation_node>, true},
                      SubprocessVersion{"v7", &run_forcing<&validation::v7::build_validation_node>, true}),
    [](const ::testing::TestParamInfo<SubprocessVersion>& info) { return std::string(info.param.name); });

// --- version 8 ----------------------------------------------------------------

std::vector<Node> package_table(const std::string& id, const std::string& input, const std::string& env,
                                std::string_view args) {
  // Six elements, the arguments file first. The flags travel in args.json and not on the command
  // line, so the validation command is the same for every choice. The environment prefix is
  // separate from the table id because version 8 builds one environment per table while versions 9
  // to 15 share one.
  return {
      static_node(id + "_validation_args", args),
      static_node(id + "_validation_config", kConfigFile),
      container(id + "_validation", {"bash", "/input/env_activation.sh", "/input/run_validation.py"},
                {{"run_validation.py", "__validation_script"},
                 {"validation_config", id + "_validation_config"},
                 {"input_data", input},
                 {"args.json", id + "_validation_args"},
                 {"custom_environment", env + "_env_create"},
                 {"env_activation.sh", env + "_env_activation_script"}},
                {input, "__validation_script", id + "_validation_config", id + "_validation_args",
                 env + "_env_create", env + "_env_activation_script"},
                true),
      log_node(id),
      report_node(id),
      check_node(id),
  };
}

// Checks the five elements of a Python environment from index `at` on: creation script,
// requirements, create node, report and activation script. The ASSERT stops a short list before
// the slice reads past its end, but it leaves this helper alone; the calling test goes on.
void expect_environment(const Elements& elements, std::size_t at, const std::string& env,
                        std::string_view requirements) {
  ASSERT_GE(elements.size(), at + 5);
  std::vector<Node> nodes = decode_all(Elements(elements.begin() + at, elements.begin() + at + 5));
  EXPECT_EQ(nodes[0], static_node(env + "_env_creation_script", script("environment/env_creation.py")));
  EXPECT_EQ(nodes[1], static_node(env + "_env_requirements", requirements));
  Node create = container(env + "_env_create", {"python", "/input/env_creation.py"},
                          {{"env_creation.py", env + "_env_creation_script"},
                           {"requirements.txt", env + "_env_requirements"}},
                          {env + "_env_creation_script", env + "_env_requirements"}, true);
  create.extra_fields = true;  // unrestricted network access, to install the requirements
  EXPECT_EQ(nodes[2], create);
  EXPECT_EQ(nodes[3], container(env + "_env_report",
                                {"cp", "/input/custom_environment/report.json", "/output/report.json"},
                                {{"custom_environment", env + "_env_create"}}, {env + "_env_create"}, true));
  EXPECT_EQ(nodes[4], static_node(env + "_env_activation_script", script("environment/env_activation.sh")));
}

// The values follow the order of the builder's last three arguments. As neighbours differ, a
// builder that swaps two adjacent flags writes another text.
constexpr std::string_view kArgsTrueFalseTrue =
    R"({"should_write_parquet":true,"force_spark_validation":false,"should_drop_invalid_rows":true})";

// The first table gives five environment elements, two shared scripts and six of its own, 13 in
// all. The second brings an environment of its own but reuses the scripts, so it adds 11 and ends
// at 24, with its table nodes from 13 + 5 = 18 on.
TEST(ValidationV8, OneAndTwoTablesWithEnvironmentsOfTheirOwn) {
  Elements elements;
  ASSERT_TRUE(validation::v8::build_validation_node(elements, "a", "a_leaf", kConfig, "static-spec", 3,
                                                    "python-spec", 7, true, false, true));
  ASSERT_EQ(elements.size(), 13u);
  expect_environment(elements, 0, "a_validation", "pv_validation==0.1.1-rc2\n");
  EXPECT_EQ(decode(elements[5]), static_node("__validation_script", script("validation/v8/run_validation.py")));
  EXPECT_EQ(decode(elements[6]),
            static_node("__validation_check", script("validation/shared/check_validation.py")));
  EXPECT_EQ(decode_all(elements, 7), package_table("a", "a_leaf", "a_validation", kArgsTrueFalseTrue));
  EXPECT_EQ(kArgsTrueFalseTrue.size(), 92u);

  ASSERT_TRUE(validation::v8::build_validation_node(elements, "b", "b", kConfig, "static-spec", 3, "python-spec",
                                                    7, false, false, false));
  ASSERT_EQ(elements.size(), 24u);
  expect_environment(elements, 13, "b_validation", "pv_validation==0.1.1-rc2\n");
  EXPECT_EQ(decode_all(elements, 18),
            package_table("b", "b", "b_validation",
                          R"({"should_write_parquet":false,"force_spark_validation":false,)"
                          R"("should_drop_invalid_rows":false})"));
}

// Version 8 looks for the activation script's id to decide whether the environment exists. Finding
// it, the builder adds none of the five environment elements, just the two scripts and the six for
// the table.
TEST(ValidationV8, ActivationScriptAloneMeansTheEnvironmentIsThere) {
  Elements elements(1);
  elements[0].id = "a_validation_env_activation_script";
  ASSERT_TRUE(validation::v8::build_validation_node(elements, "a", "a", kConfig, "static-spec", 3, "python-spec",
                                                    7, true, true, true));
  EXPECT_EQ(ids(elements, 1), (Strings{"__validation_script", "__validation_check", "a_validation_args",
                                       "a_validation_config", "a_validation", "a_validation_log",
                                       "a_validation_report", "a_validation_check"}));
  // Index 5 is the validation: placeholder, two scripts, arguments and config come before it. Its
  // dependencies are put together from the table's name, so they include the create node although
  // this list has no such element.
  EXPECT_EQ(decode(elements[5]).dependencies,
            (Strings{"a", "__validation_script", "a_validation_config", "a_validation_args",
                     "a_validation_env_create", "a_validation_env_activation_script"}));
}

TEST(ValidationArguments, OnlyTheArgumentsFileChanges) {
  // The three bits run through all eight combinations. For bits at 5, Parquet and dropping rows
  // are true and Spark is false.
  for (int bits = 0; bits < 8; ++bits) {
    const bool parquet = bits & 1, spark = bits & 2, drop = bits & 4;
    std::string text = validation::shared::package_arguments_json({parquet, spark, drop});
    EXPECT_EQ(text, std::string("{\"should_write_parquet\":") + (parquet ? "true" : "false") +
                        ",\"force_spark_validation\":" + (spark ? "true" : "false") +
                        ",\"should_drop_invalid_rows\":" + (drop ? "true" : "false") + "}");
    // The names and punctuation take 79 characters and a value takes 4 or 5, so the length runs
    // from 79 + 12 = 91 with three times true to 79 + 15 = 94 with three times false.
    EXPECT_GE(text.size(), 91u);
    EXPECT_LE(text.size(), 94u);

    Elements with_flags, without_flags;
    ASSERT_TRUE(validation::v8::build_validation_node(with_flags, "t", "t", kConfig, "s", 1, "p", 2, parquet, spark,
                                                      drop));
    ASSERT_TRUE(validation::v8::build_validation_node(without_flags, "t", "t", kConfig, "s", 1, "p", 2, false,
                                                      false, false));
    ASSERT_EQ(with_flags.size(), without_flags.size());
    // The build without flags is the reference: apart from the arguments file, elements at the
    // same index must be equal, including their encoded configs.
    for (std::size_t i = 0; i < with_flags.size(); ++i) {
      if (with_flags[i].id == "t_validation_args") continue;
      EXPECT_TRUE(with_flags[i] == without_flags[i]) << with_flags[i].id;
    }
  }
}

// --- versions 9 to 15 ---------------------------------------------------------

using SharedBuilder = Status (*)(validation::shared::ElementList, std::string_view, std::string_view,
                                 validation::shared::ValidationConfigArg, std::string_view, std::uint32_t,
                                 std::string_view, std::uint32_t, bool, bool, bool);

// The builders of versions 9 to 15 have the same signature, so a plain function pointer is enough
// and no adapters are needed as for versions 4 to 7.
struct SharedVersion {
  const char* name;
  SharedBuilder build;
  // The exact content of the requirements element. Whether it ends in a line break depends on the
  // version: those of v10 and v11 have none.
  std::string_view requirements;
};

// The prefix of the shared environment's ids. The suffixes begin with _env themselves, so the
// create node is called __validation_python_env_env_create, with env twice.
const std::string kEnv = "__validation_python_env";

class SharedEnvironmentVersions : public ::testing::TestWithParam<SharedVersion> {};

// The first table costs 13 elements, as in version 8, but later ones find both the environment and
// the scripts in place and add six each: 19 after t2 and 25 after t3.
TEST_P(SharedEnvironmentVersions, OneEnvironmentForAllTables) {
  const SharedVersion& v = GetParam();
  Elements elements;
  // The input node comes first, then the table id.
  ASSERT_TRUE(v.build(elements, "t1_leaf", "t1", kConfig, "static-spec", 3, "python-spec", 7, false, true, false));
  ASSERT_EQ(elements.size(), 13u);
  expect_environment(elements, 0, kEnv, v.requirements);
  EXPECT_EQ(decode(elements[5]), static_node("__validation_script", script("validation/v8/run_validation.py")));
  EXPECT_EQ(decode(elements[6]),
            static_node("__validation_check", script("validation/shared/check_validation.py")));
  const std::string args_t1 =
      R"({"should_write_parquet":false,"force_spark_validation":true,"should_drop_invalid_rows":false})";
  EXPECT_EQ(decode_all(elements, 7), package_table("t1", "t1_leaf", kEnv, args_t1));

  for (const char* table : {"t2", "t3"}) {
    const std::size_t before = elements.size();
    ASSERT_TRUE(v.build(elements, table, table, kConfig, "static-spec", 3, "python-spec", 7, true, true, true));
    ASSERT_EQ(elements.size(), before + 6);
    const std::string args =
        R"({"should_write_parquet":true,"force_spark_validation":true,"should_drop_invalid_rows":true})";
    EXPECT_EQ(decode_all(elements, before), package_table(table, table, kEnv, args));
  }
}

// Version 9 makes the environment and its table, 13 elements, and the version under test adds its
// six, 19 in all. The second build must neither replace the requirements nor add its own.
TEST_P(SharedEnvironmentVersions, ExistingEnvironmentIsReused) {
  Elements elements;
  ASSERT_TRUE(validation::v9::build_validation_node(elements, "x", "x", kConfig, "s", 1, "p", 2, true, false,
                                                    false));
  ASSERT_TRUE(GetParam().build(elements, "y", "y", kConfig, "s", 1, "p", 2, true, false, false));
  EXPECT_EQ(elements.size(), 19u);
  // The requirements of the version that made the environment stay.
  EXPECT_EQ(decode(elements[1]).content, "pv_validation==0.1.2\n");
}

// Unlike version 8, these versions look for both the create and the activation node. One without
// the other is an error, and a refused build must leave the list as it was, here with its single
// element.
TEST_P(SharedEnvironmentVersions, HalfAnEnvironmentIsRefused) {
  for (const std::string& present : {kEnv + "_env_create", kEnv + "_env_activation_script"}) {
    Elements elements(1);
    elements[0].id = present;
    Status status = GetParam().build(elements, "t", "t", kConfig, "s", 1, "p", 2, true, false, false);
    // This has to be fatal: with a successful status there would be no error to read on the next
    // line.
    ASSERT_FALSE(status.has_value()) << present;
    EXPECT_EQ(status.error().message,
              "The python environment for the validation was not constructed correctly. The environment needs "
              "to have both a creation and an activation node!");
    EXPECT_EQ(elements.size(), 1u);
  }
}

// The seven versions share all expectations except the requirements text. The validation script is
// the one from the v8 folder for each of them.
INSTANTIATE_TEST_SUITE_P(
    Validation, SharedEnvironmentVersions,
    ::testing::Values(SharedVersion{"v9", &validation::v9::build_validation_node, "pv_validation==0.1.2\n"},
                      SharedVersion{"v10", &validation::v10::build_validation_node, "pv_validation==0.1.3"},
                      SharedVersion{"v11", &validation::v11::build_validation_node, "pv_validation==0.1.4"},
                      SharedVersion{"v12", &validation::v12::build_validation_node, "pv_validation==0.1.5\n"},
                      SharedVersion{"v13", &validation::v13::build_validation_node, "pv_validation==0.1.7\n"},
                      SharedVersion{"v14", &validation::v14::build_validation_node, "pv_validation==0.1.8\n"},
                      SharedVersion{"v15", &validation::v15::build_validation_node, "pv_validation==0.2.1\n"}),
    [](const ::testing::TestParamInfo<SharedVersion>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace validation_builders_test
}  // namespace tamric
