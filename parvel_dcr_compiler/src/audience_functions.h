// The bodies of the three audience functions. Each reads the audience texts
// itself first, and a text that does not read is reported whole, without a
// prefix, so the bodies return the complete OSError message.
#pragma once

#include <string>
#include <vector>

#include "ab_media/audience/audience.h"
#include "error.h"
#include "errors.h"

namespace tamric::python::ab_media {

// Every text read whole and strictly as one audience, in order; the first
// that does not read fails with "Failed to convert audience" alone (neither
// the reader's message nor which text).
Result<std::vector<tamric::ab_media::audience::Audience>> convert_audiences(const std::vector<std::string>& texts);

// "Failed to get parameter payloads: "; the payloads as JSON.
Result<std::string, OsError> get_parameter_payloads(const std::string& target_ref,
                                                    const std::vector<std::string>& audiences);

// "Failed to get audience dependencies: "; the ids in ascending byte order.
Result<std::vector<std::string>, OsError> get_audience_dependencies(const std::string& target_ref,
                                                                    const std::vector<std::string>& audiences);

// "Failed to determine if audience depends on lookalike audience for
// Audience Builder DCR: ".
Result<bool, OsError> does_audience_depend_on_lookalike_audience(const std::string& target_ref,
                                                                 const std::vector<std::string>& audiences);

}  // namespace tamric::python::ab_media
