/*
 * Builds the permissions that apply to a single node: the id is copied into a one-field struct,
 * and that struct's type alone selects the variant case.
 */
#include "proto/permission.h"

namespace tamric::proto {

Permission Permission::execute_compute(std::string_view compute_node_id) {
  return Permission{ExecuteComputePermission{std::string(compute_node_id)}};
}

Permission Permission::retrieve_compute_result(std::string_view compute_node_id) {
  return Permission{RetrieveComputeResultPermission{std::string(compute_node_id)}};
}

Permission Permission::leaf_crud(std::string_view leaf_node_id) {
  return Permission{LeafCrudPermission{std::string(leaf_node_id)}};
}

}  // namespace tamric::proto
