// The payloads of the "sql" and "sqlite" computation kinds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/schema.h"

namespace tamric::data_science {

// An upstream node that a statement sees under a table name.
struct TableMapping {
  std::string table_name;
  std::string node_id;
  // Compares member by member, so a field added to the struct takes part in equality without a
  // change here.
  bool operator==(const TableMapping&) const = default;
};

// Lives in the namespace of TableMapping so that argument-dependent lookup through
// json::Tag<TableMapping> can find it. A new field needs its own entry here to get a JSON name.
constexpr auto json_schema(json::Tag<TableMapping>) {
  return json::record("TableMapping",
                      json::member("tableName", &TableMapping::table_name),
                      json::member("nodeId", &TableMapping::node_id));
}

// A default-constructed filter holds a count of 0, which minimum_rows_count accepts.
struct SqlNodePrivacyFilter {
  // Read as any signed value; a compiler refuses a negative count before it
  // reaches the worker's unsigned field (see shared::minimum_rows_count).
  std::int64_t minimum_rows_count = 0;
  bool operator==(const SqlNodePrivacyFilter&) const = default;
};

constexpr auto json_schema(json::Tag<SqlNodePrivacyFilter>) {
  return json::record("SqlNodePrivacyFilter",
                      json::member("minimumRowsCount", &SqlNodePrivacyFilter::minimum_rows_count));
}

struct SqlComputationNode {
  std::string specification_id;
  std::string statement;
  // An absent filter and a filter with a count of 0 are different values and compare unequal.
  std::optional<SqlNodePrivacyFilter> privacy_filter;
  // Order counts in the vector's comparison: the same mappings in another order make the nodes
  // unequal.
  std::vector<TableMapping> dependencies;
  bool operator==(const SqlComputationNode&) const = default;
};

constexpr auto json_schema(json::Tag<SqlComputationNode>) {
  using N = SqlComputationNode;
  // Only privacyFilter is declared with optional_member, in line with its std::optional field; the
  // other three use member.
  return json::record("SqlComputationNode",
                      json::member("specificationId", &N::specification_id),
                      json::member("statement", &N::statement),
                      json::optional_member("privacyFilter", &N::privacy_filter),
                      json::member("dependencies", &N::dependencies));
}

// Unlike SqlComputationNode, this payload names two specifications, carries two logging flags and
// has no privacy filter.
struct SqliteComputationNode {
  std::string static_content_specification_id;
  std::string sqlite_specification_id;
  std::string statement;
  std::vector<TableMapping> dependencies;
  // The false here is the value of a node built in code; the schema below declares both flags with
  // member, not optional_member.
  bool enable_logs_on_error = false;
  bool enable_logs_on_success = false;
  bool operator==(const SqliteComputationNode&) const = default;
};

constexpr auto json_schema(json::Tag<SqliteComputationNode>) {
  using N = SqliteComputationNode;
  return json::record("SqliteComputationNode",
                      json::member("staticContentSpecificationId", &N::static_content_specification_id),
                      json::member("sqliteSpecificationId", &N::sqlite_specification_id),
                      json::member("statement", &N::statement),
                      json::member("dependencies", &N::dependencies),
                      json::member("enableLogsOnError", &N::enable_logs_on_error),
                      json::member("enableLogsOnSuccess", &N::enable_logs_on_success));
}

// Read and written by functions compiled once, in computation_json.cpp.
TAMRIC_JSON_COMPILED_ONCE(SqlComputationNode);
TAMRIC_JSON_COMPILED_ONCE(SqliteComputationNode);

}  // namespace tamric::data_science
