/*
 * Renders a validation error as one readable text and compiles the GcgResponse codec. Absent
 * details leave no trace in the text.
 */
#include "proto/gcg_response.h"

#include <string>

namespace tamric::proto {

std::string DataRoomValidationError::describe() const {
  std::string out = message;
  auto add = [&](const char* name, const std::string& value) {
    out += ", ";
    out += name;
    out += ": ";
    out += value;
  };
  // The order users see, deliberately not the field-number order.
  if (compute_node_id) add("compute_node_id", *compute_node_id);
  if (user_permission_id) add("user_permission_id", *user_permission_id);
  // Presence is tested, not the value, so index 0 is printed as ", permission_index: 0".
  if (permission_index) add("permission_index", std::to_string(*permission_index));
  if (attestation_specification_id) add("attestation_specification_id", *attestation_specification_id);
  if (authentication_method_id) add("authentication_method_id", *authentication_method_id);
  return out;
}

TAMRIC_PROTO_COMPILE(GcgResponse);

}  // namespace tamric::proto
