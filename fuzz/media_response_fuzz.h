// The property the media families' response readers are fuzzed for: driver
// answers from any bytes, read for a request kind picked by the first byte,
// give a JSON result or an error, never a crash; a result is one object
// whose only key is the request's tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "json/json.h"

namespace tamric::fuzz {

// One readable request per tag of `Request`, found by trying each of the
// member-set texts `sets` in turn.
template <typename Request>
std::vector<std::string> sample_requests(const std::vector<std::string>& sets) {
  std::vector<std::string> out;
  for (std::string_view tag : json::schema<Request>.tags) {
    for (const auto& set : sets) {
      std::string text = "{\"" + std::string(tag) + "\":" + set + "}";
      if (Request::from_json(text).has_value()) {
        out.push_back(text);
        break;
      }
    }
  }
  if (out.size() != json::schema<Request>.size) panic("a tag without a sample request");
  return out;
}

// `decompile(request text, response bytes)` for the request that the first
// byte picks, and the rest of the input as the answer.
template <typename Decompile>
void check_response(const std::vector<std::string>& requests, const std::uint8_t* data, std::size_t size,
                    Decompile decompile) {
  if (size == 0) return;
  const std::string& request = requests[data[0] % requests.size()];
  const std::string_view response(reinterpret_cast<const char*>(data + 1), size - 1);
  auto result = decompile(request, response);
  if (!result.has_value()) return;
  auto value = json::parse_value(*result);
  if (!value.has_value() || !value->is_object() || value->as_object().size() != 1) {
    panic("a result is not one JSON object with one member: " + *result);
  }
  const std::string& tag = value->as_object()[0].key;
  if (request.compare(2, tag.size(), tag) != 0 || request[2 + tag.size()] != '"') panic("the result's tag changed");
}

}  // namespace tamric::fuzz
