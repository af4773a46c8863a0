// Leaf nodes: the nodes through which participants bring data into a room,
// the same in every format version.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "data_science/column_data_format.h"
#include "data_science/union_members.h"
#include "json/schema.h"
#include "validation_config/validation_config.h"

namespace tamric::data_science {

// Carries nothing: whatever a document puts in it is dropped.
struct RawLeafNode {
  bool operator==(const RawLeafNode&) const = default;
};

constexpr auto json_schema(json::Tag<RawLeafNode>) { return json::record("RawLeafNode"); }

struct ValidationNodeV2 {
  std::string static_content_specification_id;
  std::string python_specification_id;
  validation_config::TableValidationV0 validation;
  // Not set is not the same as false; whether a version honours it is that
  // version's compiler's call.
  std::optional<bool> drop_invalid_rows;
  bool operator==(const ValidationNodeV2&) const = default;
};

constexpr auto json_schema(json::Tag<ValidationNodeV2>) {
  return json::record("ValidationNodeV2",
                      json::member("staticContentSpecificationId", &ValidationNodeV2::static_content_specification_id),
                      json::member("pythonSpecificationId", &ValidationNodeV2::python_specification_id),
                      json::member("validation", &ValidationNodeV2::validation),
                      json::omittable_member("dropInvalidRows", &ValidationNodeV2::drop_invalid_rows));
}

struct TableLeafNodeColumnV2 {
  std::string name;
  ColumnDataFormat data_format;
  // Its own optional name is not tied to `name`.
  validation_config::ColumnValidationV0 validation;
  bool operator==(const TableLeafNodeColumnV2&) const = default;
};

constexpr auto json_schema(json::Tag<TableLeafNodeColumnV2>) {
  return json::record("TableLeafNodeColumnV2",
                      json::member("name", &TableLeafNodeColumnV2::name),
                      json::member("dataFormat", &TableLeafNodeColumnV2::data_format),
                      json::member("validation", &TableLeafNodeColumnV2::validation));
}

struct TableLeafNodeV2 {
  std::vector<TableLeafNodeColumnV2> columns;
  ValidationNodeV2 validation_node;
  bool operator==(const TableLeafNodeV2&) const = default;
};

constexpr auto json_schema(json::Tag<TableLeafNodeV2>) {
  return json::record("TableLeafNodeV2",
                      json::member("columns", &TableLeafNodeV2::columns),
                      json::member("validationNode", &TableLeafNodeV2::validation_node));
}

// Copied, moved, destroyed and compared by functions compiled once, in
// node_members.cpp, as the computation kinds are (computation_kind.h).
struct LeafNodeKindV2 {
  using Value = std::variant<RawLeafNode, TableLeafNodeV2>;
  Value value;

  TAMRIC_UNION_MEMBERS_DECLARED(LeafNodeKindV2);  // NOLINT: converts from Value, as the aggregate did
};

constexpr auto json_schema(json::Tag<LeafNodeKindV2>) {
  return json::tagged_union("LeafNodeKindV2", &LeafNodeKindV2::value, json::payload("raw"), json::payload("table"));
}

struct LeafNodeV2 {
  bool is_required = false;
  LeafNodeKindV2 kind;
  bool operator==(const LeafNodeV2&) const = default;
};

constexpr auto json_schema(json::Tag<LeafNodeV2>) {
  return json::record("LeafNodeV2", json::member("isRequired", &LeafNodeV2::is_required),
                      json::member("kind", &LeafNodeV2::kind));
}

// Read and written by functions compiled once, in computation_json.cpp.
TAMRIC_JSON_COMPILED_ONCE(LeafNodeV2);

}  // namespace tamric::data_science
