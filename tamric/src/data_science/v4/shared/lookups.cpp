/*
 * Builds the "not found" messages as plain strings with the id in single quotes; the sink variant
 * only picks the id and delegates, so the wording stays the same.
 */
#include "data_science/v4/shared/lookups.h"


namespace tamric::data_science::v4::shared {

std::string format_no_enclave_specification_found(std::string_view id) {
  return "No enclave specification found for '" + std::string(id) + "'";
}

std::string format_no_node_found(std::string_view id) { return "No node found for '" + std::string(id) + "'"; }

std::string format_no_node_found_for_item(const S3SinkComputationNode& item) {
  return format_no_node_found(item.upload_dependency_id);
}

}  // namespace tamric::data_science::v4::shared
