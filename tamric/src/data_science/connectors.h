// The payloads of the "importConnector" and "exportConnector" computation
// kinds: the V6 form, which knows only S3, and the V9 form.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "json/schema.h"

namespace tamric::data_science {

// --- shared by both forms ---------------------------------------------------

struct AwsConfig {
  // Optional here; the compilers decide where a key is needed.
  std::optional<std::string> object_key;
  // Neither bucket nor region is checked by this type: an empty string is an ordinary value here.
  // The key above differs, because an absent key and an empty key compare unequal.
  std::string bucket;
  std::string region;
  bool operator==(const AwsConfig&) const = default;
};

// The unnamed tag parameter only selects the overload. The function sits in the type's own
// namespace, where argument-dependent lookup on the tag can find it. The quoted names are the
// document format: a C++ field can be renamed freely, while a changed literal changes the JSON.
constexpr auto json_schema(json::Tag<AwsConfig>) {
  return json::record("AwsConfig",
                      json::optional_member("objectKey", &AwsConfig::object_key),
                      json::member("bucket", &AwsConfig::bucket),
                      json::member("region", &AwsConfig::region));
}

// Both export node forms reach this type through ExportNodeDependency, so a new alternative would
// show up in the V6 and the V9 generation alike. A default-constructed value holds Raw, the first
// alternative.
struct ExportType {
  struct Raw {
    bool operator==(const Raw&) const = default;
  };
  // Needs to be a type of its own although it is as empty as Raw: std::variant compares the held
  // index first, so Raw at index 0 and ZipAllFiles at index 2 stay unequal.
  struct ZipAllFiles {
    bool operator==(const ZipAllFiles&) const = default;
  };
  // The output as it is, the one file of the zip archive named, or all of
  // its files.
  std::variant<Raw, std::string, ZipAllFiles> value;
  bool operator==(const ExportType&) const = default;
};

constexpr auto json_schema(json::Tag<ExportType>) {
  // The tags carry no C++ type and pair with the variant's alternatives by position.
  // "zipSingleFile" is second, so it goes with the std::string at index 1, for example
  // "report.csv". Reorder the tags and the alternatives together or not at all.
  return json::tagged_union("ExportType", &ExportType::value, json::empty("raw"), json::payload("zipSingleFile"),
                            json::empty("zipAllFiles"));
}

// Pairs a dependency, held by name, with the form in which its output is exported. Nothing here
// ties the name to an existing node.
struct ExportNodeDependency {
  std::string name;
  ExportType export_type;
  bool operator==(const ExportNodeDependency&) const = default;
};

constexpr auto json_schema(json::Tag<ExportNodeDependency>) {
  return json::record("ExportNodeDependency",
                      json::member("name", &ExportNodeDependency::name),
                      json::member("exportType", &ExportNodeDependency::export_type));
}

// --- V6 ----------------------------------------------------------------------

struct ImportConnectorKindV6 {
  // A variant even with a single choice, so that the schema can treat it as a tagged union and the
  // store is named by the "aws" tag. The V9 kind keeps that tag and payload in first place.
  std::variant<AwsConfig> value;
  bool operator==(const ImportConnectorKindV6&) const = default;
};

constexpr auto json_schema(json::Tag<ImportConnectorKindV6>) {
  return json::tagged_union("ImportConnectorKindV6", &ImportConnectorKindV6::value, json::payload("aws"));
}

// Same content as the import kind but a separate type with its own schema name, so the two
// directions can differ. In V9 they do.
struct ExportConnectorKindV6 {
  std::variant<AwsConfig> value;
  bool operator==(const ExportConnectorKindV6&) const = default;
};

constexpr auto json_schema(json::Tag<ExportConnectorKindV6>) {
  return json::tagged_union("ExportConnectorKindV6", &ExportConnectorKindV6::value, json::payload("aws"));
}

// Mind the suffixes: the V6 node has none and holds ImportConnectorKindV6, while the kind without
// a suffix, ImportConnectorKind, belongs to ImportConnectorNodeV9.
struct ImportConnectorNode {
  ImportConnectorKindV6 kind;
  std::string credentials_dependency;
  std::string specification_id;
  bool operator==(const ImportConnectorNode&) const = default;
};

constexpr auto json_schema(json::Tag<ImportConnectorNode>) {
  return json::record("ImportConnectorNode",
                      json::member("kind", &ImportConnectorNode::kind),
                      json::member("credentialsDependency", &ImportConnectorNode::credentials_dependency),
                      json::member("specificationId", &ImportConnectorNode::specification_id));
}

// Unlike the import node, this one also names what it works on: the dependency member gives the
// source and its export form. credentials_dependency is a plain string here and becomes a variant
// in the V9 form.
struct ExportConnectorNode {
  ExportConnectorKindV6 kind;
  std::string credentials_dependency;
  std::string specification_id;
  ExportNodeDependency dependency;
  bool operator==(const ExportConnectorNode&) const = default;
};

constexpr auto json_schema(json::Tag<ExportConnectorNode>) {
  return json::record("ExportConnectorNode",
                      json::member("kind", &ExportConnectorNode::kind),
                      json::member("credentialsDependency", &ExportConnectorNode::credentials_dependency),
                      json::member("specificationId", &ExportConnectorNode::specification_id),
                      json::member("dependency", &ExportConnectorNode::dependency));
}

// --- V9 ----------------------------------------------------------------------

struct GcsConfig {
  // Follows AwsConfig in telling an absent key from an empty one. There is no region member in
  // this store's settings.
  std::optional<std::string> object_key;
  std::string bucket;
  bool operator==(const GcsConfig&) const = default;
};

constexpr auto json_schema(json::Tag<GcsConfig>) {
  return json::record("GcsConfig",
                      json::optional_member("objectKey", &GcsConfig::object_key),
                      json::member("bucket", &GcsConfig::bucket));
}

// Has no object key: the schema lists five names, all as plain members, so none of them is
// declared optional.
struct SnowflakeConfig {
  std::string warehouse_name;
  std::string database_name;
  std::string schema_name;
  std::string table_name;
  std::string stage_name;
  bool operator==(const SnowflakeConfig&) const = default;
};

constexpr auto json_schema(json::Tag<SnowflakeConfig>) {
  return json::record("SnowflakeConfig",
                      json::member("warehouseName", &SnowflakeConfig::warehouse_name),
                      json::member("databaseName", &SnowflakeConfig::database_name),
                      json::member("schemaName", &SnowflakeConfig::schema_name),
                      json::member("tableName", &SnowflakeConfig::table_name),
                      json::member("stageName", &SnowflakeConfig::stage_name));
}

// The Azure store carries no settings of its own.
struct AzureLocation {
  bool operator==(const AzureLocation&) const = default;
};

// Adding a store means adding an alternative and its tag at the same position in the schema below.
// A default-constructed kind holds an AwsConfig with no key and empty strings, not an "unset"
// state.
struct ImportConnectorKind {
  std::variant<AwsConfig, AzureLocation, GcsConfig, SnowflakeConfig> value;
  bool operator==(const ImportConnectorKind&) const = default;
};

constexpr auto json_schema(json::Tag<ImportConnectorKind>) {
  return json::tagged_union("ImportConnectorKind", &ImportConnectorKind::value, json::payload("aws"),
                            json::empty("azure"), json::payload("gcs"), json::payload("snowflake"));
}

// There is no Snowflake export.
struct ExportConnectorKind {
  // The three alternatives have the same indexes as in ImportConnectorKind (0, 1 and 2); index 3
  // exists only on the import side.
  std::variant<AwsConfig, AzureLocation, GcsConfig> value;
  bool operator==(const ExportConnectorKind&) const = default;
};

constexpr auto json_schema(json::Tag<ExportConnectorKind>) {
  return json::tagged_union("ExportConnectorKind", &ExportConnectorKind::value, json::payload("aws"),
                            json::empty("azure"), json::payload("gcs"));
}

struct CredentialsDependencyV9 {
  // The demand-side platform of that name supplies the credentials; no node
  // of the room does.
  struct VavirudDsp {
    bool operator==(const VavirudDsp&) const = default;
  };
  // The id of the node that supplies them, or the platform.
  std::variant<std::string, VavirudDsp> value;
  bool operator==(const CredentialsDependencyV9&) const = default;
};

constexpr auto json_schema(json::Tag<CredentialsDependencyV9>) {
  // "user" stands for the string at index 0, so a default-constructed value is an empty node id,
  // not the platform. The platform tag is declared with json::unit, whereas the other alternatives
  // without data in this file use json::empty; keep the two helpers apart when editing.
  return json::tagged_union("CredentialsDependencyV9", &CredentialsDependencyV9::value, json::payload("user"),
                            json::unit("vavirudDsp"));
}

// Only the kind has widened compared with the V6 import node. The credentials are still a plain
// string, so an import cannot name the platform as its source of credentials.
struct ImportConnectorNodeV9 {
  ImportConnectorKind kind;
  std::string credentials_dependency;
  std::string specification_id;
  bool operator==(const ImportConnectorNodeV9&) const = default;
};

constexpr auto json_schema(json::Tag<ImportConnectorNodeV9>) {
  return json::record("ImportConnectorNodeV9",
                      json::member("kind", &ImportConnectorNodeV9::kind),
                      json::member("credentialsDependency", &ImportConnectorNodeV9::credentials_dependency),
                      json::member("specificationId", &ImportConnectorNodeV9::specification_id));
}

struct ExportConnectorNodeV9 {
  ExportConnectorKind kind;
  // An id that the V6 node holds directly is the first alternative here: "node-1" becomes a
  // CredentialsDependencyV9 whose value has index 0. Code that wants the id must check which
  // alternative is held first.
  CredentialsDependencyV9 credentials_dependency;
  std::string specification_id;
  ExportNodeDependency dependency;
  bool operator==(const ExportConnectorNodeV9&) const = default;
};

constexpr auto json_schema(json::Tag<ExportConnectorNodeV9>) {
  return json::record("ExportConnectorNodeV9",
                      json::member("kind", &ExportConnectorNodeV9::kind),
                      json::member("credentialsDependency", &ExportConnectorNodeV9::credentials_dependency),
                      json::member("specificationId", &ExportConnectorNodeV9::specification_id),
                      json::member("dependency", &ExportConnectorNodeV9::dependency));
}

// Read and written by functions compiled once, in connectors_json.cpp.
TAMRIC_JSON_COMPILED_ONCE(ImportConnectorNode);
// Each type in this list has a matching TAMRIC_JSON_COMPILE line in connectors_json.cpp, and the
// two lists have to stay in step. The nested configs and kinds are not listed separately.
TAMRIC_JSON_COMPILED_ONCE(ExportConnectorNode);
TAMRIC_JSON_COMPILED_ONCE(ImportConnectorNodeV9);
TAMRIC_JSON_COMPILED_ONCE(ExportConnectorNodeV9);

}  // namespace tamric::data_science
