// Table tests of the JSON schemas: read a text, write what was read.
#pragma once

#include <string>

#include "json/json.h"

namespace tamric::test_support {

// Reads then writes; the written text, or "error: " and the message.
template <typename T>
std::string round_trip(const std::string& input) {
  auto r = json::from_str<T>(input);
  if (!r.has_value()) return "error: " + r.error().display();
  return json::to_string(*r);
}

struct RoundTripCase {
  std::string input;
  std::string expected;  // written form, or "error: " + message
};

}  // namespace tamric::test_support
