/*
 * Reads and writes the payload through one record schema, so the stream reader, the parsed-value
 * reader and the writer share the same member names. The string-returning `to_json` and the free
 * function both forward to the appending `to_json`.
 */
#include "ab_media/requested_audience_payload.h"

#include "json/json.h"

namespace tamric::ab_media {
namespace {

// The order counts: the array form is read by position, so `target_ref` must stay first.
constexpr auto kPayloadSchema = json::record("RequestedAudiencePayload",
                                             json::member("target_ref", &RequestedAudiencePayload::target_ref),
                                             json::member("audiences", &RequestedAudiencePayload::audiences));

}  // namespace

bool RequestedAudiencePayload::from_json(json::Reader& r, RequestedAudiencePayload& out) {
  return kPayloadSchema.read(r, out);
}

bool RequestedAudiencePayload::from_json(json::ValueIn& in, const json::Value& v, RequestedAudiencePayload& out) {
  return kPayloadSchema.read(in, v, out);
}

void RequestedAudiencePayload::to_json(std::string& out) const { kPayloadSchema.write(out, *this); }

std::string RequestedAudiencePayload::to_json() const {
  std::string out;
  to_json(out);
  return out;
}

void write_requested_audience_payload(std::string& out, const RequestedAudiencePayload& payload) {
  payload.to_json(out);
}

}  // namespace tamric::ab_media
