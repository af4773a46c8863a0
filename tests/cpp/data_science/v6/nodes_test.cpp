// Preview, import connector, export connector and dataset sink nodes of
// versions 6 to 8: every case compiles to the same elements in all three.
// Then the version 9 node compiler: the kinds it shares with version 8, its
// own connectors, environments and table leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../v4/fixtures.h"
#include "data_science/shared/s3_endpoint.h"
#include "data_science/v6/shared/node.h"
#include "data_science/v7/shared/node.h"
#include "data_science/v8/data_room/upgrade_node.h"
#include "data_science/v8/shared/node.h"
#include "data_science/v9/shared/node.h"
#include "data_science/v9/shared/participant.h"
#include "data_science/v11/shared/node.h"
#include "data_science/v12/shared/node.h"
#include "data_science/v13/shared/node.h"
#include "data_science/v14/shared/node.h"
#include "data_science/v14/shared/snowflake_import.h"
#include "data_science/v15/shared/node.h"
#include "data_science/v16/shared/node.h"
#include "proto/codec.h"
#include "proto/sink_configuration.h"
#include "proto/worker_configuration.h"
#include "templates/embedded.h"

namespace tamric::data_science {
namespace data_science_v6_nodes_test {
namespace {

using namespace testing;  // NOLINT
using Strings = std::vector<std::string>;

// The four versions differ, so the protocol version found in an element also tells which
// specification id was looked up. An element on "io" must carry 9, which only_branch checks. An id
// that is not in this map, such as "nope", gives the failing lookup the error rows need.
const v6::shared::WorkerProtocols kProtocols{{"static", 1}, {"python", 2}, {"sql", 3}, {"io", 9}};

// The payload is pasted in as it stands, so it has to be a complete JSON value, while id and kind
// get their quotes here. The node's name is the id followed by " name", so id "e" gives "e name";
// only_branch and the preview test rely on that rule when they check node names.
std::string computation(const std::string& id, const std::string& kind, const std::string& payload) {
  return R"({"id":")" + id + R"(","name":")" + id + R"( name","kind":{"computation":{"kind":{")" + kind +
         R"(":)" + payload + "}}}}";
}
// The quota is text that lands in the JSON without quotes, so a row can pass the largest 64-bit
// number digit by digit and have it read as a JSON number.
std::string preview(const std::string& id, const std::string& dependency, const std::string& quota) {
  return computation(id, "preview", R"({"dependency":")" + dependency + R"(","quotaBytes":)" + quota + "}");
}
// The key is raw JSON: a caller passes a quoted string for a real key, or the bare word null for a
// missing one. Bucket and region are quoted here and are not escaped, so they must not contain
// quotes or backslashes.
std::string aws(const std::string& key, const std::string& bucket = "bkt", const std::string& region = "eu-west-1") {
  return R"({"objectKey":)" + key + R"(,"bucket":")" + bucket + R"(","region":")" + region + R"("})";
}
// The credentials are a plain node id here. The version 9 tests read the same text as NodeV9 too,
// so an import keeps this form across the versions. The config argument is the JSON object made by
// aws().
std::string import_node(const std::string& id, const std::string& credentials, const std::string& config,
                        const std::string& spec = "io") {
  return computation(id, "importConnector", R"({"kind":{"aws":)" + config + R"(},"credentialsDependency":")" +
                                                credentials + R"(","specificationId":")" + spec + R"("})");
}
// The credentials are a bare node id, which is the form versions 6 to 8 read. From version 9 on an
// export names its credentials as an object such as {"user":"r"} or as a fixed string, so the
// tests of those versions build their JSON themselves. The export type is raw JSON.
std::string export_node(const std::string& id, const std::string& credentials, const std::string& exported,
                        const std::string& export_type, const std::string& config, const std::string& spec = "io") {
  return computation(id, "exportConnector",
                     R"({"kind":{"aws":)" + config + R"(},"credentialsDependency":")" + credentials +
                         R"(","specificationId":")" + spec + R"(","dependency":{"name":")" + exported +
                         R"(","exportType":)" + export_type + "}}");
}
// The tail is pasted straight after the specification id, so it must be empty or start with a
// comma. The default writes an explicit null for the import id, and an empty tail leaves the field
// out altogether. The key and the input are node ids, and the data type is raw JSON.
std::string sink_node(const std::string& id, const std::string& key, const std::string& input,
                      const std::string& data_type, const std::string& tail = R"(,"datasetImportId":null)",
                      const std::string& spec = "io") {
  return computation(id, "datasetSink",
                     R"({"input":{"dependency":")" + input + R"(","datasetName":"Set","inputDataType":)" + data_type +
                         R"(},"encryptionKeyDependency":{"dependency":")" + key +
                         R"(","isKeyHexEncoded":false},"specificationId":")" + spec + "\"" + tail + "}");
}

// The search text must match what sink_node writes, character for character. If it were not found,
// find would return npos and replace would throw std::out_of_range, so a change to the spacing or
// the default in sink_node has to be made here as well.
std::string replaced_hex(std::string sink) {
  const std::string from = R"("isKeyHexEncoded":false)";
  return sink.replace(sink.find(from), from.size(), R"("isKeyHexEncoded":true)");
}

// Status and elements stay together because a failed compile is checked on both: its message, and
// what had been appended by the time it failed.
struct Compiled {
  Status status;
  v6::shared::Elements elements;
};

// Compiles the first node against all of them, as versions 6, 7 and 8 (with
// and without forcing Spark); all must give the same result.
Compiled compile_first(const Strings& nodes) {
  v6::shared::NodeTableV6 table;
  // The decoded nodes keep the order of the input, so front() is the node under test, while the
  // table serves the lookups by id. Where two nodes share an id, the later one replaces the
  // earlier in the table.
  std::vector<NodeV6> decoded;
  for (const auto& n : nodes) decoded.push_back(read<NodeV6>(n));
  for (const auto& n : decoded) table.insert_or_assign(n.id, n);
  Compiled v6{ok(), {}};
  v6.status = v6::shared::compile_node(decoded.front(), v6.elements, kProtocols, table);
  Compiled v7{ok(), {}};
  v7.status = v7::shared::compile_node(decoded.front(), v7.elements, kProtocols, table);
  // The outcomes are compared before the messages, and the messages only where both failed,
  // because a successful status holds no error to read. These are EXPECT checks since gtest's
  // ASSERT macros return without a value and do not compile in a function that returns one.
  EXPECT_EQ(v6.status.has_value(), v7.status.has_value());
  if (!v6.status.has_value() && !v7.status.has_value()) {
    EXPECT_EQ(v6.status.error().message, v7.status.error().message);
  }
  // The elements are compared after failures too, so the versions must agree on what a failed
  // compile leaves behind and not just on its message.
  EXPECT_TRUE(v6.elements == v7.elements);
  // Both values must match the version 6 result, which takes no such flag. This helper therefore
  // suits node kinds whose elements do not depend on forcing Spark.
  for (bool force_spark : {false, true}) {
    Compiled v8{ok(), {}};
    v8.status = v8::shared::compile_node(decoded.front(), v8.elements, kProtocols, table, force_spark);
    EXPECT_EQ(v6.status.has_value(), v8.status.has_value());
    if (!v6.status.has_value() && !v8.status.has_value()) {
      EXPECT_EQ(v6.status.error().message, v8.status.error().message);
    }
    EXPECT_TRUE(v6.elements == v8.elements);
  }
  // The version 6 result stands for the others. A difference has already been recorded as a
  // failure above, so callers need to check this one alone.
  return v6;
}

// The result refers into the element, which must outlive it. The element has to be set, and
// std::get throws std::bad_variant_access when it holds something other than a compute node.
const proto::ComputeNode& compute_node(const proto::ConfigurationElement& e) {
  return std::get<proto::ComputeNode>(*e.element);
}
// Works for compute nodes that hold a branch. An airlock, which is what a preview compiles to,
// makes std::get throw, so the preview test reads its node directly.
const proto::ComputeNodeBranch& branch(const proto::ConfigurationElement& e) {
  return std::get<proto::ComputeNodeBranch>(*compute_node(e).node);
}

// One element: id and node name of the node, a Raw branch on "io" (9).
const proto::ComputeNodeBranch& only_branch(const Compiled& c, const std::string& id) {
  EXPECT_TRUE(c.status.has_value()) << c.status.error().message;
  // A wrong count has to stop here, because the next lines index the first element and the
  // function must return a reference to something. An ASSERT cannot do it in a function with a
  // return value.
  if (c.elements.size() != 1) panic("expected one element");
  EXPECT_EQ(c.elements[0].id, id);
  EXPECT_EQ(compute_node(c.elements[0]).node_name, id + " name");
  EXPECT_FALSE(compute_node(c.elements[0]).rate_limiting.has_value());
  const auto& b = branch(c.elements[0]);
  EXPECT_EQ(b.output_format, proto::ComputeNodeFormat::Raw);
  EXPECT_EQ(b.protocol->version, 9u);
  EXPECT_EQ(b.attestation_specification_id, "io");
  // The reference points into c, so the caller must keep the compiled result in a named variable.
  // Passing the temporary returned by compile_first directly would leave the reference dangling
  // after that statement.
  return b;
}

// Four nodes of different kinds show how a node id maps to the element that holds its output: t
// gives t_validation, r stays r, p gives p_container and m gives m_match_node. The table leaf also
// brings t_validation_check wherever a reader lists its dependencies.
const std::string kTable = table_leaf("t", "T");
const std::string kRaw = raw_leaf("r", "R");
const std::string kScript = scripting_node("p", "P", "python", "[]", "[]");
const std::string kMatch = match_node("m", "M", "[]", R"({"query":)" + kQuery + "}");

TEST(DataScienceV6Nodes, Preview) {
  struct Row {
    Strings nodes;
    // A leading '!' marks an expected error, and the loop strips it with substr(1) before
    // comparing. The row for 'zz' thus expects the message "No node found for 'zz'" and an empty
    // element list.
    std::string airlocked;  // or the error
    std::uint64_t quota;
  };
  // The airlock must point at the output element of the node and not at the node id. The quota
  // covers both ends of the range: 0 is kept as a value, and 18446744073709551615 is 2^64 - 1,
  // which would not survive a detour through a double.
  const std::vector<Row> rows{
      {{preview("v", "p", "1024"), kScript}, "p_container", 1024},
      {{preview("v", "t", "0"), kTable}, "t_validation", 0},
      {{preview("v", "r", "18446744073709551615"), kRaw}, "r", 18446744073709551615ULL},
      {{preview("v", "m", "5"), kMatch}, "m_match_node", 5},
      {{preview("v", "zz", "5")}, "!No node found for 'zz'", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.nodes.front());
    const auto c = compile_first(row.nodes);
    if (row.airlocked[0] == '!') {
      ASSERT_FALSE(c.status.has_value());
      EXPECT_EQ(c.status.error().message, row.airlocked.substr(1));
      EXPECT_TRUE(c.elements.empty());
      continue;
    }
    ASSERT_TRUE(c.status.has_value()) << c.status.error().message;
    // The count is asserted before the first element is indexed. In a test body ASSERT can leave
    // the function, unlike in the helpers above.
    ASSERT_EQ(c.elements.size(), 1u);
    EXPECT_EQ(c.elements[0].id, "v");
    EXPECT_EQ(compute_node(c.elements[0]).node_name, "v name");
    const auto& airlock = std::get<proto::ComputeNodeAirlock>(*compute_node(c.elements[0]).node);
    EXPECT_EQ(airlock.airlocked_dependency, row.airlocked);
    EXPECT_EQ(airlock.quota_bytes, row.quota);
  }
}

