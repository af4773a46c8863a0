// Sample worker configurations.
#include "oracle.h"

namespace tamric::proto::oracle {

void add_worker_samples(Samples& s) {
  s.add("empty container", ContainerWorkerConfiguration{});
  ContainerTaskConfiguration task;
  task.command = {"python", "", "/input/script.py", "ü✓"};
  // The middle mount point has both parts empty and must survive as an element between two others.
  task.mount_points = {{"script.py", "script"}, {}, {"requirements.txt", ""}};
  task.output_path = "/output";
  task.include_logs_on_error = true;
  task.include_logs_on_success = true;
  task.minimum_container_memory_size = 18446744073709551615ULL;
  // 0.3 has no exact binary form; the nearest float dumps as 0.30000001192092896.
  task.extra_chunk_cache_size_to_available_memory_ratio = 0.3F;
  task.network_access.emplace().rule = ContainerNetworkAccessUnrestricted{};
  s.add("rich container", ContainerWorkerConfiguration{task});
  ContainerTaskConfiguration zeros;
  // Zero is assigned, not left out, so the field has to be encoded although it equals the default.
  zeros.minimum_container_memory_size = 0;
  // Negative zero compares equal to zero, so a test against the default by value would lose it.
  // The dump prints -0 and appends .0, giving -0.0.
  zeros.extra_chunk_cache_size_to_available_memory_ratio = -0.0F;
  zeros.network_access.emplace();
  s.add("container with present zeros", ContainerWorkerConfiguration{zeros});
  ContainerTaskConfiguration restricted;
  restricted.network_access.emplace().rule = ContainerNetworkAccessList{{"example.org:443", ""}};
  // Dumps as the quoted string inf, since JSON has no such number.
  restricted.extra_chunk_cache_size_to_available_memory_ratio = std::numeric_limits<float>::infinity();
  s.add("restricted container", ContainerWorkerConfiguration{restricted});
  // The case is chosen with an empty task, unlike the empty container at the top, which chooses no
  // case.
  s.add("empty task", ContainerWorkerConfiguration{ContainerTaskConfiguration{}});

  s.add("static content not set", StaticContentConfiguration{});
  // This case says that the content is empty, while the next sample chooses the other case with
  // zero bytes in it. The two mean different things on the wire although neither carries data.
  s.add("static content empty case", StaticContentConfiguration{EmptyStaticContent{}});
  s.add("static content empty file", StaticContentConfiguration{StaticContent{}});
  s.add("static content", StaticContentConfiguration{StaticContent{std::string("\x00\xff#!", 4)}});

  s.add("sql not set", SqlWorkerConfiguration{});
  s.add("sql validation without schema", SqlWorkerConfiguration{SqlValidationConfiguration{}});
  SqlValidationConfiguration validation;
  SqlNamedColumn named;
  named.name = "";
  SqlNamedColumn typed;
  typed.name = "amount";
  typed.column_type = SqlColumnType{SqlPrimitiveType::Float, true};
  SqlNamedColumn odd;
  // The cast keeps a number without relying on an enumerator, and it dumps as -3.
  odd.column_type = SqlColumnType{static_cast<SqlPrimitiveType>(-3), false};
  // The outer braces are the schema and the inner ones its list of four columns: an empty name, a
  // full column, a type without a name and nothing at all.
  validation.table_schema = SqlTableSchema{{named, typed, odd, SqlNamedColumn{}}};
  s.add("sql validation", SqlWorkerConfiguration{validation});
  SqlComputationConfiguration computation;
  computation.statement = "SELECT * FROM t WHERE name = 'ä'";
  computation.privacy_filter = SqlPrivacyFilter{10};
  computation.constraints = {SqlConstraint{"c"}, SqlConstraint{}};
  computation.table_dependency_mappings = {{"t", "node-1"}, {"", ""}};
  s.add("sql computation", SqlWorkerConfiguration{computation});
  SqlComputationConfiguration zero_filter;
  // The filter is present with its number at zero, which is not the same as having no filter.
  zero_filter.privacy_filter = SqlPrivacyFilter{};
  s.add("sql privacy filter at zero", SqlWorkerConfiguration{zero_filter});

  s.add("synthetic data empty", SyntheticDataWorkerConfiguration{});
  SyntheticDataWorkerConfiguration synthetic;
  // The first column has an index and a mask of zero, while the third has a negative index and
  // neither type nor mask.
  synthetic.columns = {{0, SqlColumnType{SqlPrimitiveType::Integer, false}, SyntheticDataMask{0}},
                       {2, SqlColumnType{SqlPrimitiveType::String, true}, SyntheticDataMask{10}},
                       {-7, std::nullopt, std::nullopt}};
  synthetic.output_original_data_statistics = true;
  synthetic.epsilon = 1.25F;
  s.add("synthetic data", synthetic);
  SyntheticDataWorkerConfiguration nan_epsilon;
  // NaN is unequal even to itself, so a round trip has to be compared by the hex or by the quoted
  // nan in the dump.
  nan_epsilon.epsilon = std::numeric_limits<float>::quiet_NaN();
  s.add("synthetic data NaN epsilon", nan_epsilon);
  SyntheticDataWorkerConfiguration tiny;
  // The magnitude lies below the smallest normal float, about 1.18e-38. Arithmetic that flushes
  // such values to zero would turn it into -0.0. The dump has an exponent, so no .0 is appended.
  tiny.epsilon = -1e-40F;  // subnormal
  s.add("synthetic data subnormal epsilon", tiny);
}

void add_sink_samples(Samples& s) {
  s.add("empty S3 sink", S3SinkWorkerConfiguration{});
  S3SinkWorkerConfiguration sink;
  sink.endpoint = "https://bucket.s3.eu-central-1.amazonaws.com";
  sink.region = "eu-central-1";
  S3Upload all;
  all.dependency = "report";
  // Two choices are nested here: the packaging, and inside the zip packaging which files go in.
  // The uploads below also cover a zip with no selection and, last in the list, no packaging.
  all.packaging = S3ZipPackaging{S3ZipAllFiles{}};
  S3Upload single;
  single.dependency = "report";
  single.packaging = S3ZipPackaging{S3ZipSingleFile{"key.zip", "a.csv"}};
  S3Upload raw;
  raw.packaging = S3RawPackaging{"raw-key"};
  S3Upload unset_zip;
  unset_zip.packaging = S3ZipPackaging{};
  sink.uploads = {all, single, raw, unset_zip, S3Upload{}};
  sink.credentials = S3UserCredentials{"credentials"};
  sink.extra = "";
  s.add("rich S3 sink", sink);
  S3SinkWorkerConfiguration gcs;
  gcs.provider = ObjectStorageProvider::Gcs;
  gcs.credentials = S3ManagedCredentials{};
  s.add("GCS export with managed credentials", gcs);
  S3SinkWorkerConfiguration odd;
  // The provider is set to a bare number, and the dump prints -2.
  odd.provider = static_cast<ObjectStorageProvider>(-2);
  odd.credentials = S3ManagedCredentials{-5};
  odd.extra = "x";
  s.add("S3 sink with unnamed provider", odd);

  s.add("empty import", ObjectStorageImportWorkerConfiguration{});
  s.add("GCS import", ObjectStorageImportWorkerConfiguration{ObjectStorageLocation{"b", "", "k"}, "c",
                                                             ObjectStorageProvider::Gcs});
  // The location is present with empty parts, whereas the empty import above never sets it.
  s.add("import with empty location",
        ObjectStorageImportWorkerConfiguration{ObjectStorageLocation{}, "", ObjectStorageProvider::Aws});

  s.add("empty connector", ConnectorWorkerConfiguration{});
  s.add("Azure import", ConnectorWorkerConfiguration{"c", ConnectorImport{}});
  // Export is chosen but its target is not, so the null sits inside the export and not at the
  // connector.
  s.add("export without target", ConnectorWorkerConfiguration{"", ConnectorExport{}});
  s.add("Azure raw export", ConnectorWorkerConfiguration{"c", ConnectorExport{AzureExport{"d", "", AzureRawPackaging{}}}});
  // The zip selection is chosen with an empty file, while the next sample chooses zip without any
  // selection.
  s.add("Azure zip export",
        ConnectorWorkerConfiguration{"c", ConnectorExport{AzureExport{"d", "p", AzureZipPackaging{AzureZipSingleFile{}}}}});
  s.add("Azure zip export without selection",
        ConnectorWorkerConfiguration{"", ConnectorExport{AzureExport{"", "", AzureZipPackaging{}}}});

  s.add("empty dataset sink", DatasetSinkWorkerConfiguration{});
  DatasetSinkWorkerConfiguration sinks;
  // The inputs step through the nested choices: raw, zip of everything, zip of listed files with
  // none, one and two entries, zip without a selection, and no choice. In the list of two, one
  // entry has an absent second part and the other an empty one, and these must stay apart.
  sinks.inputs = {
      DatasetSinkWorkerInput{"d", "n", DatasetSinkRawInput{}},
      DatasetSinkWorkerInput{"d", "", DatasetSinkZipSelection{DatasetSinkZipAll{}}},
      DatasetSinkWorkerInput{"", "", DatasetSinkZipSelection{DatasetSinkZipFiles{}}},
      DatasetSinkWorkerInput{"", "n", DatasetSinkZipSelection{DatasetSinkZipFiles{{{"a.csv", std::string("n")}}}}},
      DatasetSinkWorkerInput{
          "", "", DatasetSinkZipSelection{DatasetSinkZipFiles{{{"a", std::nullopt}, {"", std::string()}}}}},
      DatasetSinkWorkerInput{"", "", DatasetSinkZipSelection{}},
      DatasetSinkWorkerInput{},
  };
  sinks.encryption_key_dependency = "key";
  sinks.dataset_import_id = "";
  sinks.is_key_hex_encoded = true;
  s.add("rich dataset sink", sinks);
}

}  // namespace tamric::proto::oracle
