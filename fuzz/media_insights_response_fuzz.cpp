// Driver answers from any bytes, read for a media insights request kind
// picked by the first byte: a JSON result or an error, never a crash; a
// result is one object whose only key is the request's tag.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "json/json.h"
#include "media_insights/data_room/request.h"

namespace {

using namespace tamric;
using namespace tamric::media_insights;

// One readable request per tag, found by trying each member set's array form.
std::vector<std::string> sample_requests() {
  const std::string sets[] = {
      R"(["01"])", R"(["01","02"])", R"(["01","02","03","04"])", R"(["01","02",["a","b",1]])",
      R"([{"v0":{"features":[],"consumes":{"optional":[],"required":null},"compute":null}},true,false])"};
  std::vector<std::string> out;
  for (std::string_view tag : json::schema<MediaInsightsRequest>.tags) {
    for (const auto& set : sets) {
      std::string text = "{\"" + std::string(tag) + "\":" + set + "}";
      if (MediaInsightsRequest::from_json(text).has_value()) {
        out.push_back(text);
        break;
      }
    }
  }
  if (out.size() != json::schema<MediaInsightsRequest>.size) panic("a tag without a sample request");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> requests = sample_requests();
  if (size == 0) return 0;
  const std::string& request = requests[data[0] % requests.size()];
  const std::string_view response(reinterpret_cast<const char*>(data + 1), size - 1);
  auto result = data_room::decompile_media_insights_response_serialized(request, response);
  if (!result.has_value()) return 0;
  auto value = json::parse_value(*result);
  if (!value.has_value() || !value->is_object() || value->as_object().size() != 1) panic("a result is no object");
  const std::string& tag = value->as_object()[0].key;
  if (request.compare(2, tag.size(), tag) != 0 || request[2 + tag.size()] != '"') panic("the result's tag changed");
  return 0;
}