TEST(DataScienceV6Nodes, ImportConnector) {
  const auto c = compile_first({import_node("i", "t", aws(R"("data/file.csv")")), kTable});
  const auto& b = only_branch(c, "i");
  // The credentials node's output alone: no validation check.
  EXPECT_EQ(b.dependencies, (Strings{"t_validation"}));
  // The expected bytes come from encoding a configuration built by hand, so the comparison covers
  // each field that is set and also shows that no further field was written.
  proto::ObjectStorageImportWorkerConfiguration expected;
  expected.location = proto::ObjectStorageLocation{"bkt", "eu-west-1", "data/file.csv"};
  expected.credentials_dependency = "t_validation";
  EXPECT_EQ(b.config, proto::encode_length_delimited(expected));
  // AWS is provider 0: no field 3.
  EXPECT_EQ(b.config.find('\x18'), std::string::npos);

  // Bucket and region travel as fields of their own, whatever they hold.
  const auto odd = compile_first({import_node("i", "r", aws(R"("k")", "x@evil.example/", "a b")), kRaw});
  ASSERT_TRUE(odd.status.has_value());

  struct Failure {
    Strings nodes;
    std::string error;
  };
  // Each row also carries the faults of the checks after it, so the message proves the order. The
  // first has an unknown node, an unknown specification and a null key, and reports the node; with
  // the node present it reports the specification, and with both present the key.
  const std::vector<Failure> failures{
      {{import_node("i", "zz", aws("null"), "nope")}, "No node found for 'zz'"},
      {{import_node("i", "r", aws("null"), "nope"), kRaw}, "No enclave specification found for 'nope'"},
      {{import_node("i", "r", aws("null")), kRaw}, "Object key not provided"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.nodes.front());
    const auto failed = compile_first(f.nodes);
    ASSERT_FALSE(failed.status.has_value());
    EXPECT_EQ(failed.status.error().message, f.error);
    EXPECT_TRUE(failed.elements.empty());
  }
}

TEST(DataScienceV6Nodes, ExportConnector) {
  const std::string raw_type = R"({"raw":[]})";
  const std::string all_files = R"({"zipAllFiles":[]})";
  const std::string single = R"({"zipSingleFile":"part-1.csv"})";
  // The packaging decides where the object key goes. A raw upload and a single file from a zip
  // hold the key, while the upload of all files has no place for one, which is why a null key
  // compiles there.
  auto upload = [](std::string dependency, std::optional<proto::S3Upload::Packaging> packaging) {
    return proto::S3Upload{std::move(dependency), std::move(packaging)};
  };
  struct Row {
    Strings nodes;
    Strings dependencies;
    proto::S3Upload upload;
  };
  // The credentials output comes first in the dependencies and the exported output after it. A
  // table leaf adds two ids each time it is named, so using t for both roles gives four entries in
  // the order output, check, output, check.
  const std::vector<Row> rows{
      {{export_node("e", "r", "p", raw_type, aws(R"("out/key")")), kRaw, kScript},
       {"r", "p_container"},
       upload("p_container", proto::S3RawPackaging{"out/key"})},
      {{export_node("e", "r", "m", single, aws(R"("K")")), kRaw, kMatch},
       {"r", "m_match_node"},
       upload("m_match_node", proto::S3ZipPackaging{proto::S3ZipSingleFile{"K", "part-1.csv"}})},
      // Without an object key all files still export.
      {{export_node("e", "r", "p", all_files, aws("null")), kRaw, kScript},
       {"r", "p_container"},
       upload("p_container", proto::S3ZipPackaging{proto::S3ZipAllFiles{}})},
      // The same table leaf as credentials and export: nothing de-duplicated.
      {{export_node("e", "t", "t", raw_type, aws(R"("K")")), kTable},
       {"t_validation", "t_validation_check", "t_validation", "t_validation_check"},
       upload("t_validation", proto::S3RawPackaging{"K"})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.nodes.front());
    const auto compiled = compile_first(row.nodes);
    const auto& b = only_branch(compiled, "e");
    EXPECT_EQ(b.dependencies, row.dependencies);
    proto::S3SinkWorkerConfiguration expected;
    expected.endpoint = "https://bkt.s3.eu-west-1.amazonaws.com";
    expected.region = "eu-west-1";
    expected.uploads.push_back(row.upload);
    // The credentials of the configuration are the output id of the credentials node, the same
    // text as the first dependency. In the last row that is t_validation, not the node id t.
    expected.credentials = proto::S3UserCredentials{row.dependencies.front()};
    EXPECT_EQ(b.config, proto::encode_length_delimited(expected));
  }
  // Zip of all files is the bytes 12 02 12 00 inside the upload.
  const auto all_compiled = compile_first({export_node("e", "r", "r", all_files, aws("null")), kRaw});
  const auto& all = only_branch(all_compiled, "e");
  // The length 4 is needed because the text ends in a zero byte, where a plain C string would
  // stop. Read in protobuf terms, 12 02 is field 2 with two bytes of content, and 12 00 inside it
  // is field 2 again with empty content.
  EXPECT_NE(all.config.find(std::string("\x12\x02\x12\x00", 4)), std::string::npos);
  // The byte 0x28 is the tag of field 5 as a varint, 5 * 8 + 0 = 40. As with the import, the
  // search relies on no length in the message being 40 and no text containing an opening
  // parenthesis, which has the same code.
  EXPECT_EQ(all.config.find('\x28'), std::string::npos);  // AWS: no provider field

  struct Failure {
    Strings nodes;
    std::string error;
  };
  // The order is credentials node, specification, exported node, object key, then the address. The
  // first row fails in four ways at once and reports 'zz'. Within the address the bucket comes
  // before the region: "a?b" with region "c/d" names the bucket. A row without a key is still
  // refused for its host when all files are exported.
  const std::vector<Failure> failures{
      {{export_node("e", "zz", "yy", raw_type, aws("null"), "nope")}, "No node found for 'zz'"},
      {{export_node("e", "r", "yy", raw_type, aws("null"), "nope"), kRaw}, "No enclave specification found for 'nope'"},
      {{export_node("e", "r", "yy", raw_type, aws("null")), kRaw}, "No node found for 'yy'"},
      {{export_node("e", "r", "r", raw_type, aws("null")), kRaw}, "Object key not provided"},
      {{export_node("e", "r", "r", single, aws("null")), kRaw}, "Object key not provided"},
      // The bucket and region become the host the signed upload goes to.
      {{export_node("e", "r", "r", raw_type, aws(R"("K")", "evil.example/x")), kRaw},
       "Invalid bucket name 'evil.example/x': it cannot be used in an endpoint address"},
      {{export_node("e", "r", "r", all_files, aws("null", "x@evil.example")), kRaw},
       "Invalid bucket name 'x@evil.example': it cannot be used in an endpoint address"},
      {{export_node("e", "r", "r", raw_type, aws(R"("K")", "b", "eu.evil.example#")), kRaw},
       "Invalid region 'eu.evil.example#': it cannot be used in an endpoint address"},
      {{export_node("e", "r", "r", raw_type, aws(R"("K")", "a?b", "c/d")), kRaw},
       "Invalid bucket name 'a?b': it cannot be used in an endpoint address"},
      // The checks of the node come first.
      {{export_node("e", "r", "r", raw_type, aws("null", "evil.example/x")), kRaw}, "Object key not provided"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.nodes.front());
    const auto failed = compile_first(f.nodes);
    ASSERT_FALSE(failed.status.has_value());
    EXPECT_EQ(failed.status.error().message, f.error);
    EXPECT_TRUE(failed.elements.empty());
  }
}

TEST(DataScienceV6Nodes, S3EndpointAddress) {
  struct Row {
    std::string bucket;
    std::string region;
    std::string expected;  // the address, or the error
  };
  const std::vector<Row> rows{
      {"my.bucket-1", "us-east-2", "https://my.bucket-1.s3.us-east-2.amazonaws.com"},
      {"UPPER", "EU-1", "https://UPPER.s3.EU-1.amazonaws.com"},
      {"", "", "https://.s3..amazonaws.com"},
      {"b", "eu.west", "Invalid region 'eu.west': it cannot be used in an endpoint address"},
      {"b:443", "eu", "Invalid bucket name 'b:443': it cannot be used in an endpoint address"},
      {"b\xc3\xa9", "eu", "Invalid bucket name 'b\xc3\xa9': it cannot be used in an endpoint address"},
      {std::string("b\0c", 3), "eu",
       std::string("Invalid bucket name 'b") + '\0' + "c': it cannot be used in an endpoint address"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bucket + " " + row.region);
    auto got = data_science::shared::aws_s3_endpoint(row.bucket, row.region);
    // The address and the error message share one column, since a row can have just one of them.
    // The zero byte row is built with an explicit length, so the comparison covers the text after
    // the zero as well.
    EXPECT_EQ(got.has_value() ? *got : got.error().message, row.expected);
  }
}

TEST(DataScienceV6Nodes, DatasetSink) {
  using Input = proto::DatasetSinkWorkerInput;
  // Builds a file list in which each entry has its name and no data set name. Versions 6 to 13
  // write it this way; from version 14 a list with exactly one file differs, which a later test
  // covers.
  auto files = [](Strings names) {
    proto::DatasetSinkZipFiles out;
    for (auto& n : names) out.files.push_back({std::move(n), std::nullopt});
    return proto::DatasetSinkZipSelection{std::move(out)};
  };
  struct Row {
    Strings nodes;
    Strings dependencies;
    Input input;
    std::string key;
    std::optional<std::string> import_id;
    bool hex;
  };
  // The key node's output is the first dependency and also the key field; the input's output
  // follows. An empty file list stays an empty list and does not turn into the selection of all
  // files. The import id "imp-1" is passed on unchanged, and a null one leaves the field unset.
  const std::vector<Row> rows{
      {{sink_node("d", "r", "p", R"({"raw":[]})"), kRaw, kScript},
       {"r", "p_container"},
       Input{"p_container", "Set", proto::DatasetSinkRawInput{}},
       "r", std::nullopt, false},
      {{sink_node("d", "r", "t", R"({"zip":{"all":[]}})", R"(,"datasetImportId":"imp-1")"), kRaw, kTable},
       {"r", "t_validation", "t_validation_check"},
       Input{"t_validation", "Set", proto::DatasetSinkZipSelection{proto::DatasetSinkZipAll{}}},
       "r", "imp-1", false},
      // Each file by its name alone, a single file too.
      {{sink_node("d", "r", "p", R"({"zip":{"files":["A","B"]}})"), kRaw, kScript},
       {"r", "p_container"},
       Input{"p_container", "Set", files({"A", "B"})},
       "r", std::nullopt, false},
      {{sink_node("d", "r", "p", R"({"zip":{"files":["only.csv"]}})"), kRaw, kScript},
       {"r", "p_container"},
       Input{"p_container", "Set", files({"only.csv"})},
       "r", std::nullopt, false},
      {{sink_node("d", "r", "p", R"({"zip":{"files":[]}})"), kRaw, kScript},
       {"r", "p_container"},
       Input{"p_container", "Set", files({})},
       "r", std::nullopt, false},
      // The same node as key and input: listed twice.
      {{replaced_hex(sink_node("d", "t", "t", R"({"raw":[]})")), kTable},
       {"t_validation", "t_validation_check", "t_validation", "t_validation_check"},
       Input{"t_validation", "Set", proto::DatasetSinkRawInput{}},
       "t_validation", std::nullopt, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.nodes.front());
    const auto compiled = compile_first(row.nodes);
    const auto& b = only_branch(compiled, "d");
    EXPECT_EQ(b.dependencies, row.dependencies);
    proto::DatasetSinkWorkerConfiguration expected;
    expected.inputs.push_back(row.input);
    expected.encryption_key_dependency = row.key;
    expected.dataset_import_id = row.import_id;
    expected.is_key_hex_encoded = row.hex;
    EXPECT_EQ(b.config, proto::encode_length_delimited(expected));
  }

  struct Failure {
    Strings nodes;
    std::string error;
  };
  // A sink looks up the key node, then the input node, then the specification. This differs from
  // the version 6 export, where the specification comes before the exported node. The rows pass an
  // empty tail, so they also show that a sink without the import id field can be read.
  const std::vector<Failure> failures{
      {{sink_node("d", "kk", "ii", R"({"raw":[]})", "", "nope")}, "No node found for 'kk'"},
      {{sink_node("d", "r", "ii", R"({"raw":[]})", "", "nope"), kRaw}, "No node found for 'ii'"},
      {{sink_node("d", "r", "r", R"({"raw":[]})", "", "nope"), kRaw}, "No enclave specification found for 'nope'"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.nodes.front());
    const auto failed = compile_first(f.nodes);
    ASSERT_FALSE(failed.status.has_value());
    EXPECT_EQ(failed.status.error().message, f.error);
    EXPECT_TRUE(failed.elements.empty());
  }
}

