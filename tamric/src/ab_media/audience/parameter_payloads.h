// The audience payloads of a compute request for a target audience. Without
// a lookalike audience, "generate" holds the target and all it needs. With
// one (L), "generate" is L's seed with what the seed needs, and "lal" is the
// target with L and the audiences the target needs without passing through L.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ab_media/audience/audience.h"
#include "ab_media/requested_audience_payload.h"
#include "error.h"

namespace tamric::ab_media::audience {

struct ParameterPayloads {
  RequestedAudiencePayload generate;
  std::optional<RequestedAudiencePayload> lal;

  // {"generate": payload, "lal": payload or null}, compact.
  std::string to_json() const;

  bool operator==(const ParameterPayloads&) const = default;
};

// Payload audiences stand in ascending byte order of their ids and carry no
// "mutable" data. The lookalike audience taken is the first of the target and
// its dependencies in that order.
Result<ParameterPayloads> get_parameter_payloads(std::string_view target, const std::vector<Audience>& audiences);

}  // namespace tamric::ab_media::audience
