/*
 * Compiles the connector and environment nodes of a version 9 room into configuration elements. A
 * connector first resolves the nodes it depends on and its worker protocol, then encodes a worker
 * configuration by storage kind, and raw_branch wraps that as one compute node. The environment
 * path looks up two protocols and leaves its elements to the env helpers. Failures travel back
 * through TRY or fail, and what is built here is appended only after the checks have passed, so a
 * refused export or environment leaves the caller's elements as they were.
 */
#include "data_science/v9/shared/nodes.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "data_science/shared/s3_endpoint.h"
#include "data_science/v4/shared/node_patterns.h"
#include "data_science/v9/env/env.h"
#include "proto/codec.h"
#include "proto/sink_configuration.h"

namespace tamric::data_science::v9::shared {

namespace {

constexpr std::string_view kObjectKeyMissing = "Object key not provided";

// Turns an absent lookup result into a failure that names the id, so that callers can use TRY. The
// output is moved out of the local optional.
Result<NodeOutput> output_of(const std::string& id, const NodeTableV9& nodes) {
  auto output = node_output_by_id(id, nodes);
  if (!output) return fail(node_not_found_error(id));
  return std::move(*output);
}

// The element takes the node's id while the compute node inside it takes the node's name; other
// elements refer to it by the id. Both connectors use the Raw format.
proto::ConfigurationElement raw_branch(const NodeV9& node, std::string config, std::vector<std::string> dependencies,
                                       std::uint32_t protocol, const std::string& specification_id) {
  proto::ComputeNodeBranch branch{std::move(config), std::move(dependencies), proto::ComputeNodeFormat::Raw,
                                  proto::ComputeNodeProtocol{protocol}, specification_id};
  return proto::ConfigurationElement{node.id, proto::ComputeNode{node.name, std::move(branch), std::nullopt}};
}

// The object key of a bucket kind; an Azure store has none.
const std::optional<std::string>* object_key(const ExportConnectorKind& kind) {
  // Two kinds of absence are kept apart: a null pointer means that the kind has no key at all, an
  // empty optional that a bucket was given without one. The pointer refers into the kind and lives
  // only as long as it does.
  if (const auto* aws = std::get_if<AwsConfig>(&kind.value)) return &aws->object_key;
  if (const auto* gcs = std::get_if<GcsConfig>(&kind.value)) return &gcs->object_key;
  return nullptr;
}

// The upload of the exported output as the S3 worker takes it; the key has
// been checked where the export type needs one.
proto::S3Upload upload_of(std::string exported, const ExportType& export_type, const std::optional<std::string>& key) {
  proto::S3Upload upload{std::move(exported), std::nullopt};
  // Zipping all files is the one case that never reads the key, so an empty one is allowed here.
  // The two other cases dereference it unchecked and rely on the caller's test.
  if (std::holds_alternative<ExportType::ZipAllFiles>(export_type.value)) {
    upload.packaging = proto::S3ZipPackaging{proto::S3ZipAllFiles{}};
  } else if (const auto* file_name = std::get_if<std::string>(&export_type.value)) {
    upload.packaging = proto::S3ZipPackaging{proto::S3ZipSingleFile{*key, *file_name}};
  } else {
    upload.packaging = proto::S3RawPackaging{*key};
  }
  return upload;
}

}  // namespace

Status compile_import_connector(const NodeV9& node, const ImportConnectorNodeV9& connector, Elements& elements,
                                const WorkerProtocols& worker_protocols, const NodeTableV9& nodes,
                                bool force_spark_validation, const NodeRule& rule) {
  // The worker reads the credentials node's own output; a table leaf's
  // validation check is no dependency of it.
  std::string credentials = TRY(output_of(connector.credentials_dependency, nodes)).output;
  // Looked up before the kind is examined, so a failed lookup ends every import here, a Snowflake
  // one included, before any refusal text is chosen.
  const std::uint32_t protocol =
      TRY(v4::shared::lookup_worker_protocol(connector.specification_id, worker_protocols));
  // Filled by the bucket and Azure cases, which fall through to the shared push at the end; the
  // Snowflake cases return early. The credentials are copied into the configuration, since that
  // push still needs them as the dependency.
  std::string config;
  if (const auto* aws = std::get_if<AwsConfig>(&connector.kind.value)) {
    if (!aws->object_key) return fail(std::string(kObjectKeyMissing));
    // Bucket and region are fields of their own; nothing becomes an address.
    config = proto::encode_length_delimited(proto::ObjectStorageImportWorkerConfiguration{
        proto::ObjectStorageLocation{aws->bucket, aws->region, *aws->object_key}, credentials,
        proto::ObjectStorageProvider::Aws});
  } else if (const auto* gcs = std::get_if<GcsConfig>(&connector.kind.value)) {
    // An import reads exactly one object, so the key is required for both bucket kinds, unlike an
    // export of all files.
    if (!gcs->object_key) return fail(std::string(kObjectKeyMissing));
    config = proto::encode_length_delimited(proto::ObjectStorageImportWorkerConfiguration{
        proto::ObjectStorageLocation{gcs->bucket, "", *gcs->object_key}, credentials,
        proto::ObjectStorageProvider::Gcs});
  } else if (std::holds_alternative<AzureLocation>(connector.kind.value)) {
    // Azure takes no bucket, region or key from the connector: its configuration holds just the
    // credentials dependency and the import marker.
    config = proto::encode_length_delimited(proto::ConnectorWorkerConfiguration{credentials, proto::ConnectorImport{}});
  } else if (const auto* refusal = std::get_if<std::string_view>(&rule.snowflake)) {
    // The rule holds either a refusal text or a builder. The text is tested first, because the
    // std::get below throws when no builder is held.
    return fail(std::string(*refusal));
  } else {
    // The import builds its own nodes; it appends nothing under its id.
    return std::get<SnowflakeImportBuilder>(rule.snowflake)(node, connector, std::move(credentials), elements,
                                                            worker_protocols, nodes, force_spark_validation, rule);
  }
  elements.push_back(raw_branch(node, std::move(config), {std::move(credentials)}, protocol, connector.specification_id));
  return ok();
}

Status compile_export_connector(const NodeV9& node, const ExportConnectorNodeV9& connector, Elements& elements,
                                const WorkerProtocols& worker_protocols, const NodeTableV9& nodes) {
  // Order matters: the credentials, if a node supplies them, are entered before the exported node.
  std::vector<std::string> dependencies;
  std::optional<std::string> credentials;
  // Without a credentials node the optional stays empty. Azure refuses that further down, whereas
  // a bucket export falls back to managed credentials.
  if (const auto* user = std::get_if<std::string>(&connector.credentials_dependency.value)) {
    credentials = add_dependency(TRY(output_of(*user, nodes)), dependencies);
  }
  // Kept as a whole, not only as the name taken from it, because an S3 export may enter it among
  // the dependencies again after the name has been prepared.
  const NodeOutput exported_output = TRY(output_of(connector.dependency.name, nodes));
  std::string exported = add_dependency(exported_output, dependencies);
  const std::uint32_t protocol =
      TRY(v4::shared::lookup_worker_protocol(connector.specification_id, worker_protocols));
  const auto& export_type = connector.dependency.export_type;
  const bool all_files = std::holds_alternative<ExportType::ZipAllFiles>(export_type.value);

  std::string config;
  if (std::holds_alternative<AzureLocation>(connector.kind.value)) {
    // Checked before the packaging is chosen, so the else branch below can only mean the raw
    // output.
    if (all_files) return fail("Exporting multiple zip files to Azure is not supported");
    if (!credentials) {
      return fail("Azure export worker requires credentials to be specified in terms of a dependency id");
    }
    proto::AzureExport azure{std::move(exported), "", std::nullopt};
    if (const auto* file_name = std::get_if<std::string>(&export_type.value)) {
      azure.packaging = proto::AzureZipPackaging{proto::AzureZipSingleFile{*file_name}};
    } else {
      azure.packaging = proto::AzureRawPackaging{};
    }
    config = proto::encode_length_delimited(
        proto::ConnectorWorkerConfiguration{std::move(*credentials), proto::ConnectorExport{std::move(azure)}});
  } else {
    // The dereference relies on Azure having been handled above, as object_key returns null for
    // it. A new kind without a key would need its own branch before this one.
    const std::optional<std::string>& key = *object_key(connector.kind);
    proto::S3SinkWorkerConfiguration sink;
    if (const auto* aws = std::get_if<AwsConfig>(&connector.kind.value)) {
      // An S3 upload of the raw output or of all files lists the exported
      // node a second time, as the worker expects.
      if (!std::holds_alternative<std::string>(export_type.value)) add_dependency(exported_output, dependencies);
      // For example, an export of the single file "a.csv" without a key fails here, while an
      // export of all files without a key passes. This test is what lets upload_of dereference the
      // key.
      if (!all_files && !key) return fail(std::string(kObjectKeyMissing));
      sink.endpoint = TRY(data_science::shared::aws_s3_endpoint(aws->bucket, aws->region));
      sink.region = aws->region;
      sink.provider = proto::ObjectStorageProvider::Aws;
    } else {
      const auto& gcs = std::get<GcsConfig>(connector.kind.value);
      if (!all_files && !key) return fail(std::string(kObjectKeyMissing));
      // A GCS configuration gives only a bucket, so the region of the sink keeps its default. The
      // exported node is not entered a second time either; that is done for S3 alone.
      sink.endpoint = TRY(data_science::shared::gcs_endpoint(gcs.bucket));
      sink.provider = proto::ObjectStorageProvider::Gcs;
    }
    // The name is moved away here, so nothing after this line may read it.
    sink.uploads.push_back(upload_of(std::move(exported), export_type, key));
    if (credentials) {
      sink.credentials = proto::S3UserCredentials{std::move(*credentials)};
    } else {
      sink.credentials = proto::S3ManagedCredentials{};
    }
    config = proto::encode_length_delimited(sink);
  }
  // With a credentials node, a raw S3 export has the order credentials, exported node, exported
  // node; a single-file one has credentials, exported node.
  elements.push_back(raw_branch(node, std::move(config), std::move(dependencies), protocol, connector.specification_id));
  return ok();
}

Status compile_environment(const NodeV9& node, const EnvironmentComputationNode& environment, Elements& elements,
                           const WorkerProtocols& worker_protocols) {
  // Requires the Python kind: std::get throws on another alternative instead of returning a
  // failure.
  const auto& python = std::get<PythonEnvironmentComputationNode>(environment.kind.value);
  auto lookup = [&](const std::string& id) -> Result<std::uint32_t> {
    auto found = worker_protocols.find(id);
    if (found == worker_protocols.end()) return fail(enclave_specification_missing_error(id));
    return found->second;
  };
  // Both protocols are resolved before anything is appended, so a missing specification leaves no
  // half-built environment behind. The lookup's error names the missing id.
  const std::uint32_t static_protocol = TRY(lookup(python.static_content_specification_id));
  const std::uint32_t scripting_protocol = TRY(lookup(python.scripting_specification_id));
  // The requirements are installed with network access when the room runs,
  // as every custom environment is.
  env::add_environment_creation_nodes(node.id, elements, python.requirements_txt_content,
                                      python.static_content_specification_id, static_protocol,
                                      python.scripting_specification_id, scripting_protocol,
                                      python.minimum_container_memory_size,
                                      python.extra_chunk_cache_size_to_available_memory_ratio);
  // The same node id serves as environment id and activation id, so the activation script belongs
  // to this environment node. It is static content and needs only the first protocol.
  env::add_environment_activation_script_node(node.id, elements, python.static_content_specification_id,
                                              static_protocol);
  return ok();
}

}  // namespace tamric::data_science::v9::shared