// Resolving a sink input replaces the node id by the output id and keeps the data set name. The
// check element of a table leaf is not part of the result, so a caller that needs it as a
// dependency must get it from the lookup itself.
TEST(DataScienceV6Nodes, ResolveDependencyDropsTheExtras) {
  const v6::shared::NodeTableV6 nodes{{"t", read<NodeV6>(kTable)}};
  DatasetSinkInput input{"t", "Set", InputDataType{InputDataType::Raw{}}};
  auto resolved = v6::shared::resolve_dependency(input, nodes);
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(resolved->dependency, "t_validation");
  EXPECT_EQ(resolved->dataset_name, "Set");
  // "T" is the table's name and "t" its id. The lookup goes by id and is case-sensitive, so the
  // name finds nothing.
  input.dependency = "T";
  EXPECT_EQ(v7::shared::resolve_dependency(input, nodes).error().message, "No node found for 'T'");
}

// --- version 9 ---------------------------------------------------------------------

struct CompiledV9 {
  // Used for version 9 and the later ones alike, since their compilers fill the same version 9
  // element list.
  Status status;
  v9::shared::Elements elements;
};

// Has the same ids and numbers as kProtocols. The test of the shared kinds passes this map to
// version 8 as well as version 9, so a difference between their elements cannot come from the
// protocols.
const v9::shared::WorkerProtocols kProtocolsV9{{"static", 1}, {"python", 2}, {"sql", 3}, {"io", 9}};

// Compiles the first node (NodeV9 JSON) against all of them as version 9.
CompiledV9 compile_first_v9(const Strings& nodes, bool force_spark = false) {
  v9::shared::NodeTableV9 table;
  std::vector<NodeV9> decoded;
  for (const auto& n : nodes) decoded.push_back(read<NodeV9>(n));
  for (const auto& n : decoded) table.insert_or_assign(n.id, n);
  CompiledV9 out{ok(), {}};
  out.status = v9::shared::compile_node(decoded.front(), out.elements, kProtocolsV9, table, force_spark);
  return out;
}

// Keeps the order of the elements, so comparing the result with a list checks the order in which a
// compiler appends as well as the ids.
Strings element_ids(const v9::shared::Elements& elements) {
  Strings out;
  for (const auto& e : elements) out.push_back(e.id);
  return out;
}

TEST(DataScienceV9Nodes, SharedKindsCompileAsVersion8) {
  // Each v8 node and its V9 form (the upgrade's node rule), compiled against
  // the same nodes: the same elements.
  const Strings others{kTable, kRaw, kScript, kMatch, sql_node("q", "Q", {{"a", "t"}})};
  // Most rows compile, but the post computation fails, so its row compares the messages. Rows may
  // repeat a node that is also in the common list, such as the table leaf: the table holds one
  // entry per id and both copies are the same text.
  const std::vector<Strings> rows{
      {kRaw},
      {kTable},
      {sql_node("s", "S", {{"a", "t"}, {"b", "p"}}, R"({"minimumRowsCount":3})")},
      {sqlite_node("l", "L", {{"a", "t"}, {"b", "q"}})},
      {scripting_node("x", "X", "python", kFeatures, R"(["t","m","p"])")},
      {scripting_node("x", "X", "r", kFeatures, R"(["t"])")},
      {synthetic_node("y", "Y", "t")},
      {s3_node("s", "r", "t", "Aws", "eu")},
      {match_node("mm", "MM", R"(["t","r"])", R"({"query":)" + kQuery + "}")},
      {preview("v", "m", "10")},
      {sink_node("d", "t", "p", R"({"zip":{"files":["a.csv"]}})")},
      {import_node("i", "t", aws(R"("k")"))},
      {export_node("e", "t", "p", R"({"zipSingleFile":"f.csv"})", aws(R"("k")"))},
      {computation("z", "post", R"({"specificationId":"s","dependency":"d","useMockBackend":false})")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.front());
    // The row's node stays in front because the common nodes are added at the end; the node under
    // test is taken from front() below.
    Strings nodes = row;
    nodes.insert(nodes.end(), others.begin(), others.end());
    v6::shared::NodeTableV6 table6;
    v9::shared::NodeTableV9 table9;
    std::vector<NodeV6> decoded;
    for (const auto& n : nodes) decoded.push_back(read<NodeV6>(n));
    for (const auto& n : decoded) {
      table6.insert_or_assign(n.id, n);
      // The version 9 table is made from the same decoded nodes by the upgrade rule, not from JSON
      // of its own. The test therefore covers the upgrade and the compiler together: an upgrade
      // that lost a field would show up as different elements.
      table9.insert_or_assign(n.id, v8::data_room::upgrade_node(n));
    }
    for (bool force : {false, true}) {
      v6::shared::Elements v8_elements;
      v9::shared::Elements v9_elements;
      const auto v8_status = v8::shared::compile_node(decoded.front(), v8_elements, kProtocolsV9, table6, force);
      const auto v9_status = v9::shared::compile_node(v8::data_room::upgrade_node(decoded.front()), v9_elements,
                                                      kProtocolsV9, table9, force);
      ASSERT_EQ(v8_status.has_value(), v9_status.has_value());
      if (!v8_status.has_value()) {
        EXPECT_EQ(v8_status.error().message, v9_status.error().message);
      }
      EXPECT_TRUE(v8_elements == v9_elements);
    }
  }
}

// The language is raw JSON, either the string "r" or an object such as
// {"python":{"customVirtualEnvironmentId":"E"}}. The \n in the script is a JSON escape, since the
// C++ literal is raw, and becomes a line break when the node is read.
std::string scripting_v9(const std::string& id, const std::string& language, const std::string& dependencies) {
  return computation(id, "scripting",
                     R"({"staticContentSpecificationId":"static","scriptingSpecificationId":"python",)"
                     R"("scriptingLanguage":)" + language +
                         R"(,"output":"/output","mainScript":{"name":"main.py","content":"print(1)\n"},)"
                         R"("additionalScripts":[],"dependencies":)" + dependencies +
                         R"(,"enableLogsOnError":false,"enableLogsOnSuccess":false})");
}
// The extra text goes in after the last field of the python object, so it must be empty or begin
// with a comma. The two specification ids can be set apart, which lets a test make either lookup
// fail on its own.
std::string environment_node(const std::string& id, const std::string& static_spec = "static",
                             const std::string& python_spec = "python", const std::string& extra = "") {
  return computation(id, "environment",
                     R"({"kind":{"python":{"staticContentSpecificationId":")" + static_spec +
                         R"(","scriptingSpecificationId":")" + python_spec +
                         R"(","requirementsTxtContent":"pandas==2.0\n")" + extra + "}}}");
}

TEST(DataScienceV9Nodes, EnvironmentsAndScriptsInThem) {
  // An environment node builds the environment under its own id.
  const auto env = compile_first_v9({environment_node("E", "static", "python", R"(,"minimumContainerMemorySize":5)")});
  ASSERT_TRUE(env.status.has_value()) << env.status.error().message;
  EXPECT_EQ(element_ids(env.elements), (Strings{"E_env_creation_script", "E_env_requirements", "E_env_create",
                                                "E_env_report", "E_env_activation_script"}));
  const auto table = v9::shared::NodeTableV9{{"E", read<NodeV9>(environment_node("E"))}};
  // The output of an environment is its creation element, with no check beside it, so a dependent
  // lists the single id E_env_create. The same id is what permissions refer to, and the node has
  // no leaf data.
  EXPECT_EQ(v9::shared::node_output(table.at("E")), (v9::shared::NodeOutput{"E_env_create", {}}));
  EXPECT_EQ(v9::shared::permission_target_id(table.at("E")), "E_env_create");
  EXPECT_EQ(v9::shared::leaf_node_data_id("E", table), std::nullopt);

  // A python program in an environment, which need not exist: activation
  // mounts and dependencies after the wrapped script.
  const auto in_env = compile_first_v9(
      {scripting_v9("x", R"({"python":{"customVirtualEnvironmentId":"E"}})", R"(["t"])"), kTable});
  ASSERT_TRUE(in_env.status.has_value()) << in_env.status.error().message;
  EXPECT_EQ(element_ids(in_env.elements), (Strings{"x_main_script", "x_main_script_wrapped", "x_container"}));
  const auto& container = std::get<proto::ComputeNodeBranch>(*compute_node(in_env.elements.back()).node);
  // The table leaf contributes two dependencies, the output and its check, but one mount,
  // "T=t_validation", under the node's name. The check is there to be waited for and is not a file
  // the program sees. The environment's ids come from the name "E" alone, as no such node is in
  // the table.
  EXPECT_EQ(container.dependencies, (Strings{"x_main_script", "t_validation", "t_validation_check",
                                             "x_main_script_wrapped", "E_env_create", "E_env_activation_script"}));
  const auto task = proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(container.config)->task;
  // With an environment the program is started by bash through the activation script, which gets
  // /input/script.py as its argument. Without one the command is python directly, as the plain
  // case below shows.
  EXPECT_EQ(task->command, (Strings{"bash", "/input/env_activation.sh", "/input/script.py"}));
  Strings mounts;
  for (const auto& m : task->mount_points) mounts.push_back(m.path + "=" + m.dependency);
  EXPECT_EQ(mounts, (Strings{"script.py=x_main_script", "T=t_validation", "__main_script.py=x_main_script_wrapped",
                             "custom_environment=E_env_create", "env_activation.sh=E_env_activation_script"}));
  // Without options the program runs as in version 8; r has no environment.
  const auto plain = compile_first_v9({scripting_v9("x", R"({"python":{"customVirtualEnvironmentId":null}})", "[]")});
  ASSERT_TRUE(plain.status.has_value());
  const auto plain_task = proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(
      std::get<proto::ComputeNodeBranch>(*compute_node(plain.elements.back()).node).config)->task;
  EXPECT_EQ(plain_task->command, (Strings{"python", "/input/script.py"}));
  // A dependent of the environment mounts its built environment.
  const auto dependent = compile_first_v9({scripting_v9("y", R"("r")", R"(["E"])"), environment_node("E")});
  ASSERT_TRUE(dependent.status.has_value()) << dependent.status.error().message;
  // The last element of the list is the container. The environment node was passed in for the
  // lookup only; its own elements are not part of this list, so the dependency refers to an
  // element compiled elsewhere.
  EXPECT_EQ(std::get<proto::ComputeNodeBranch>(*compute_node(dependent.elements.back()).node).dependencies,
            (Strings{"y_main_script", "E_env_create"}));
}

