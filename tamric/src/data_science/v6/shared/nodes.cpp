/*
 * Builds the elements for the two S3 connectors and instantiates the preview and dataset sink
 * templates for NodeV6. Both connectors follow the same path: resolve the node ids they name to
 * output ids, look up the worker protocol, fill a worker configuration, and append it as one
 * encoded branch. Each check that can fail comes before the append, so a failed call leaves the
 * element list as it was.
 */
#include "data_science/v6/shared/nodes_impl.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "data_science/shared/s3_endpoint.h"
#include "data_science/v4/shared/node_patterns.h"
#include "proto/codec.h"
#include "proto/sink_configuration.h"

namespace tamric::data_science::v6::shared {

using namespace nodes_detail;  // NOLINT: the helpers shared with nodes_impl.h

Status compile_import_connector(const NodeV6& node, const ImportConnectorNode& connector, Elements& elements,
                                const WorkerProtocols& worker_protocols, const NodeTableV6& nodes) {
  // The worker reads the credentials node's own output; a table leaf's
  // validation check is no dependency of it.
  std::string credentials = TRY(target_of(connector.credentials_dependency, nodes)).output;
  const std::uint32_t protocol =
      TRY(v4::shared::lookup_worker_protocol(connector.specification_id, worker_protocols));
  const AwsConfig& aws = std::get<AwsConfig>(connector.kind.value);
  // The key is optional in AwsConfig because an export of all zip files does without one; an
  // import reads exactly one object and has to name it.
  if (!aws.object_key) return fail(std::string(kObjectKeyMissing));

  proto::ObjectStorageImportWorkerConfiguration configuration;
  // The worker takes bucket and region as fields of their own; nothing here
  // becomes part of an address.
  configuration.location = proto::ObjectStorageLocation{aws.bucket, aws.region, *aws.object_key};
  // Copied, not moved: the next statement moves the same id into the branch's dependency list, and
  // the worker configuration must name it too.
  configuration.credentials_dependency = credentials;
  elements.push_back(raw_branch(node, proto::encode_length_delimited(configuration), {std::move(credentials)},
                                protocol, connector.specification_id));
  return ok();
}

Status compile_export_connector(const NodeV6& node, const ExportConnectorNode& connector, Elements& elements,
                                const WorkerProtocols& worker_protocols, const NodeTableV6& nodes) {
  // Order of the list: the credentials output, its extras, then the exported output and its
  // extras. With credentials c, and an exported output t that has one extra e, it holds c, t, e.
  std::vector<std::string> dependencies;
  std::string credentials = add_dependency(TRY(target_of(connector.credentials_dependency, nodes)), dependencies);
  const std::uint32_t protocol =
      TRY(v4::shared::lookup_worker_protocol(connector.specification_id, worker_protocols));
  std::string exported = add_dependency(TRY(target_of(connector.dependency.name, nodes)), dependencies);
  const AwsConfig& aws = std::get<AwsConfig>(connector.kind.value);

  proto::S3Upload upload{std::move(exported), std::nullopt};
  const auto& export_type = connector.dependency.export_type.value;
  // This case is tested first because it needs no object key. The raw and single-file cases below
  // do, so the missing-key check sits between them and this one.
  if (std::holds_alternative<ExportType::ZipAllFiles>(export_type)) {
    upload.packaging = proto::S3ZipPackaging{proto::S3ZipAllFiles{}};
  } else if (!aws.object_key) {
    return fail(std::string(kObjectKeyMissing));
  } else if (const auto* file_name = std::get_if<std::string>(&export_type)) {
    // A string here names one file inside the exported zip. File "a.csv" with object key
    // "out/b.csv" gives a single-file packaging that holds both, the key first.
    upload.packaging = proto::S3ZipPackaging{proto::S3ZipSingleFile{*aws.object_key, *file_name}};
  } else {
    upload.packaging = proto::S3RawPackaging{*aws.object_key};
  }

  proto::S3SinkWorkerConfiguration configuration;
  // Can fail as well, so it has to stay ahead of the append below.
  configuration.endpoint = TRY(data_science::shared::aws_s3_endpoint(aws.bucket, aws.region));
  configuration.region = aws.region;
  configuration.uploads.push_back(std::move(upload));
  configuration.provider = proto::ObjectStorageProvider::Aws;
  configuration.credentials = proto::S3UserCredentials{std::move(credentials)};
  elements.push_back(raw_branch(node, proto::encode_length_delimited(configuration), std::move(dependencies),
                                protocol, connector.specification_id));
  return ok();
}

// The template bodies live in nodes_impl.h. These instantiations let units that include only
// nodes.h or node.h link against the NodeV6 versions, as node.cpp does.
template Status compile_preview(const NodeV6&, const PreviewComputationNode&, Elements&, const NodeTableV6&);
template Status compile_dataset_sink(const NodeV6&, const DatasetSinkComputationNode&, Elements&,
                                     const WorkerProtocols&, const NodeTableV6&, SingleZipFile);
template Result<proto::DatasetSinkWorkerInput> resolve_dependency(const DatasetSinkInput&, const NodeTableV6&,
                                                                  SingleZipFile);

}  // namespace tamric::data_science::v6::shared
