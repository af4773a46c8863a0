// The SQL computation that the SQLite worker runs for a SQLite node.
#pragma once

#include <string>
#include <string_view>

#include "proto/worker_configuration.h"

namespace tamric::data_science::v4::shared {

// Statement, no privacy filter, no constraints, and one table mapping per
// resolved dependency in the order given: the table name the node declares and
// the compute node that serves it. `Mappings` is any range of records with
// `table_name` and `output` (the node compilers' resolved table mappings).
// The caller wraps the result as the computation case of an
// SqlWorkerConfiguration.
template <typename Mappings>
proto::SqlComputationConfiguration build_sqlite_worker_configuration(std::string_view statement,
                                                                     const Mappings& mappings) {
  proto::SqlComputationConfiguration configuration;
  configuration.statement = std::string(statement);
  for (const auto& mapping : mappings) {
    configuration.table_dependency_mappings.push_back(
        proto::SqlTableDependencyMapping{std::string(mapping.table_name), std::string(mapping.output)});
  }
  return configuration;
}

}  // namespace tamric::data_science::v4::shared