TEST(DataScienceV9Nodes, Connectors) {
  struct Row {
    Strings nodes;
    Strings dependencies;
    std::string config;  // the expected encoding
  };
  // Builds the expected bytes for both AWS and Gcs exports, which share one configuration and
  // differ in endpoint, region and provider. The credentials are either the output id of a user's
  // node or the managed form, which holds no id.
  auto s3 = [](std::string endpoint, std::string region, proto::S3Upload upload, proto::ObjectStorageProvider provider,
               proto::S3SinkWorkerConfiguration::Credentials credentials) {
    proto::S3SinkWorkerConfiguration c;
    c.endpoint = std::move(endpoint);
    c.region = std::move(region);
    c.uploads.push_back(std::move(upload));
    c.provider = provider;
    c.credentials = std::move(credentials);
    return proto::encode_length_delimited(c);
  };
  // The bucket has an underscore, which the Gcs address accepts. The AWS address refuses one, as
  // the row with bucket 'a_b' further down shows, so the two hosts do not follow the same rule.
  auto gcs = [](const std::string& key) { return R"({"gcs":{"objectKey":)" + key + R"(,"bucket":"my_bucket"}})"; };
  // The credentials are raw JSON because version 9 knows two forms: {"user":"r"} names a node,
  // while the string "vavirudDsp" names none and so adds nothing to the dependencies.
  auto export_v9 = [](const std::string& kind, const std::string& credentials, const std::string& type) {
    return computation("e", "exportConnector",
                       R"({"kind":)" + kind + R"(,"credentialsDependency":)" + credentials +
                           R"(,"specificationId":"io","dependency":{"name":"t","exportType":)" + type + "}}");
  };
  auto import_v9 = [](const std::string& kind) {
    return computation("i", "importConnector",
                       R"({"kind":)" + kind + R"(,"credentialsDependency":"t","specificationId":"io"})");
  };
  const std::string user = R"({"user":"r"})";
  const std::string aws_kind = R"({"aws":{"objectKey":"k","bucket":"b","region":""}})";
  // For an AWS export of t with credentials from r, the list is r, then output and check of t,
  // then both again: five entries. With a single zip file, or with Gcs or Azure, t is listed once,
  // giving three entries with user credentials and two without. These repeats are part of the
  // expected elements, so removing them changes the result.
  const std::vector<Row> rows{
      {{import_v9(gcs(R"("k")")), kTable},
       {"t_validation"},
       proto::encode_length_delimited(proto::ObjectStorageImportWorkerConfiguration{
           proto::ObjectStorageLocation{"my_bucket", "", "k"}, "t_validation", proto::ObjectStorageProvider::Gcs})},
      {{import_v9(R"({"azure":[]})"), kTable},
       {"t_validation"},
       proto::encode_length_delimited(proto::ConnectorWorkerConfiguration{"t_validation", proto::ConnectorImport{}})},
      // An S3 export of the raw output or of all files lists the exported
      // node twice; no region is checked.
      {{export_v9(aws_kind, user, R"({"raw":[]})"), kTable, kRaw},
       {"r", "t_validation", "t_validation_check", "t_validation", "t_validation_check"},
       s3("https://b.s3..amazonaws.com", "", {"t_validation", proto::S3RawPackaging{"k"}}, proto::ObjectStorageProvider::Aws,
          proto::S3UserCredentials{"r"})},
      {{export_v9(R"({"aws":{"objectKey":null,"bucket":"b","region":"eu"}})", user, R"({"zipAllFiles":[]})"), kTable, kRaw},
       {"r", "t_validation", "t_validation_check", "t_validation", "t_validation_check"},
       s3("https://b.s3.eu.amazonaws.com", "eu", {"t_validation", proto::S3ZipPackaging{proto::S3ZipAllFiles{}}},
          proto::ObjectStorageProvider::Aws, proto::S3UserCredentials{"r"})},
      {{export_v9(aws_kind, "\"vavirudDsp\"", R"({"zipSingleFile":"f"})"), kTable},
       {"t_validation", "t_validation_check"},
       s3("https://b.s3..amazonaws.com", "", {"t_validation", proto::S3ZipPackaging{proto::S3ZipSingleFile{"k", "f"}}},
          proto::ObjectStorageProvider::Aws, proto::S3ManagedCredentials{})},
      {{export_v9(gcs(R"("k")"), user, R"({"raw":[]})"), kTable, kRaw},
       {"r", "t_validation", "t_validation_check"},
       s3("https://my_bucket.storage.googleapis.com", "", {"t_validation", proto::S3RawPackaging{"k"}},
          proto::ObjectStorageProvider::Gcs, proto::S3UserCredentials{"r"})},
      {{export_v9(gcs("null"), "\"vavirudDsp\"", R"({"zipAllFiles":[]})"), kTable},
       {"t_validation", "t_validation_check"},
       s3("https://my_bucket.storage.googleapis.com", "", {"t_validation", proto::S3ZipPackaging{proto::S3ZipAllFiles{}}},
          proto::ObjectStorageProvider::Gcs, proto::S3ManagedCredentials{})},
      {{export_v9(R"({"azure":[]})", user, R"({"zipSingleFile":"f"})"), kTable, kRaw},
       {"r", "t_validation", "t_validation_check"},
       proto::encode_length_delimited(proto::ConnectorWorkerConfiguration{
           "r", proto::ConnectorExport{proto::AzureExport{
                    "t_validation", "", proto::AzureZipPackaging{proto::AzureZipSingleFile{"f"}}}}})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.nodes.front());
    const auto c = compile_first_v9(row.nodes);
    ASSERT_TRUE(c.status.has_value()) << c.status.error().message;
    ASSERT_EQ(c.elements.size(), 1u);
    const auto& b = std::get<proto::ComputeNodeBranch>(*compute_node(c.elements[0]).node);
    EXPECT_EQ(b.dependencies, row.dependencies);
    EXPECT_EQ(b.output_format, proto::ComputeNodeFormat::Raw);
    EXPECT_EQ(b.protocol->version, 9u);
    EXPECT_EQ(b.config, row.config);
  }

  // The checks in their order; the first failure wins and nothing is appended.
  struct Failure {
    Strings nodes;
    std::string error;
  };
  const std::string snowflake = R"({"snowflake":{"warehouseName":"w","databaseName":"d","schemaName":"s",)"
                                R"("tableName":"t","stageName":"st"}})";
  auto import_with = [](const std::string& kind, const std::string& credentials, const std::string& spec) {
    return computation("i", "importConnector",
                       R"({"kind":)" + kind + R"(,"credentialsDependency":")" + credentials +
                           R"(","specificationId":")" + spec + R"("})");
  };
  auto export_with = [](const std::string& kind, const std::string& credentials, const std::string& exported,
                        const std::string& spec, const std::string& type) {
    return computation("e", "exportConnector",
                       R"({"kind":)" + kind + R"(,"credentialsDependency":)" + credentials +
                           R"(,"specificationId":")" + spec + R"(","dependency":{"name":")" + exported +
                           R"(","exportType":)" + type + "}}");
  };
  // Version 9 looks up the credentials node, the exported node and then the specification, so the
  // last two swap places compared with versions 6 to 8. Checks that belong to the kind follow: a
  // Snowflake import is refused after both lookups, and an Azure export of all files reports the
  // packaging before it complains about the credentials.
  const std::vector<Failure> failures{
      {{import_with(snowflake, "x", "nope")}, "No node found for 'x'"},
      {{import_with(snowflake, "r", "nope"), kRaw}, "No enclave specification found for 'nope'"},
      {{import_with(snowflake, "r", "io"), kRaw}, "Snowflake import connector nodes are not supported in v9"},
      {{import_with(gcs("null"), "r", "io"), kRaw}, "Object key not provided"},
      {{export_with(R"({"azure":[]})", R"({"user":"x"})", "y", "nope", R"({"zipAllFiles":[]})")},
       "No node found for 'x'"},
      {{export_with(R"({"azure":[]})", R"({"user":"r"})", "y", "nope", R"({"zipAllFiles":[]})"), kRaw},
       "No node found for 'y'"},
      {{export_with(R"({"azure":[]})", R"({"user":"r"})", "r", "nope", R"({"zipAllFiles":[]})"), kRaw},
       "No enclave specification found for 'nope'"},
      {{export_with(R"({"azure":[]})", "\"vavirudDsp\"", "r", "io", R"({"zipAllFiles":[]})"), kRaw},
       "Exporting multiple zip files to Azure is not supported"},
      {{export_with(R"({"azure":[]})", "\"vavirudDsp\"", "r", "io", R"({"raw":[]})"), kRaw},
       "Azure export worker requires credentials to be specified in terms of a dependency id"},
      {{export_with(R"({"aws":{"objectKey":null,"bucket":"b","region":"eu"}})", "\"vavirudDsp\"", "r", "io",
                    R"({"raw":[]})"), kRaw},
       "Object key not provided"},
      {{export_with(gcs("null"), "\"vavirudDsp\"", "r", "io", R"({"zipSingleFile":"f"})"), kRaw},
       "Object key not provided"},
      // A bucket name becomes a host name: nothing that could end or move it.
      {{export_with(R"({"gcs":{"objectKey":"k","bucket":"evil.example/x?"}})", "\"vavirudDsp\"", "r", "io",
                    R"({"raw":[]})"), kRaw},
       "Invalid bucket name 'evil.example/x?': it cannot be used in an endpoint address"},
      {{export_with(R"({"gcs":{"objectKey":"k","bucket":"a@b"}})", "\"vavirudDsp\"", "r", "io",
                    R"({"zipAllFiles":[]})"), kRaw},
       "Invalid bucket name 'a@b': it cannot be used in an endpoint address"},
      {{export_with(R"({"aws":{"objectKey":"k","bucket":"a_b","region":"eu"}})", "\"vavirudDsp\"", "r", "io",
                    R"({"raw":[]})"), kRaw},
       "Invalid bucket name 'a_b': it cannot be used in an endpoint address"},
      {{environment_node("E", "nostatic", "nopython")}, "no enclave specification found for 'nostatic'"},
      {{environment_node("E", "static", "nopython")}, "no enclave specification found for 'nopython'"},
      {{computation("z", "post", R"({"specificationId":"s","dependency":"d","useMockBackend":false})")}, "Post computation nodes no longer supported"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.nodes.front());
    const auto failed = compile_first_v9(f.nodes);
    ASSERT_FALSE(failed.status.has_value());
    EXPECT_EQ(failed.status.error().message, f.error);
    // Here a failing node leaves the list empty, environments included. Later tests have failures
    // that come after some elements were appended, so a caller cannot expect an empty list from
    // each kind and version.
    EXPECT_TRUE(failed.elements.empty());
  }
}

TEST(DataScienceV9Nodes, TableLeavesRefuseDroppedRows) {
  std::string dropping = kTable;
  const std::string validation = R"("validation":{}})";
  // The search text includes the closing brace of the enclosing object, so the new field ends up
  // beside "validation" and not inside it. If the fixture's text changed and the search failed,
  // replace would throw std::out_of_range.
  dropping.replace(dropping.find(validation), validation.size(), R"("validation":{},"dropInvalidRows":true})");
  const auto refused = compile_first_v9({dropping});
  ASSERT_FALSE(refused.status.has_value());
  EXPECT_EQ(refused.status.error().message,
            "Validation for table node within a V9 DCR does not support dropping invalid rows");
  EXPECT_TRUE(refused.elements.empty());
  std::string kept = kTable;
  kept.replace(kept.find(validation), validation.size(), R"("validation":{},"dropInvalidRows":false})");
  const auto plain = compile_first_v9({kTable});
  const auto with_false = compile_first_v9({kept});
  ASSERT_TRUE(plain.status.has_value() && with_false.status.has_value());
  // An explicit false must give the same elements as leaving the field out. The refusal depends on
  // the value being true, not on the field being present.
  EXPECT_TRUE(plain.elements == with_false.elements);
  EXPECT_EQ(plain.elements.front().id, "t_leaf");
  // A missing python specification is reported before the driver's.
  const v9::shared::NodeTableV9 table{{"t", read<NodeV9>(kTable)}};
  v9::shared::Elements elements;
  // The map holds neither "python" nor "static", and the python message is the one reported. With
  // python present in the next call, the lookup of the driver side is reached and fails.
  EXPECT_EQ(v9::shared::compile_node(table.at("t"), elements, {{"x", 1}}, table, false).error().message,
            "No python enclave specification found for 'python'");
  elements.clear();
  EXPECT_EQ(v9::shared::compile_node(table.at("t"), elements, {{"python", 1}}, table, false).error().message,
            "No driver enclave specification found for 'static'");

  // The lookups and texts later versions use.
  EXPECT_EQ(v9::shared::enclave_specification_missing_error("e"), "no enclave specification found for 'e'");
  EXPECT_EQ(v9::shared::enclave_specification_not_found_error("e"), "No enclave specification found for 'e'");
  Strings dependencies;
  // Naming the same node twice gives its output and check twice; nothing is merged. The next two
  // checks show that an unknown id is reported as a bare "Node not found" here, while the table
  // mappings name the id in their message.
  auto pairs = v9::shared::resolve_dependency_ids({"t", "t"}, table, dependencies);
  ASSERT_TRUE(pairs.has_value());
  EXPECT_EQ(dependencies, (Strings{"t_validation", "t_validation_check", "t_validation", "t_validation_check"}));
  EXPECT_EQ(v9::shared::resolve_dependency_ids({"T"}, table, dependencies).error().message, "Node not found");
  EXPECT_EQ(v9::shared::resolve_table_mappings({{"a", "T"}}, table).error().message, "No node found for 'T'");
  EXPECT_EQ(*v9::shared::node_name_by_id("t", table), "T");
  EXPECT_EQ(v9::shared::leaf_node_data_id("t", table), std::optional<std::string>("t_leaf"));
}

