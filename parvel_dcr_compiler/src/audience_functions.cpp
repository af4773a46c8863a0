/*
 * Parses audience texts and hands the result to the audience core together with a target
 * reference. The three entry points all start with read_audiences and stop there with its error if
 * a text does not parse. Failures of the core itself come back under a prefix that names the
 * operation. No state is kept between calls.
 */
#include "audience_functions.h"

#include <utility>

#include "ab_media/audience/dependencies.h"
#include "ab_media/audience/parameter_payloads.h"
#include "json/json.h"

namespace tamric::python::ab_media {
namespace {

namespace audience = tamric::ab_media::audience;

constexpr std::string_view kConvertAudience = "Failed to convert audience";

// The audiences, or the whole message for texts that do not read.
Result<std::vector<audience::Audience>, OsError> read_audiences(const std::vector<std::string>& texts) {
  // Only the error type changes here: the message becomes an OsError as it stands, so no operation
  // prefix ends up in front of it.
  auto audiences = convert_audiences(texts);
  if (!audiences.has_value()) return OsError{audiences.error().message};
  return std::move(*audiences);
}

}  // namespace

Result<std::vector<audience::Audience>> convert_audiences(const std::vector<std::string>& texts) {
  std::vector<audience::Audience> out;
  out.reserve(texts.size());
  for (const auto& text : texts) {
    auto read = json::from_str<audience::Audience>(text);
    // The first bad text ends the loop and discards the audiences already parsed. An empty input
    // list succeeds with an empty vector.
    if (!read.has_value()) return fail(std::string(kConvertAudience));
    out.push_back(std::move(*read));
  }
  return out;
}

// The payload writer cannot fail, so "Failed to serialize parameter payloads"
// never occurs.
Result<std::string, OsError> get_parameter_payloads(const std::string& target_ref,
                                                    const std::vector<std::string>& audiences) {
  auto list = TRY(read_audiences(audiences));
  auto payloads = TRY(prefixed("Failed to get parameter payloads: ", audience::get_parameter_payloads(target_ref, list)));
  return payloads.to_json();
}

Result<std::vector<std::string>, OsError> get_audience_dependencies(const std::string& target_ref,
                                                                    const std::vector<std::string>& audiences) {
  auto list = TRY(read_audiences(audiences));
  auto ids = TRY(prefixed("Failed to get audience dependencies: ",
                          audience::get_audience_dependencies(target_ref, list, {})));
  // This copy keeps the container's iteration order and sorts nothing, so the ascending order
  // promised to callers has to come from the core's result.
  return std::vector<std::string>(ids.begin(), ids.end());
}

Result<bool, OsError> does_audience_depend_on_lookalike_audience(const std::string& target_ref,
                                                                 const std::vector<std::string>& audiences) {
  auto list = TRY(read_audiences(audiences));
  return prefixed("Failed to determine if audience depends on lookalike audience for Audience Builder DCR: ",
                  audience::does_audience_depend_on_lookalike_audience(target_ref, list));
}

}  // namespace tamric::python::ab_media
