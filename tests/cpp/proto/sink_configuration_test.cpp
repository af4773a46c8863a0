// S3 sink, object storage import, Azure connector and dataset sink worker
// configurations: their exact bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proto/sink_configuration.h"
#include "proto_test_util.h"

namespace tamric::proto {
namespace proto_sink_configuration_test {
namespace {

// One table row: `what` is shown only in the failure message, and `hex` is the expected body
// without a length prefix. The comparison is by text, so `hex` needs lower-case pairs with exactly
// one space between them.
template <typename M>
struct Row {
  const char* what;
  M message;
  const char* hex;  // the body
};

// Lets a row build its message in a single expression: a default M goes to `set` by reference and
// is then returned. The caller names M, while F is deduced from the lambda.
template <typename M, typename F>
M with(F set) {
  M m;
  set(m);
  return m;
}

template <typename M>
void check_rows(const std::vector<Row<M>>& rows) {
  for (const auto& row : rows) {
    EXPECT_EQ(body_hex(row.message), row.hex) << row.what;
    std::string ld = encode_length_delimited(row.message);
    // Ties encoded_size to the bytes really written: the 15-byte body of the "AWS import" row
    // needs a one-byte prefix, so its delimited form must have 16 bytes.
    EXPECT_EQ(ld.size(), varint_size(encoded_size(row.message)) + encoded_size(row.message)) << row.what;
  }
}

S3Upload upload(std::string dependency, S3Upload::Packaging packaging) {
  S3Upload u;
  u.dependency = std::move(dependency);
  u.packaging = std::move(packaging);
  return u;
}

TEST(S3SinkWorkerConfiguration, Bodies) {
  using C = S3SinkWorkerConfiguration;
  check_rows<C>({
      {"empty", {}, ""},
      {"sink node: zip of all files, user credentials", with<C>([](C& c) {
         c.endpoint = "e";
         c.region = "r";
         // In the expected bytes 22 07 opens this upload with 7 bytes: 0a 01 64 for the
         // dependency, then 12 02 12 00, a zip packaging whose chosen all-files case is itself
         // empty.
         c.uploads = {upload("d", S3ZipPackaging{S3ZipAllFiles{}})};
         c.credentials = S3UserCredentials{"c"};
       }),
       "0a 01 65 12 01 72 22 07 0a 01 64 12 02 12 00 32 03 0a 01 63"},
      {"managed credentials on GCS", with<C>([](C& c) {
         c.provider = ObjectStorageProvider::Gcs;
         // A chosen case without content still writes its tag and a zero length, 3a 00; otherwise
         // it would look like credentials that were not set.
         c.credentials = S3ManagedCredentials{};
       }),
       "28 01 3a 00"},
      {"raw upload", with<C>([](C& c) { c.uploads = {upload("", S3RawPackaging{"k"})}; }),
       "22 05 1a 03 0a 01 6b"},
      {"zip single file", with<C>([](C& c) { c.uploads = {upload("", S3ZipPackaging{S3ZipSingleFile{"k", "f"}})}; }),
       "22 0a 12 08 0a 06 0a 01 6b 12 01 66"},
      {"zip without selection, upload without packaging", with<C>([](C& c) {
         // The zip choice survives as 12 00 without a selection, and the default upload still
         // takes its place in the list as 22 00.
         c.uploads = {upload("", S3ZipPackaging{}), S3Upload{}};
       }),
       "22 02 12 00 22 00"},
      {"extra present but empty, after the credentials", with<C>([](C& c) {
         c.extra = "";
         c.credentials = S3UserCredentials{};
         // A negative enum value is sign-extended to 64 bits, so -1 takes ten varint bytes. The
         // lambda sets the fields out of order, yet the bytes come out by field number: 28, 32,
         // 42.
         c.provider = static_cast<ObjectStorageProvider>(-1);
       }),
       "28 ff ff ff ff ff ff ff ff ff 01 32 00 42 00"},
  });
}

TEST(ObjectStorageImportWorkerConfiguration, Bodies) {
  using C = ObjectStorageImportWorkerConfiguration;
  check_rows<C>({
      {"empty", {}, ""},
      {"empty location", with<C>([](C& c) { c.location.emplace(); }), "0a 00"},
      {"AWS import", with<C>([](C& c) {
         c.location = ObjectStorageLocation{"b", "eu", "k"};
         c.credentials_dependency = "c";
       }),
       "0a 0a 0a 01 62 12 02 65 75 1a 01 6b 12 01 63"},
      {"GCS import", with<C>([](C& c) {
         c.location = ObjectStorageLocation{"b", "", "k"};
         c.credentials_dependency = "c";
         c.provider = ObjectStorageProvider::Gcs;
       }),
       "0a 06 0a 01 62 1a 01 6b 12 01 63 18 01"},
  });
}

AzureExport azure(std::string dependency, std::optional<AzureExport::Packaging> packaging) {
  AzureExport a;
  a.dependency = std::move(dependency);
  a.packaging = std::move(packaging);
  return a;
}

TEST(ConnectorWorkerConfiguration, Bodies) {
  using C = ConnectorWorkerConfiguration;
  check_rows<C>({
      {"empty", {}, ""},
      {"Azure import", with<C>([](C& c) {
         c.credentials_dependency = "c";
         c.direction = ConnectorImport{};
       }),
       "0a 01 63 12 00"},
      {"export without target", with<C>([](C& c) { c.direction = ConnectorExport{}; }), "1a 00"},
      {"raw export", with<C>([](C& c) {
         c.credentials_dependency = "c";
         c.direction = ConnectorExport{azure("d", AzureRawPackaging{})};
       }),
       "0a 01 63 1a 07 0a 05 0a 01 64 1a 00"},
      {"zip single file with an empty name", with<C>([](C& c) {
         // A chosen single file with an empty name gives 22 02 0a 00, which stays distinct from 22
         // 00, a zip with no selection.
         c.direction = ConnectorExport{azure("", AzureZipPackaging{AzureZipSingleFile{}})};
       }),
       "1a 06 0a 04 22 02 0a 00"},
      {"zip single file", with<C>([](C& c) {
         c.direction = ConnectorExport{azure("d", AzureZipPackaging{AzureZipSingleFile{"f"}})};
       }),
       "1a 0c 0a 0a 0a 01 64 22 05 0a 03 0a 01 66"},
      {"zip without selection, path set", with<C>([](C& c) {
         AzureExport a = azure("", AzureZipPackaging{});
         a.path = "p";
         c.direction = ConnectorExport{a};
       }),
       "1a 07 0a 05 12 01 70 22 00"},
  });
}

// Fixes the dependency and the dataset name, so the inputs built here share the six bytes 0a 01 64
// 12 01 6e and differ only in the input type that follows.
DatasetSinkWorkerInput input(std::optional<DatasetSinkWorkerInput::InputType> type) {
  DatasetSinkWorkerInput in;
  in.dependency = "d";
  in.dataset_name = "n";
  in.input_type = std::move(type);
  return in;
}

TEST(DatasetSinkWorkerConfiguration, Bodies) {
  using C = DatasetSinkWorkerConfiguration;
  DatasetSinkZipFile one{"a", std::string("n")};
  DatasetSinkZipFile plain{"b", std::nullopt};
  check_rows<C>({
      {"empty", {}, ""},
      {"raw input", with<C>([](C& c) { c.inputs = {input(DatasetSinkRawInput{})}; }),
       "0a 08 0a 01 64 12 01 6e 1a 00"},
      {"zip all", with<C>([](C& c) { c.inputs = {input(DatasetSinkZipSelection{DatasetSinkZipAll{}})}; }),
       "0a 0a 0a 01 64 12 01 6e 22 02 0a 00"},
      {"zip selection not set", with<C>([](C& c) { c.inputs = {input(DatasetSinkZipSelection{})}; }),
       "0a 08 0a 01 64 12 01 6e 22 00"},
      {"zip with no files", with<C>([](C& c) {
         // An empty file list is still a choice: 12 00 here, against 0a 00 for all files and
         // nothing for an unset selection.
         c.inputs = {input(DatasetSinkZipSelection{DatasetSinkZipFiles{}})};
       }),
       "0a 0a 0a 01 64 12 01 6e 22 02 12 00"},
      {"zip with one named file", with<C>([&](C& c) {
         // Lengths add up from the inside: the file takes 6 bytes, the list 8, the selection 10,
         // and the input 6 + 2 + 10 = 18, which is 12 in hex.
         c.inputs = {input(DatasetSinkZipSelection{DatasetSinkZipFiles{{one}}})};
       }),
       "0a 12 0a 01 64 12 01 6e 22 0a 12 08 0a 06 0a 01 61 12 01 6e"},
      {"zip with two files", with<C>([&](C& c) {
         c.inputs = {input(DatasetSinkZipSelection{DatasetSinkZipFiles{{plain, DatasetSinkZipFile{}}}})};
       }),
       "0a 11 0a 01 64 12 01 6e 22 09 12 07 0a 03 0a 01 62 0a 00"},
      {"file name present but empty", with<C>([](C& c) {
         // A present name writes 12 00 even when empty, unlike the nullopt of `plain`, which
         // writes nothing.
         c.inputs = {input(DatasetSinkZipSelection{DatasetSinkZipFiles{{DatasetSinkZipFile{"", ""}}}})};
       }),
       "0a 0e 0a 01 64 12 01 6e 22 06 12 04 0a 02 12 00"},
      {"key dependency, import id, hex key", with<C>([](C& c) {
         c.inputs = {DatasetSinkWorkerInput{}};
         c.encryption_key_dependency = "k";
         c.dataset_import_id = "i";
         c.is_key_hex_encoded = true;
       }),
       "0a 00 12 01 6b 1a 01 69 20 01"},
      {"import id present but empty", with<C>([](C& c) { c.dataset_import_id = ""; }), "1a 00"},
  });
}

}  // namespace
}  // namespace proto_sink_configuration_test
}  // namespace tamric::proto