// --- version 11 ------------------------------------------------------------------------

CompiledV9 compile_first_v11(const Strings& nodes, const v9::shared::WorkerProtocols& protocols = kProtocolsV9,
                             bool force_spark = false) {
  // Works like the version 9 helper, but takes the protocols as an argument so that a test can
  // leave a specification out. The first node is compiled and the others serve lookups.
  v9::shared::NodeTableV9 table;
  std::vector<NodeV9> decoded;
  for (const auto& n : nodes) decoded.push_back(read<NodeV9>(n));
  for (const auto& n : decoded) table.insert_or_assign(n.id, n);
  CompiledV9 out{ok(), {}};
  out.status = v11::shared::compile_node(decoded.front(), out.elements, protocols, table, force_spark);
  return out;
}

TEST(DataScienceV11Nodes, OnlyTableLeavesAndSnowflakeDiffer) {
  // Every kind that does not read a table compiles as version 9.
  const Strings others{kRaw, scripting_v9("p", R"({"python":{"customVirtualEnvironmentId":null}})", "[]"), kMatch, sql_node("q", "Q", {{"a", "r"}}), environment_node("E")};
  // The rows read r, p, m or q and avoid the table leaf, and q in turn reads r. The post
  // computation is expected to fail with the same message in both versions, so the loop compares
  // errors as well as elements.
  const std::vector<Strings> same{
      {kRaw},
      {sql_node("s", "S", {{"a", "r"}, {"b", "p"}}, R"({"minimumRowsCount":3})")},
      {sqlite_node("l", "L", {{"a", "r"}, {"b", "q"}})},
      {scripting_v9("x", R"({"python":{"customVirtualEnvironmentId":"E"}})", R"(["r","m"])")},
      {synthetic_node("y", "Y", "r")},
      {s3_node("s", "r", "p", "Aws", "eu")},
      {match_node("mm", "MM", R"(["p","r"])", R"({"query":)" + kQuery + "}")},
      {preview("v", "m", "10")},
      {sink_node("d", "r", "p", R"({"zip":{"files":["a.csv"]}})")},
      {import_node("i", "r", aws(R"("k")"))},
      {computation("e", "exportConnector",
                   R"({"kind":{"aws":)" + aws(R"("k")") + R"(},"credentialsDependency":{"user":"r"},)"
                   R"("specificationId":"io","dependency":{"name":"p","exportType":{"raw":[]}}})")},
      {environment_node("E2")},
      {computation("z", "post", R"({"specificationId":"s","dependency":"d","useMockBackend":false})")},
  };
  for (const auto& row : same) {
    SCOPED_TRACE(row.front());
    Strings nodes = row;
    nodes.insert(nodes.end(), others.begin(), others.end());
    const auto v9 = compile_first_v9(nodes);
    const auto v11 = compile_first_v11(nodes);
    ASSERT_EQ(v9.status.has_value(), v11.status.has_value());
    if (!v9.status.has_value()) {
      EXPECT_EQ(v9.status.error().message, v11.status.error().message);
    }
    EXPECT_TRUE(v9.elements == v11.elements);
  }
  // The credentials node and the specification both exist, so the lookups pass and the refusal
  // itself is reached. The text names the version, which is why the same node gives "v11" here and
  // "v9" in the version 9 compiler.
  const std::string snowflake = computation(
      "i", "importConnector",
      R"({"kind":{"snowflake":{"warehouseName":"w","databaseName":"d","schemaName":"s","tableName":"t",)"
      R"("stageName":"st"}},"credentialsDependency":"r","specificationId":"io"})");
  const auto refused = compile_first_v11({snowflake, kRaw});
  ASSERT_FALSE(refused.status.has_value());
  EXPECT_EQ(refused.status.error().message, "Snowflake import connector nodes are not supported in v11");
  EXPECT_EQ(v11::shared::snowflake_import_unsupported_error(), refused.status.error().message);
  EXPECT_EQ(compile_first_v9({snowflake, kRaw}).status.error().message,
            "Snowflake import connector nodes are not supported in v9");
}

// Gives one entry for each branch, such as "a:1 b:2 ", and skips elements that are not branches.
// The space after each version matters to callers that search for ":1 ", because without it a
// version 10 would match too.
std::string branch_protocols(const v9::shared::Elements& elements) {
  std::string out;
  for (const auto& e : elements) {
    const auto* branch = std::get_if<proto::ComputeNodeBranch>(&*compute_node(e).node);
    if (branch != nullptr) out += e.id + ":" + std::to_string(branch->protocol->version) + " ";
  }
  return out;
}

TEST(DataScienceV11Nodes, TableLeaves) {
  const std::string validation = R"("validation":{}})";
  // Takes the value as text, so the same lambda writes true and false. The result is a fresh copy,
  // as the shared kTable is constant.
  auto with_drop = [&](const std::string& value) {
    std::string text = kTable;
    return text.replace(text.find(validation), validation.size(), R"("validation":{},"dropInvalidRows":)" + value + "}");
  };
  // The static content specification is not looked up: both sides run on
  // the python one's protocol.
  const v9::shared::WorkerProtocols python_only{{"python", 7}};
  const auto plain = compile_first_v11({kTable}, python_only);
  ASSERT_TRUE(plain.status.has_value()) << plain.status.error().message;
  ASSERT_GE(plain.elements.size(), 3u);
  EXPECT_EQ(plain.elements[0].id, "t_leaf");
  EXPECT_EQ(compute_node(plain.elements[0]).node_name, "T_leaf");
  for (const auto& e : plain.elements) {
    SCOPED_TRACE(e.id);
    // rfind with position 0 tests for a prefix. The ids fall into two groups: those of the leaf
    // itself, starting with "t_", and those of the validation environment, whose fixed name does
    // not depend on the leaf.
    EXPECT_TRUE(e.id.rfind("t_", 0) == 0 || e.id.rfind("__validation", 0) == 0);
    if (const auto* b = std::get_if<proto::ComputeNodeBranch>(&*compute_node(e).node)) {
      EXPECT_EQ(b->protocol->version, 7u);
    }
  }
  Strings ids = element_ids(plain.elements);
  EXPECT_NE(std::find(ids.begin(), ids.end(), "t_validation"), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "t_validation_check"), ids.end());
  // Differs from version 9 only in the sub-graph it builds.
  const auto v9 = compile_first_v9({kTable});
  EXPECT_TRUE(v9.elements.front() == compile_first_v11({kTable}).elements.front());
  EXPECT_FALSE(v9.elements == compile_first_v11({kTable}).elements);

  // "dropInvalidRows" reaches the builder: absent and false are the same,
  // true differs; forcing Spark differs again.
  const auto absent = compile_first_v11({kTable});
  const auto dropped_false = compile_first_v11({with_drop("false")});
  const auto dropped = compile_first_v11({with_drop("true")});
  const auto forced = compile_first_v11({kTable}, kProtocolsV9, true);
  ASSERT_TRUE(dropped.status.has_value()) << dropped.status.error().message;
  EXPECT_TRUE(absent.elements == dropped_false.elements);
  EXPECT_FALSE(absent.elements == dropped.elements);
  EXPECT_FALSE(absent.elements == forced.elements);
  // Dropping rows changes the content of the elements but not which branches there are or which
  // protocol each one runs on.
  EXPECT_EQ(branch_protocols(absent.elements), branch_protocols(dropped.elements));

  // A missing python specification fails after the leaf element.
  const auto missing = compile_first_v11({kTable}, {{"static", 1}});
  ASSERT_FALSE(missing.status.has_value());
  EXPECT_EQ(missing.status.error().message, "No python enclave specification found for 'python'");
  // The leaf element is appended before the specification is looked up, so it stays in the list
  // after the failure. A caller has to discard the list when the status is an error.
  EXPECT_EQ(element_ids(missing.elements), (Strings{"t_leaf"}));

  // A table without columns compiles.
  std::string no_columns = kTable;
  // The search text, "columns" with its quotes, the colon and the bracket, is 11 characters long,
  // so this is the position just after the opening bracket. Erasing from there to the closing
  // bracket leaves an empty array and the rest of the leaf untouched.
  const auto columns_at = no_columns.find(R"("columns":[)") + 11;
  no_columns.erase(columns_at, no_columns.find(R"(],"validationNode")") - columns_at);
  EXPECT_TRUE(compile_first_v11({no_columns}).status.has_value());

  // Readers of the table depend on its validated output and its check.
  const v9::shared::NodeTableV9 table{{"t", read<NodeV9>(kTable)}, {"r", read<NodeV9>(kRaw)}};
  Strings dependencies;
  const auto reference = v11::shared::find_dependency_reference("t", table);
  // The reference is asserted before it is used, since an unknown id gives none. Pushing it
  // appends the output and its check and returns the output id alone, which is what a
  // configuration needs to refer to the data.
  ASSERT_TRUE(reference.has_value());
  EXPECT_EQ(v11::shared::push_dependency(*reference, dependencies), "t_validation");
  EXPECT_EQ(dependencies, (Strings{"t_validation", "t_validation_check"}));
  EXPECT_EQ(v11::shared::dependency_reference(table.at("r")), (v11::shared::DependencyReference{"r", {}}));
  EXPECT_EQ(v11::shared::resolve_dependencies({"zz"}, table, dependencies).error().message, "Node not found");
  EXPECT_EQ(v11::shared::resolve_table_mappings({{"a", "zz"}}, table).error().message, "No node found for 'zz'");
  // The match node runs the shared programs.
  const auto match = compile_first_v11({kMatch, kTable, kRaw});
  ASSERT_TRUE(match.status.has_value()) << match.status.error().message;
  for (const auto& e : match.elements) {
    // Just the two script elements hold the programs as static content. Each is decoded and
    // compared with the embedded template, so a change to a template does not need a change here.
    if (e.id != "m_script" && e.id != "m_match_filter_script") continue;
    const auto& branch = std::get<proto::ComputeNodeBranch>(*compute_node(e).node);
    const auto content = *proto::decode_length_delimited<proto::StaticContentConfiguration>(branch.config);
    EXPECT_EQ(std::get<proto::StaticContent>(*content.configuration).content,
              templates::get(e.id == "m_script" ? v11::shared::MATCH_SCRIPT : v11::shared::MATCH_FILTER_SCRIPT));
  }
}


// --- versions 12 and 13 ----------------------------------------------------------------

using NodeCompiler = Status (*)(const NodeV9&, v9::shared::Elements&, const v9::shared::WorkerProtocols&,
                                const v9::shared::NodeTableV9&, bool);

