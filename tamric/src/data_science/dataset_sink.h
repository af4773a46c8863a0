// The payload of the "datasetSink" computation kind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/schema.h"

namespace tamric::data_science {

// A default-constructed value selects All. Naming no files is something else: an empty vector sits
// at index 1 and compares unequal to All at index 0.
struct ZipInputDataType {
  struct All {
    bool operator==(const All&) const = default;
  };
  // All files of the archive, or the ones named.
  std::variant<All, std::vector<std::string>> value;
  bool operator==(const ZipInputDataType&) const = default;
};

constexpr auto json_schema(json::Tag<ZipInputDataType>) {
  return json::tagged_union("ZipInputDataType", &ZipInputDataType::value, json::empty("all"),
                            json::payload("files"));
}

// The choice has two levels. To take a.csv and b.csv from an archive, value holds a
// ZipInputDataType (index 1), whose own value holds a vector of those two names (again index 1).
// Raw has no inner choice.
struct InputDataType {
  struct Raw {
    bool operator==(const Raw&) const = default;
  };
  std::variant<Raw, ZipInputDataType> value;
  bool operator==(const InputDataType&) const = default;
};

constexpr auto json_schema(json::Tag<InputDataType>) {
  return json::tagged_union("InputDataType", &InputDataType::value, json::empty("raw"), json::payload("zip"));
}

struct DatasetSinkInput {
  std::string dependency;
  std::string dataset_name;
  InputDataType input_data_type;
  bool operator==(const DatasetSinkInput&) const = default;
};

// The input data type is a plain member, so the schema does not declare Raw as a fallback for it,
// although a DatasetSinkInput built in C++ starts out with Raw.
constexpr auto json_schema(json::Tag<DatasetSinkInput>) {
  return json::record("DatasetSinkInput",
                      json::member("dependency", &DatasetSinkInput::dependency),
                      json::member("datasetName", &DatasetSinkInput::dataset_name),
                      json::member("inputDataType", &DatasetSinkInput::input_data_type));
}

struct DatasetSinkEncryptionKeyDependency {
  std::string dependency;
  // The initializer matters for code that default-initializes the struct, where a bare bool would
  // be indeterminate. The schema lists the flag as a plain member and states no default of its
  // own.
  bool is_key_hex_encoded = false;
  bool operator==(const DatasetSinkEncryptionKeyDependency&) const = default;
};

constexpr auto json_schema(json::Tag<DatasetSinkEncryptionKeyDependency>) {
  return json::record("DatasetSinkEncryptionKeyDependency",
                      json::member("dependency", &DatasetSinkEncryptionKeyDependency::dependency),
                      json::member("isKeyHexEncoded", &DatasetSinkEncryptionKeyDependency::is_key_hex_encoded));
}

// ComputationNodeKindV6 and ComputationNodeKindV9 both hold this very type, unlike the connector
// nodes, which have a form for each. A changed member therefore changes the JSON of both
// generations.
struct DatasetSinkComputationNode {
  DatasetSinkInput input;
  DatasetSinkEncryptionKeyDependency encryption_key_dependency;
  std::string specification_id;
  std::optional<std::string> dataset_import_id;
  bool operator==(const DatasetSinkComputationNode&) const = default;
};

constexpr auto json_schema(json::Tag<DatasetSinkComputationNode>) {
  using N = DatasetSinkComputationNode;
  // Only the import id is declared optional; an absent id and an empty one remain distinct values
  // in the struct.
  return json::record("DatasetSinkComputationNode",
                      json::member("input", &N::input),
                      json::member("encryptionKeyDependency", &N::encryption_key_dependency),
                      json::member("specificationId", &N::specification_id),
                      json::optional_member("datasetImportId", &N::dataset_import_id));
}

// Read and written by functions compiled once, in connectors_json.cpp.
TAMRIC_JSON_COMPILED_ONCE(DatasetSinkComputationNode);

}  // namespace tamric::data_science
