// Worker configurations of sink and connector nodes: S3 sinks and AWS/GCS
// exports, AWS/GCS imports, Azure connectors and dataset sinks. Written
// length-delimited into a branch's `config`, never read back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "proto/codec.h"

namespace tamric::proto {

// Aws is 0, the default, so a plain provider field is left out for AWS and written for GCS.
// Renumbering the values would change the encoded configurations.
enum class ObjectStorageProvider : std::int32_t { Aws = 0, Gcs = 1 };

// --- S3 sink -------------------------------------------------------------------

struct S3ZipSingleFile {
  std::string object_key;
  std::string file_name;
};

// Has no fields: being the set alternative is all it says. As case 2 of the selection it is
// written as 12 00, a key and a zero length.
struct S3ZipAllFiles {};

struct S3ZipPackaging {
  using Selection = std::variant<S3ZipSingleFile, S3ZipAllFiles>;
  // Unset writes nothing, which differs from S3ZipAllFiles being set.
  std::optional<Selection> selection;
};

struct S3RawPackaging {
  std::string object_key;
};

// The order of the alternatives is tied to the case order in the table: index 0 is zip (field 2),
// index 1 is raw (field 3). Swapping them here alone still compiles, because just the number of
// cases is checked, but would write each under the other's number.
struct S3Upload {
  using Packaging = std::variant<S3ZipPackaging, S3RawPackaging>;
  std::string dependency;  // the node whose output is uploaded
  std::optional<Packaging> packaging;
};

struct S3UserCredentials {
  std::string dependency;  // the node whose output holds the credentials
};

// Kind 0 stands for the platform-managed credentials.
struct S3ManagedCredentials {
  // With kind 0 the field is left out and the message is empty. The choice still reaches the wire
  // through the case number in the owner: 3A 00 for field 7.
  std::int32_t kind = 0;
};

// Field 3 is not used: the uploads are field 4.
struct S3SinkWorkerConfiguration {
  using Credentials = std::variant<S3UserCredentials, S3ManagedCredentials>;
  std::string endpoint;
  std::string region;
  // Each upload becomes its own field 4 entry, in vector order; an empty vector writes nothing.
  std::vector<S3Upload> uploads;
  ObjectStorageProvider provider = ObjectStorageProvider::Aws;
  std::optional<Credentials> credentials;
  // Has presence, so an empty string is still written when set, whereas an empty endpoint or
  // region is left out.
  std::optional<std::string> extra;
};

// --- object storage import -----------------------------------------------------

struct ObjectStorageLocation {
  std::string bucket;
  std::string region;
  std::string object_key;
};

struct ObjectStorageImportWorkerConfiguration {
  // Optional because Field refuses a plain embedded message: without presence, an absent location
  // could not be told from an empty one.
  std::optional<ObjectStorageLocation> location;
  std::string credentials_dependency;
  ObjectStorageProvider provider = ObjectStorageProvider::Aws;
};

// --- Azure connector -----------------------------------------------------------

struct ConnectorImport {};

struct AzureRawPackaging {};

struct AzureZipSingleFile {
  std::string file_name;
};

// A variant with one alternative still tells unset from set. Another alternative needs a matching
// message_case in the table, or the case count assertion fails.
struct AzureZipPackaging {
  using Selection = std::variant<AzureZipSingleFile>;
  std::optional<Selection> selection;
};

// Raw comes first here and zip second, the reverse of S3Upload, so the two variants and their case
// lists are not interchangeable.
struct AzureExport {
  using Packaging = std::variant<AzureRawPackaging, AzureZipPackaging>;
  std::string dependency;  // the node whose output is exported
  std::string path;
  std::optional<Packaging> packaging;
};

struct ConnectorExport {
  using Target = std::variant<AzureExport>;
  // When unset, an enclosing direction of Export is still written, as field 3 with an empty body.
  std::optional<Target> target;
};

struct ConnectorWorkerConfiguration {
  using Direction = std::variant<ConnectorImport, ConnectorExport>;
  std::string credentials_dependency;
  std::optional<Direction> direction;
};

// --- dataset sink --------------------------------------------------------------

struct DatasetSinkRawInput {};

struct DatasetSinkZipAll {};

struct DatasetSinkZipFile {
  std::string path;  // a file inside the zip archive
  // A present but empty name is written, an absent one is not. The plain dataset_name of
  // DatasetSinkWorkerInput cannot make that distinction.
  std::optional<std::string> dataset_name;
};

// Wraps the list in a message because message_case treats the variant's alternative as a message,
// which a bare vector is not. An empty list still counts as the files case and is not the same as
// DatasetSinkZipAll.
struct DatasetSinkZipFiles {
  std::vector<DatasetSinkZipFile> files;
};

struct DatasetSinkZipSelection {
  using Selection = std::variant<DatasetSinkZipAll, DatasetSinkZipFiles>;
  std::optional<Selection> selection;
};

// The choice is nested for archives: picked files sit in field 1 of DatasetSinkZipFiles, inside
// field 2 of the zip selection, inside field 4 of this input.
struct DatasetSinkWorkerInput {
  using InputType = std::variant<DatasetSinkRawInput, DatasetSinkZipSelection>;
  std::string dependency;  // the node whose output is stored
  std::string dataset_name;
  std::optional<InputType> input_type;
};

struct DatasetSinkWorkerConfiguration {
  std::vector<DatasetSinkWorkerInput> inputs;
  std::string encryption_key_dependency;
  std::optional<std::string> dataset_import_id;
  // False is the default and is left out; true is written as 20 01, the key of field 4 and the
  // value 1.
  bool is_key_hex_encoded = false;
};

// --- tables --------------------------------------------------------------------

template <>
inline constexpr auto enum_names<ObjectStorageProvider> = std::array{
    NamedValue<ObjectStorageProvider>{ObjectStorageProvider::Aws, "AWS"},
    NamedValue<ObjectStorageProvider>{ObjectStorageProvider::Gcs, "GCS"},
};

// A specialisation has to be declared before schema<T> is first used for its type, as the primary
// template stands for a type without a table.
template <>
inline constexpr auto schema<S3ZipSingleFile> = message_schema<S3ZipSingleFile>(
    "S3ZipSingleFile",
    text(1, "object_key", &S3ZipSingleFile::object_key),
    text(2, "file_name", &S3ZipSingleFile::file_name));

// A message without fields still needs a table, since HasSchema is false without one.
template <>
inline constexpr auto schema<S3ZipAllFiles> = message_schema<S3ZipAllFiles>("S3ZipAllFiles");

// The first string of a case is its field name, the second its name in the text form.
template <>
inline constexpr auto schema<S3ZipPackaging> = message_schema<S3ZipPackaging>(
    "S3ZipPackaging",
    oneof("selection", &S3ZipPackaging::selection,
          message_case(1, "single_file", "SingleFile"),
          message_case(2, "all_files", "AllFiles")));

template <>
inline constexpr auto schema<S3RawPackaging> =
    message_schema<S3RawPackaging>("S3RawPackaging", text(1, "object_key", &S3RawPackaging::object_key));

template <>
inline constexpr auto schema<S3Upload> = message_schema<S3Upload>(
    "S3Upload",
    text(1, "dependency", &S3Upload::dependency),
    oneof("packaging", &S3Upload::packaging,
          message_case(2, "zip", "Zip"),
          message_case(3, "raw", "Raw")));

template <>
inline constexpr auto schema<S3UserCredentials> = message_schema<S3UserCredentials>(
    "S3UserCredentials", text(1, "dependency", &S3UserCredentials::dependency));

template <>
inline constexpr auto schema<S3ManagedCredentials> =
    message_schema<S3ManagedCredentials>("S3ManagedCredentials", int32(1, "kind", &S3ManagedCredentials::kind));

// On the wire the credentials take the place of their lowest number, 6, even when the managed
// case, 7, is set; extra therefore follows them in both cases.
template <>
inline constexpr auto schema<S3SinkWorkerConfiguration> = message_schema<S3SinkWorkerConfiguration>(
    "S3SinkWorkerConfiguration",
    text(1, "endpoint", &S3SinkWorkerConfiguration::endpoint),
    text(2, "region", &S3SinkWorkerConfiguration::region),
    message(4, "uploads", &S3SinkWorkerConfiguration::uploads),
    enumeration(5, "provider", &S3SinkWorkerConfiguration::provider),
    oneof("credentials", &S3SinkWorkerConfiguration::credentials,
          message_case(6, "user_credentials", "UserCredentials"),
          message_case(7, "managed_credentials", "ManagedCredentials")),
    text(8, "extra", &S3SinkWorkerConfiguration::extra));

template <>
inline constexpr auto schema<ObjectStorageLocation> = message_schema<ObjectStorageLocation>(
    "ObjectStorageLocation",
    text(1, "bucket", &ObjectStorageLocation::bucket),
    text(2, "region", &ObjectStorageLocation::region),
    text(3, "object_key", &ObjectStorageLocation::object_key));

// enumeration() and message() take the value type from the member, so changing a member's type
// also changes its kind or cardinality here.
template <>
inline constexpr auto schema<ObjectStorageImportWorkerConfiguration> =
    message_schema<ObjectStorageImportWorkerConfiguration>(
        "ObjectStorageImportWorkerConfiguration",
        message(1, "location", &ObjectStorageImportWorkerConfiguration::location),
        text(2, "credentials_dependency", &ObjectStorageImportWorkerConfiguration::credentials_dependency),
        enumeration(3, "provider", &ObjectStorageImportWorkerConfiguration::provider));

template <>
inline constexpr auto schema<ConnectorImport> = message_schema<ConnectorImport>("ConnectorImport");

template <>
inline constexpr auto schema<AzureRawPackaging> = message_schema<AzureRawPackaging>("AzureRawPackaging");

template <>
inline constexpr auto schema<AzureZipSingleFile> = message_schema<AzureZipSingleFile>(
    "AzureZipSingleFile", text(1, "file_name", &AzureZipSingleFile::file_name));

template <>
inline constexpr auto schema<AzureZipPackaging> = message_schema<AzureZipPackaging>(
    "AzureZipPackaging",
    oneof("selection", &AzureZipPackaging::selection, message_case(1, "single_file", "SingleFile")));

// The oneof shares one number space with the plain fields, so its cases start at 3, after
// dependency and path.
template <>
inline constexpr auto schema<AzureExport> = message_schema<AzureExport>(
    "AzureExport",
    text(1, "dependency", &AzureExport::dependency),
    text(2, "path", &AzureExport::path),
    oneof("packaging", &AzureExport::packaging,
          message_case(3, "raw", "Raw"),
          message_case(4, "zip", "Zip")));

template <>
inline constexpr auto schema<ConnectorExport> = message_schema<ConnectorExport>(
    "ConnectorExport", oneof("target", &ConnectorExport::target, message_case(1, "azure", "Azure")));

template <>
inline constexpr auto schema<ConnectorWorkerConfiguration> = message_schema<ConnectorWorkerConfiguration>(
    "ConnectorWorkerConfiguration",
    text(1, "credentials_dependency", &ConnectorWorkerConfiguration::credentials_dependency),
    oneof("direction", &ConnectorWorkerConfiguration::direction,
          message_case(2, "import", "Import"),
          message_case(3, "export", "Export")));

template <>
inline constexpr auto schema<DatasetSinkRawInput> = message_schema<DatasetSinkRawInput>("DatasetSinkRawInput");

template <>
inline constexpr auto schema<DatasetSinkZipAll> = message_schema<DatasetSinkZipAll>("DatasetSinkZipAll");

// Both entries use text(); the optional member alone gives dataset_name its presence.
template <>
inline constexpr auto schema<DatasetSinkZipFile> = message_schema<DatasetSinkZipFile>(
    "DatasetSinkZipFile",
    text(1, "path", &DatasetSinkZipFile::path),
    text(2, "dataset_name", &DatasetSinkZipFile::dataset_name));

template <>
inline constexpr auto schema<DatasetSinkZipFiles> = message_schema<DatasetSinkZipFiles>(
    "DatasetSinkZipFiles", message(1, "files", &DatasetSinkZipFiles::files));

template <>
inline constexpr auto schema<DatasetSinkZipSelection> = message_schema<DatasetSinkZipSelection>(
    "DatasetSinkZipSelection",
    oneof("selection", &DatasetSinkZipSelection::selection,
          message_case(1, "all", "All"),
          message_case(2, "files", "Files")));

template <>
inline constexpr auto schema<DatasetSinkWorkerInput> = message_schema<DatasetSinkWorkerInput>(
    "DatasetSinkWorkerInput",
    text(1, "dependency", &DatasetSinkWorkerInput::dependency),
    text(2, "dataset_name", &DatasetSinkWorkerInput::dataset_name),
    oneof("input_type", &DatasetSinkWorkerInput::input_type,
          message_case(3, "raw", "Raw"),
          message_case(4, "zip", "Zip")));

// The entry order sets the text form, while the numbers set the wire order. Here the two agree, so
// a new entry placed by its number keeps them aligned.
template <>
inline constexpr auto schema<DatasetSinkWorkerConfiguration> = message_schema<DatasetSinkWorkerConfiguration>(
    "DatasetSinkWorkerConfiguration",
    message(1, "inputs", &DatasetSinkWorkerConfiguration::inputs),
    text(2, "encryption_key_dependency", &DatasetSinkWorkerConfiguration::encryption_key_dependency),
    text(3, "dataset_import_id", &DatasetSinkWorkerConfiguration::dataset_import_id),
    boolean(4, "is_key_hex_encoded", &DatasetSinkWorkerConfiguration::is_key_hex_encoded));

}  // namespace tamric::proto