// The compilers from version 11 on share one signature, so a version is chosen by passing a
// pointer to its function. The protocols are fixed here; the overload further down takes them as
// an argument.
CompiledV9 compile_first_with(NodeCompiler compile, const Strings& nodes, bool force_spark = false) {
  v9::shared::NodeTableV9 table;
  std::vector<NodeV9> decoded;
  for (const auto& n : nodes) decoded.push_back(read<NodeV9>(n));
  for (const auto& n : decoded) table.insert_or_assign(n.id, n);
  CompiledV9 out{ok(), {}};
  out.status = compile(decoded.front(), out.elements, kProtocolsV9, table, force_spark);
  return out;
}

// The requirements text of the shared validation environment, or "" when
// the elements have none.
std::string validation_requirements(const v9::shared::Elements& elements) {
  // The id is the environment's own id, "__validation_python_env", followed by the
  // "_env_requirements" that environments append. Elements without that environment, such as those
  // of a match node, give an empty text.
  for (const auto& e : elements) {
    if (e.id != "__validation_python_env_env_requirements") continue;
    const auto& branch = std::get<proto::ComputeNodeBranch>(*compute_node(e).node);
    const auto content = *proto::decode_length_delimited<proto::StaticContentConfiguration>(branch.config);
    return std::get<proto::StaticContent>(*content.configuration).content;
  }
  return "";
}

TEST(DataScienceV12Nodes, TheValidationPackageAndTheSnowflakeTextDiffer) {
  const std::string validation = R"("validation":{}})";
  std::string dropping = kTable;
  dropping.replace(dropping.find(validation), validation.size(), R"("validation":{},"dropInvalidRows":true})");
  struct Version {
    NodeCompiler compile;
    std::string requirements;
    std::string snowflake;
  };
  // Version 11 comes first because the loop takes it as the base for the other two. The
  // requirements are compared as whole texts, line break included: the version 11 text ends in
  // one, and the texts of 12 and 13 do not.
  const std::vector<Version> versions{
      {&v11::shared::compile_node, "pv_validation==0.1.2\n", "Snowflake import connector nodes are not supported in v11"},
      {&v12::shared::compile_node, "pv_validation==0.1.3", "Snowflake import connector nodes are not supported in v12"},
      {&v13::shared::compile_node, "pv_validation==0.1.4",
       "Snowflake connector nodes can only be added to Davedore Rarididuz AVA >= v14"},
  };
  const std::string snowflake = computation(
      "i", "importConnector",
      R"({"kind":{"snowflake":{"warehouseName":"w","databaseName":"d","schemaName":"s","tableName":"t",)"
      R"("stageName":"st"}},"credentialsDependency":"r","specificationId":"io"})");
  const std::string no_io = computation(
      "i", "importConnector",
      R"({"kind":{"snowflake":{"warehouseName":"w","databaseName":"d","schemaName":"s","tableName":"t",)"
      R"("stageName":"st"}},"credentialsDependency":"r","specificationId":"nothing"})");
  for (const Strings& nodes : {Strings{kTable}, Strings{dropping}, Strings{kMatch, kTable, kRaw}}) {
    for (bool force_spark : {false, true}) {
      SCOPED_TRACE(nodes.front());
      // The base is compiled with the same flag as the versions compared with it, as forcing Spark
      // changes the elements of a table leaf.
      const auto base = compile_first_with(versions[0].compile, nodes, force_spark);
      ASSERT_TRUE(base.status.has_value()) << base.status.error().message;
      for (const auto& version : versions) {
        SCOPED_TRACE(version.requirements);
        const auto out = compile_first_with(version.compile, nodes, force_spark);
        ASSERT_TRUE(out.status.has_value()) << out.status.error().message;
        // Asserted, because the loop below walks both lists by the same index and would read past
        // the end of the base if the counts differed.
        ASSERT_EQ(element_ids(out.elements), element_ids(base.elements));
        // The lists with a single node are the two table leaves, which build the validation
        // environment. The third compiles a match node, which has none, so there is no
        // requirements text to compare.
        if (nodes.size() == 1) {
          EXPECT_EQ(validation_requirements(out.elements), version.requirements);
        }
        for (std::size_t i = 0; i < out.elements.size(); ++i) {
          // The requirements element is where the versions are expected to differ, and its content
          // was compared above. The rest must be equal to the base, element by element.
          if (out.elements[i].id == "__validation_python_env_env_requirements") continue;
          EXPECT_TRUE(out.elements[i] == base.elements[i]) << out.elements[i].id;
        }
      }
    }
  }
  // Both nodes are Snowflake imports with an existing credentials node and differ in the
  // specification. With "io" the version's refusal is reported; with "nothing" the failed lookup
  // is, so the refusal comes after it.
  for (const auto& version : versions) {
    const auto refused = compile_first_with(version.compile, {snowflake, kRaw});
    ASSERT_FALSE(refused.status.has_value());
    EXPECT_EQ(refused.status.error().message, version.snowflake);
    // The specification is looked up first.
    EXPECT_EQ(compile_first_with(version.compile, {no_io, kRaw}).status.error().message,
              "No enclave specification found for 'nothing'");
  }
  EXPECT_EQ(v12::shared::snowflake_import_not_supported_error(), versions[1].snowflake);
  EXPECT_EQ(v13::shared::snowflake_import_not_supported_error(), versions[2].snowflake);

  // The lookups under this version's names.
  const v9::shared::NodeTableV9 table{{"t", read<NodeV9>(kTable)}, {"r", read<NodeV9>(kRaw)}};
  Strings dependencies;
  const auto reference = v13::shared::resolve_dependency_by_id("t", table);
  ASSERT_TRUE(reference.has_value());
  EXPECT_EQ(v13::shared::push_resolved_dependency(*reference, dependencies), "t_validation");
  EXPECT_EQ(dependencies, (Strings{"t_validation", "t_validation_check"}));
  EXPECT_EQ(v12::shared::resolve_node_output(table.at("r")), (v12::shared::ResolvedDependency{"r", {}}));
  EXPECT_EQ(v12::shared::scripting_dependency_pairs({"zz"}, table, dependencies).error().message, "Node not found");
  EXPECT_EQ(v13::shared::resolve_table_mappings({{"a", "zz"}}, table).error().message, "No node found for 'zz'");
}

// --- versions 14 to 16 -----------------------------------------------------------------

CompiledV9 compile_first_with(NodeCompiler compile, const v9::shared::WorkerProtocols& protocols,
                              const Strings& nodes) {
  // This overload takes the protocols ahead of the nodes and does not force Spark. A test can use
  // it to leave out a specification.
  v9::shared::NodeTableV9 table;
  for (const auto& n : nodes) {
    auto node = read<NodeV9>(n);
    table.insert_or_assign(node.id, std::move(node));
  }
  CompiledV9 out{ok(), {}};
  // The nodes were moved into the table, so the first one is read from its JSON again. This also
  // means the node under test is a separate object from the table's entry.
  out.status = compile(read<NodeV9>(nodes.front()), out.elements, protocols, table, false);
  return out;
}

struct LatestVersion {
  NodeCompiler compile;
  std::string requirements;
  std::string tag;
};
const std::vector<LatestVersion> kLatestVersions{
    {&v14::shared::compile_node, "pv_validation==0.1.7\n", "v14"},
    {&v15::shared::compile_node, "pv_validation==0.1.8\n", "v15"},
    {&v16::shared::compile_node, "pv_validation==0.2.1\n", "v16"},
};

TEST(DataScienceV14Nodes, TableLeavesRunTheDriverSideOnItsOwnSpecification) {
  const std::string validation = R"("validation":{}})";
  std::string dropping = kTable;
  dropping.replace(dropping.find(validation), validation.size(), R"("validation":{},"dropInvalidRows":true})");
  for (const Strings& nodes : {Strings{kTable}, Strings{dropping}}) {
    SCOPED_TRACE(nodes.front());
    // Version 13 supplies the element ids that the later versions must keep, and shows the older
    // protocols in which no branch runs on version 1.
    const auto v13 = compile_first_with(&v13::shared::compile_node, nodes);
    ASSERT_TRUE(v13.status.has_value());
    // Holds the first result compiled without forcing Spark, which is the one of version 14.
    // Versions 15 and 16 are then compared with it, while results with Spark forced leave the loop
    // before this point.
    std::optional<CompiledV9> first;
    for (const auto& version : kLatestVersions) {
      SCOPED_TRACE(version.tag);
      for (bool force_spark : {false, true}) {
        const auto out = compile_first_with(version.compile, nodes, force_spark);
        ASSERT_TRUE(out.status.has_value()) << out.status.error().message;
        EXPECT_EQ(element_ids(out.elements), element_ids(v13.elements));
        EXPECT_EQ(validation_requirements(out.elements), version.requirements);
        // The static content side runs on "static" (1), the python side on 2;
        // version 13 ran both on 2.
        const std::string protocols = branch_protocols(out.elements);
        EXPECT_NE(protocols.find(":1 "), std::string::npos) << protocols;
        EXPECT_NE(protocols.find(":2 "), std::string::npos) << protocols;
        EXPECT_EQ(branch_protocols(v13.elements).find(":1 "), std::string::npos);
        if (force_spark) continue;
        // The three versions differ in the validation package only.
        if (!first) {
          first = out;
          continue;
        }
        // The lists can be walked by one index because both have been checked to have the ids of
        // version 13.
        for (std::size_t i = 0; i < out.elements.size(); ++i) {
          if (out.elements[i].id == "__validation_python_env_env_requirements") continue;
          EXPECT_TRUE(out.elements[i] == first->elements[i]) << out.elements[i].id;
        }
      }
    }
  }
  // Dropping invalid rows reaches the builder.
  const auto kept = compile_first_with(&v16::shared::compile_node, {kTable});
  const auto dropped = compile_first_with(&v16::shared::compile_node, {dropping});
  ASSERT_TRUE(kept.status.has_value() && dropped.status.has_value());
  EXPECT_FALSE(kept.elements == dropped.elements);

  // The python specification is looked up first, then the driver's, after
  // the data element.
  const v9::shared::WorkerProtocols no_static{{"python", 2}};
  const v9::shared::WorkerProtocols none{};
  for (const auto& version : kLatestVersions) {
    SCOPED_TRACE(version.tag);
    const auto no_driver = compile_first_with(version.compile, no_static, {kTable});
    ASSERT_FALSE(no_driver.status.has_value());
    EXPECT_EQ(no_driver.status.error().message, "No driver enclave specification found for 'static'");
    // By the time the driver's specification is found missing, the data element is in the list. It
    // remains there, so the order of the steps can be read from what is left.
    EXPECT_EQ(element_ids(no_driver.elements), (Strings{"t_leaf"}));
    EXPECT_EQ(compile_first_with(version.compile, none, {kTable}).status.error().message,
              "No python enclave specification found for 'python'");
  }
  // The counterpart for version 13: the same map without "static" is enough there, because it does
  // not look that specification up for a table leaf.
  EXPECT_TRUE(compile_first_with(&v13::shared::compile_node, no_static, {kTable}).status.has_value());
}

