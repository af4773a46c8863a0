/*
 * Joins the recorded path and the description into one text, keeping the path's stored order.
 */
#include "proto/decode_error.h"

namespace tamric::proto {

std::string DecodeError::text() const {
  std::string out = "failed to decode Protobuf message: ";
  for (const auto& [message, field] : path) {
    out += message;
    out += '.';
    out += field;
    out += ": ";
  }
  out += description;
  return out;
}

}  // namespace tamric::proto
