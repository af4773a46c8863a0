// The audiences that an AB media compute request carries for one target:
// read from the request members "generateAudience" and "lalAudience", and
// written as the parameter files of compute requests.
#pragma once

#include <string>
#include <vector>

#include "ab_media/audience/audience.h"
#include "json/schema.h"

namespace tamric::ab_media {

struct RequestedAudiencePayload {
  std::string target_ref;                      // the audience the computation produces
  std::vector<audience::Audience> audiences;   // what it needs, the target's own included

  // An object {"target_ref", "audiences"} (other members dropped) or an array
  // of exactly these two, at the reader's position.
  static bool from_json(json::Reader& r, RequestedAudiencePayload& out);
  static bool from_json(json::ValueIn& in, const json::Value& v, RequestedAudiencePayload& out);
  // Compact; audiences as Audience::to_json writes them.
  void to_json(std::string& out) const;
  std::string to_json() const;

  bool operator==(const RequestedAudiencePayload&) const = default;
};

void write_requested_audience_payload(std::string& out, const RequestedAudiencePayload& payload);
constexpr auto json_schema(json::Tag<RequestedAudiencePayload>) {
  return json::custom<RequestedAudiencePayload>(&RequestedAudiencePayload::from_json,
                                                &RequestedAudiencePayload::from_json,
                                                &write_requested_audience_payload);
}

}  // namespace tamric::ab_media