TEST(DataScienceV14Nodes, OtherKindsAsVersion13ButASingleZipFileTakesTheDataSetName) {
  // The table leaf is among the common nodes here, unlike in the version 11 test. From version 13
  // to 14 readers of a table keep their elements, and the row for x reads t to cover that.
  const Strings others{kRaw, scripting_v9("p", R"({"python":{"customVirtualEnvironmentId":null}})", "[]"), kMatch,
                       sql_node("q", "Q", {{"a", "r"}}), environment_node("E"), kTable};
  // The sinks list two files, no files, the whole zip and raw input, but not exactly one file, as
  // that case has a rule of its own. The environment with "nostatic" and the post computation
  // fail, so their rows compare messages.
  const std::vector<Strings> same{
      {kRaw},
      {sql_node("s", "S", {{"a", "r"}, {"b", "p"}}, R"({"minimumRowsCount":3})")},
      {sqlite_node("l", "L", {{"a", "r"}, {"b", "q"}})},
      {scripting_v9("x", R"({"python":{"customVirtualEnvironmentId":"E"}})", R"(["r","m","t"])")},
      {synthetic_node("y", "Y", "r")},
      {s3_node("s", "r", "p", "Aws", "eu")},
      {match_node("mm", "MM", R"(["p","r"])", R"({"query":)" + kQuery + "}")},
      {preview("v", "m", "10")},
      {sink_node("d", "r", "p", R"({"zip":{"files":["a.csv","b.csv"]}})")},
      {sink_node("d", "r", "t", R"({"zip":{"files":[]}})")},
      {sink_node("d", "r", "p", R"({"zip":{"all":[]}})")},
      {sink_node("d", "r", "p", R"({"raw":[]})")},
      {import_node("i", "r", aws(R"("k")"))},
      {computation("e", "exportConnector",
                   R"({"kind":{"aws":)" + aws(R"("k")") + R"(},"credentialsDependency":{"user":"r"},)"
                   R"("specificationId":"io","dependency":{"name":"p","exportType":{"raw":[]}}})")},
      {environment_node("E2")},
      {environment_node("E3", "nostatic")},
      {computation("z", "post", R"({"specificationId":"s","dependency":"d","useMockBackend":false})")},
  };
  for (const auto& row : same) {
    SCOPED_TRACE(row.front());
    Strings nodes = row;
    nodes.insert(nodes.end(), others.begin(), others.end());
    const auto v13 = compile_first_with(&v13::shared::compile_node, nodes);
    for (const auto& version : kLatestVersions) {
      SCOPED_TRACE(version.tag);
      const auto out = compile_first_with(version.compile, nodes);
      ASSERT_EQ(v13.status.has_value(), out.status.has_value());
      if (!v13.status.has_value()) {
        EXPECT_EQ(v13.status.error().message, out.status.error().message);
      }
      EXPECT_TRUE(v13.elements == out.elements);
    }
  }

  // One listed file: its entry takes the data set name; version 13 leaves it
  // unnamed.
  const std::string single = sink_node("d", "r", "t", R"({"zip":{"files":["only.csv"]}})");
  // Returns a copy of the file list, since the decoded configuration lives only as long as the
  // call. It expects a sink whose input is a zip with a file list; at() and std::get throw for
  // another shape.
  auto listed = [](const CompiledV9& compiled) {
    const auto config = proto::decode_length_delimited<proto::DatasetSinkWorkerConfiguration>(
        std::get<proto::ComputeNodeBranch>(*compute_node(compiled.elements.at(0)).node).config);
    const auto& selection = std::get<proto::DatasetSinkZipSelection>(*config->inputs.at(0).input_type);
    return std::get<proto::DatasetSinkZipFiles>(*selection.selection).files;
  };
  const auto v13 = compile_first_with(&v13::shared::compile_node, {single, kRaw, kTable});
  ASSERT_TRUE(v13.status.has_value());
  ASSERT_EQ(listed(v13).size(), 1u);
  EXPECT_EQ(listed(v13)[0].dataset_name, std::nullopt);
  for (const auto& version : kLatestVersions) {
    SCOPED_TRACE(version.tag);
    const auto out = compile_first_with(version.compile, {single, kRaw, kTable});
    ASSERT_TRUE(out.status.has_value()) << out.status.error().message;
    ASSERT_EQ(listed(out).size(), 1u);
    EXPECT_EQ(listed(out)[0].path, "only.csv");
    // The sink's input is named "Set", so its one file gets that name in versions 14 to 16, while
    // the path remains "only.csv". With two files the entries stay as in version 13, which the
    // rows above check with "a.csv" and "b.csv".
    EXPECT_EQ(listed(out)[0].dataset_name, "Set");
    EXPECT_EQ(branch(out.elements[0]).dependencies, branch(v13.elements[0]).dependencies);
  }
  const v9::shared::NodeTableV9 table{{"t", read<NodeV9>(kTable)}, {"r", read<NodeV9>(kRaw)}};
  const auto sink = std::get<DatasetSinkComputationNode>(
      std::get<ComputationNodeV9>(read<NodeV9>(single).kind.value).kind.value);
  const auto input = v16::shared::resolve_dataset_sink_input(sink.input, table);
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(input->dependency, "t_validation");
  EXPECT_EQ(input->dataset_name, "Set");
  auto unknown = sink.input;
  unknown.dependency = "zz";
  EXPECT_EQ(v15::shared::resolve_dataset_sink_input(unknown, table).error().message, "No node found for 'zz'");

  // The lookups and participants under the names of versions 14 to 16.
  Strings dependencies;
  const auto output = v16::shared::find_node_output("t", table);
  ASSERT_TRUE(output.has_value());
  EXPECT_EQ(v16::shared::push_node_output(*output, dependencies), "t_validation");
  EXPECT_EQ(dependencies, (Strings{"t_validation", "t_validation_check"}));
  EXPECT_EQ(v15::shared::node_output(table.at("r")), (v15::shared::NodeOutput{"r", {}}));
  // An unknown id gives an empty optional here and not an error. The functions built on such
  // lookups turn it into messages, which differ: "Node not found" for dependency ids and a text
  // with the id for table mappings.
  EXPECT_EQ(v14::shared::find_node_output("zz", table), std::nullopt);
  EXPECT_EQ(v14::shared::resolve_dependency_ids({"zz"}, table, dependencies).error().message, "Node not found");
  EXPECT_EQ(v15::shared::resolve_dependency_ids({"zz"}, table, dependencies).error().message, "Node not found");
  EXPECT_EQ(v16::shared::resolve_table_mappings({{"a", "zz"}}, table).error().message, "No node found for 'zz'");
  EXPECT_EQ(v16::shared::node_compute_id(table.at("t")), "t_validation");
  v9::shared::Elements elements;
  // A data owner who refers to an unknown node makes the participant fail with the same text that
  // sinks and table mappings give.
  EXPECT_EQ(v16::shared::compile_participant(read<Participant>(participant("o@x", R"([{"dataOwner":{"nodeId":"zz"}}])")),
                                             {}, elements, table)
                .error()
                .message,
            "No node found for 'zz'");
}

// --- Snowflake imports (versions 14 to 16) ---------------------------------------------

const v9::shared::WorkerProtocols kProtocolsV14{
    {"static", 1}, {"python", 2}, {"sql", 3}, {"io", 9}, {"parvel.driver", 7}};

// Compiles the first `count` nodes in order into one list, each against all
// of them, as versions 14, 15 and 16: all must give the same result.
CompiledV9 compile_all_v14(const Strings& nodes, std::size_t count = 1,
                           const v9::shared::WorkerProtocols& protocols = kProtocolsV14) {
  v9::shared::NodeTableV9 table;
  std::vector<NodeV9> decoded;
  for (const auto& n : nodes) decoded.push_back(read<NodeV9>(n));
  for (const auto& n : decoded) table.insert_or_assign(n.id, n);
  std::optional<CompiledV9> first;
  for (const auto& version : kLatestVersions) {
    CompiledV9 out{ok(), {}};
    // Stops after the first failure, so the list keeps what was appended up to and including the
    // failing node. The count must not exceed the number of nodes, since the index is not checked.
    for (std::size_t i = 0; i < count && out.status.has_value(); ++i) {
      out.status = version.compile(decoded[i], out.elements, protocols, table, false);
    }
    // The result of version 14 is moved into first and becomes the reference, and the later
    // versions are compared with it. The moved-from value is not used again, as the loop
    // continues.
    if (!first) {
      first = std::move(out);
      continue;
    }
    EXPECT_EQ(first->status.has_value(), out.status.has_value()) << version.tag;
    if (!first->status.has_value() && !out.status.has_value()) {
      EXPECT_EQ(first->status.error().message, out.status.error().message) << version.tag;
    }
    EXPECT_TRUE(first->elements == out.elements) << version.tag;
  }
  // The list of versions is not empty, so first is set by now. Moving out of it avoids copying the
  // elements.
  return std::move(*first);
}

// The default specification is "python" and not "io" as for other connectors, because a Snowflake
// import compiles to a container that runs a python program.
std::string snowflake_import(const std::string& id, const std::string& credentials, const std::string& spec = "python",
                             const std::string& stage = "S") {
  return computation(id, "importConnector",
                     R"({"kind":{"snowflake":{"warehouseName":"WH","databaseName":"DB","schemaName":"PUBLIC",)"
                     R"("tableName":"T","stageName":")" + stage + R"("}},"credentialsDependency":")" + credentials +
                         R"(","specificationId":")" + spec + R"("})");
}

// Works for elements whose branch holds static content. The text is returned by value, since the
// decoded configuration ends with the call.
std::string static_content_of(const proto::ConfigurationElement& e) {
  const auto config = proto::decode_length_delimited<proto::StaticContentConfiguration>(branch(e).config);
  return std::get<proto::StaticContent>(*config->configuration).content;
}

// Returns a copy of the task, so it stays valid after the temporary decoded message is gone and a
// test may change it.
proto::ContainerTaskConfiguration task_of(const proto::ConfigurationElement& e) {
  return *proto::decode_length_delimited<proto::ContainerWorkerConfiguration>(branch(e).config)->task;
}

TEST(DataScienceV14Snowflake, ElementsOfAnImport) {
  const auto c = compile_all_v14({snowflake_import("imp", "creds"), raw_leaf("creds", "Creds")});
  ASSERT_TRUE(c.status.has_value()) << c.status.error().message;
  // The environment's id is a constant and does not contain the id of the import. Several imports
  // therefore produce the same five ids, which the case with two imports checks.
  const std::string env = "snowflake-python-environment";
  EXPECT_EQ(element_ids(c.elements),
            (Strings{env + "_env_creation_script", env + "_env_requirements", env + "_env_create", env + "_env_report",
                     env + "_env_activation_script", "imp_script_0", "imp_script_1", "imp_main_script",
                     "imp_main_script_wrapped", "imp_container"}));
  // The environment: driver side on "parvel.driver", containers on the
  // import's specification; it installs the connector alone.
  EXPECT_EQ(static_content_of(c.elements[1]), "snowflake-connector-python==3.15.0");
  // Splits the ten elements by where they run. The seven here hold scripts and files and run on
  // "parvel.driver" with version 7; the three in the next loop are the environment's creation, its
  // report and the import's container, on "python" with version 2.
  for (std::size_t i : {0u, 1u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(c.elements[i].id);
    EXPECT_EQ(branch(c.elements[i]).attestation_specification_id, "parvel.driver");
    EXPECT_EQ(branch(c.elements[i]).protocol->version, 7u);
  }
  for (std::size_t i : {2u, 3u, 9u}) {
    SCOPED_TRACE(c.elements[i].id);
    EXPECT_EQ(branch(c.elements[i]).attestation_specification_id, "python");
    EXPECT_EQ(branch(c.elements[i]).protocol->version, 2u);
  }
  // The program's files, by node name.
  const std::pair<std::string, std::string> files[] = {
      {"snowflake-config",
       R"({"credentialsDependency":"creds","databaseName":"DB","schemaName":"PUBLIC","stageName":"S",)"
       R"("tableName":"T","warehouseName":"WH"})"},
      {"compute_sql_pb2.py", std::string(templates::get("data_science/v14/compute_sql_pb2.py"))},
      {"snowflake_import", std::string(templates::get("data_science/shared/main_script_wrapper.py"))},
      {"snowflake_import_wrapped", std::string(templates::get("data_science/v14/snowflake_import.py"))},
  };
  // The program's files follow the five elements of the environment, so file i is element 5 + i.
  // The first is at 5 and the last at 8, just before the container at 9.
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(files[i].first);
    EXPECT_EQ(compute_node(c.elements[5 + i]).node_name, files[i].first);
    EXPECT_EQ(static_content_of(c.elements[5 + i]), files[i].second);
  }
  // The container: the import's name, the program in the environment, the
  // credentials node's output under that node's name, network access.
  const auto& container = c.elements[9];
  EXPECT_EQ(compute_node(container).node_name, "imp name");
  // The output is a zip, while the imports from object storage are checked to be raw. A reader of
  // the import must expect an archive.
  EXPECT_EQ(branch(container).output_format, proto::ComputeNodeFormat::Zip);
  EXPECT_EQ(branch(container).dependencies,
            (Strings{"imp_main_script", "imp_script_0", "imp_script_1", "creds", "imp_main_script_wrapped",
                     env + "_env_create", env + "_env_activation_script"}));
  const auto task = task_of(container);
  EXPECT_EQ(task.command, (Strings{"bash", "/input/env_activation.sh", "/input/script.py"}));
  Strings mounts;
  for (const auto& m : task.mount_points) mounts.push_back(m.path + "=" + m.dependency);
  // The program's own files go under "code/", while the credentials are mounted at the top level
  // under their node's name, "Creds". That name comes from the user's node, so it has to be usable
  // as a file name.
  EXPECT_EQ(mounts, (Strings{"script.py=imp_main_script", "code/snowflake-config=imp_script_0",
                             "code/compute_sql_pb2.py=imp_script_1", "Creds=creds",
                             "__main_script.py=imp_main_script_wrapped", "custom_environment=" + env + "_env_create",
                             "env_activation.sh=" + env + "_env_activation_script"}));
  EXPECT_EQ(task.output_path, "/output");
  EXPECT_TRUE(task.include_logs_on_error);
  EXPECT_FALSE(task.include_logs_on_success);
  EXPECT_FALSE(task.minimum_container_memory_size.has_value());
  EXPECT_FALSE(task.extra_chunk_cache_size_to_available_memory_ratio.has_value());
  // Field 8, the task's last: the unrestricted rule.
  const std::string& config = branch(container).config;
  ASSERT_GE(config.size(), 4u);
  // The byte 0x42 is the tag of field 8 with a length, 8 * 8 + 2 = 66. Two bytes follow: 0a, the
  // tag of field 1, and 00, its empty content. The length 4 is given because the text holds a zero
  // byte.
  EXPECT_EQ(config.substr(config.size() - 4), std::string("\x42\x02\x0a\x00", 4));
  // Beside it, only the environment's creation reaches out.
  EXPECT_TRUE(task_of(c.elements[2]).network_access.has_value());
  EXPECT_FALSE(task_of(c.elements[3]).network_access.has_value());

  // Two imports each append the environment, with the same ids.
  const auto two = compile_all_v14({snowflake_import("a", "creds"), snowflake_import("b", "creds"),
                                    raw_leaf("creds", "Creds")},
                                   2);
  ASSERT_TRUE(two.status.has_value()) << two.status.error().message;
  // Each import brings its five environment elements and five of its own, so two give 20. The
  // second environment starts at index 10, and the list ends with the container of b at 19.
  ASSERT_EQ(two.elements.size(), 20u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(two.elements[i].id, two.elements[10 + i].id);
  EXPECT_EQ(two.elements[19].id, "b_container");
}

TEST(DataScienceV14Snowflake, ChecksInOrder) {
  const std::string aws_no_key = R"({"aws":{"objectKey":null,"bucket":"b","region":"eu"}})";
  auto import_with = [](const std::string& kind, const std::string& credentials, const std::string& spec) {
    return computation("i", "importConnector",
                       R"({"kind":)" + kind + R"(,"credentialsDependency":")" + credentials +
                           R"(","specificationId":")" + spec + R"("})");
  };
  // A copy of the full map without "parvel.driver". The import's own specification is still found,
  // so the failure comes from building the environment.
  v9::shared::WorkerProtocols no_driver = kProtocolsV14;
  no_driver.erase("parvel.driver");
  struct Failure {
    Strings nodes;
    std::string error;
    // The number of elements left in the list at the failure. Nine means the five of the
    // environment and the four files of the program, with just the container missing from the
    // usual ten.
    std::size_t appended;
    v9::shared::WorkerProtocols protocols = kProtocolsV14;
  };
  // The credentials lookup passes for t, p and c, but their outputs are t_validation, p_container
  // and c_container, which are not node ids in the table, so the second lookup fails. A raw leaf
  // such as r is its own output and gets through. The last row finds its node and fails on its
  // name.
  const std::vector<Failure> failures{
      {{import_with(aws_no_key, "x", "nope")}, "No node found for 'x'", 0},
      {{import_with(aws_no_key, "r", "nope"), kRaw}, "No enclave specification found for 'nope'", 0},
      {{snowflake_import("i", "x")}, "No node found for 'x'", 0},
      {{snowflake_import("i", "r", "nope"), kRaw}, "No enclave specification found for 'nope'", 0},
      // The environment's own lower-case text, before anything is appended.
      {{snowflake_import("i", "r"), kRaw}, "no enclave specification found for 'parvel.driver'", 0, no_driver},
      // The program's node looks the credentials output id up as a node id:
      // only nodes whose output is their id pass. The environment and the
      // program's files are appended by then.
      {{snowflake_import("i", "t"), kTable}, "Node not found", 9},
      {{snowflake_import("i", "p"), scripting_v9("p", R"({"python":{}})", "[]")}, "Node not found", 9},
      {{snowflake_import("i", "c"), snowflake_import("c", "r"), kRaw}, "Node not found", 9},
      // The credentials land under their node's name.
      {{snowflake_import("i", "bad"), raw_leaf("bad", "..")},
       "Invalid name '..': it cannot be used as a file name", 9},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.nodes.front() + " | " + f.error);
    const auto failed = compile_all_v14(f.nodes, 1, f.protocols);
    ASSERT_FALSE(failed.status.has_value());
    EXPECT_EQ(failed.status.error().message, f.error);
    EXPECT_EQ(failed.elements.size(), f.appended);
  }
}

TEST(DataScienceV14Snowflake, OutputsAndDependents) {
  // Two imports of different kinds over the same credentials. The one from object storage is its
  // own output, "aws", while the Snowflake import is read through its container.
  const v9::shared::NodeTableV9 table{
      {"imp", read<NodeV9>(snowflake_import("imp", "r"))},
      {"aws", read<NodeV9>(import_node("aws", "r", aws(R"("k")")))},
      {"r", read<NodeV9>(kRaw)},
  };
  // One rule for every version: a dependent and an analyst of a Snowflake
  // import use its container.
  EXPECT_EQ(v9::shared::node_output(table.at("imp")), (v9::shared::NodeOutput{"imp_container", {}}));
  EXPECT_EQ(v9::shared::permission_target_id(table.at("imp")), "imp_container");
  EXPECT_EQ(v16::shared::node_output(table.at("imp")), (v9::shared::NodeOutput{"imp_container", {}}));
  EXPECT_EQ(v14::shared::node_compute_id(table.at("imp")), "imp_container");
  EXPECT_EQ(v9::shared::node_output(table.at("aws")), (v9::shared::NodeOutput{"aws", {}}));
  EXPECT_EQ(v9::shared::permission_target_id(table.at("aws")), "aws");

  struct Row {
    Strings nodes;
    Strings dependencies;
    // Left empty for the first row, whose node is a query and has no import configuration to
    // decode; the loop skips the check in that case.
    std::string credentials;  // of the import's configuration, if any
  };
  // An import from object storage accepts credentials whose output id differs from the node id,
  // such as imp_container or t_validation, because it uses the output id directly. A Snowflake
  // import refuses the same nodes, as the test of the checks shows.
  const std::vector<Row> rows{
      {{sql_node("q", "Q", {{"a", "imp"}}), snowflake_import("imp", "r"), kRaw}, {"imp_container"}, ""},
      // Credentials held by other import nodes: their output ids.
      {{import_node("i", "imp", aws(R"("k")")), snowflake_import("imp", "r"), kRaw}, {"imp_container"},
       "imp_container"},
      {{import_node("i", "aws", aws(R"("k")")), import_node("aws", "r", aws(R"("k")")), kRaw}, {"aws"}, "aws"},
      {{import_node("i", "t", aws(R"("k")")), kTable}, {"t_validation"}, "t_validation"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.nodes.front());
    const auto c = compile_all_v14(row.nodes);
    ASSERT_TRUE(c.status.has_value()) << c.status.error().message;
    // One element per row: the nodes a row depends on are looked up but not compiled, even when
    // the dependency is itself a Snowflake import.
    ASSERT_EQ(c.elements.size(), 1u);
    EXPECT_EQ(branch(c.elements[0]).dependencies, row.dependencies);
    if (!row.credentials.empty()) {
      const auto config = proto::decode_length_delimited<proto::ObjectStorageImportWorkerConfiguration>(
          branch(c.elements[0]).config);
      ASSERT_TRUE(config.has_value());
      EXPECT_EQ(config->credentials_dependency, row.credentials);
    }
  }
}

TEST(DataScienceV14Snowflake, ContainerExtensionForms) {
  // The scripting kind writes the extension as field 8 of its task, the
  // last field; without one, nothing.
  struct Row {
    // Three states have to be told apart: no extension at all, an extension without a rule, and
    // one with a rule. The first writes nothing, and the second still writes an empty field 8, the
    // bytes 42 00.
    std::optional<v9::shared::ContainerExtension> extension;
    std::string tail;
  };
  // For the list of "a" and "b" each entry takes three bytes: tag 0a, length 01 and the letter.
  // Two of them make the length 06 after tag 12, and with those two bytes the content of field 8
  // is 08 long. The whole tail is ten bytes.
  const std::vector<Row> rows{
      {v9::shared::ContainerExtension{proto::ContainerNetworkAccessUnrestricted{}}, std::string("\x42\x02\x0a\x00", 4)},
      {v9::shared::ContainerExtension{}, std::string("\x42\x00", 2)},
      {v9::shared::ContainerExtension{proto::ContainerNetworkAccessList{{"a", "b"}}},
       std::string("\x42\x08\x12\x06\x0a\x01\x61\x0a\x01\x62", 10)},
  };
  const v9::shared::NodeTableV9 table{{"x", read<NodeV9>(scripting_v9("x", R"({"python":{}})", "[]"))}};
  v9::shared::Elements plain;
  ASSERT_TRUE(v16::shared::compile_node(table.at("x"), plain, kProtocolsV14, table, false).has_value());
  EXPECT_FALSE(task_of(plain.back()).network_access.has_value());
  v9::shared::Elements absent;
  // Passing std::nullopt must equal the call without the argument, so the longer form can replace
  // the shorter one without changing the elements.
  ASSERT_TRUE(v14::shared::compile_node(table.at("x"), absent, kProtocolsV14, table, false, std::nullopt).has_value());
  EXPECT_TRUE(absent == plain);
  for (const auto& row : rows) {
    v9::shared::Elements elements;
    // Versions 14, 15 and 16 each appear once in this test, and their results are compared with
    // each other. That is possible because a script without a table leaf compiles the same in all
    // three.
    ASSERT_TRUE(v15::shared::compile_node(table.at("x"), elements, kProtocolsV14, table, false, row.extension)
                    .has_value());
    ASSERT_EQ(elements.size(), plain.size());
    const std::string& with = branch(elements.back()).config;
    ASSERT_GE(with.size(), row.tail.size());
    EXPECT_EQ(with.substr(with.size() - row.tail.size()), row.tail);
    // Nothing else differs.
    auto task = task_of(elements.back());
    // Clearing the field and encoding again leaves the bytes of the task without an extension. A
    // difference in another field of the task would still show, which the comparison of the tail
    // alone would miss.
    task.network_access.reset();
    EXPECT_EQ(proto::encode_length_delimited(task), proto::encode_length_delimited(task_of(plain.back())));
  }
}

}  // namespace
}  // namespace data_science_v6_nodes_test
}  // namespace tamric::data_science
