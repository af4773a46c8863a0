// Arbitrary bytes as an audience list and a target: the first line is the
// target's id, the rest a JSON array of audiences (also tried as a requested
// audience payload). Whatever reads writes back to text that reads to an
// equal value and the same text; the three operations end (no hang on
// cycles or lattices) with a result or one of their own messages, and agree
// with each other.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ab_media/audience/dependencies.h"
#include "ab_media/audience/parameter_payloads.h"
#include "ab_media/requested_audience_payload.h"
#include "driver/target.h"
#include "error.h"
#include "json/json.h"

namespace audience_fuzz {

namespace {

using namespace tamric;
using namespace tamric::ab_media;
using namespace tamric::ab_media::audience;

template <typename T>
void round_trip(const T& value, const std::string& written) {
  auto again = json::from_str<T>(written);
  if (!again.has_value()) panic("written text does not read back: " + again.error().display());
  if (!(*again == value) || json::to_string(*again) != written) panic("round trip does not settle: " + written);
}

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

void check_message(const CompileError& error, bool may_not_exist) {
  const std::string& m = error.message;
  if (starts_with(m, "Audience with id '") && m.ends_with("' not found")) return;
  if (starts_with(m, "Node with id '") && m.ends_with("' cannot be referenced")) return;
  if (may_not_exist && m == "Audience with id 'ALL_PUBLISHER_USERS' does not exist") return;
  panic("unexpected message: " + m);
}

void check_payload(const RequestedAudiencePayload& payload) {
  for (std::size_t i = 0; i < payload.audiences.size(); ++i) {
    const Audience& a = payload.audiences[i];
    if (i > 0 && !(payload.audiences[i - 1].id() < a.id())) panic("payload audiences out of order");
    if (!(strip_mutable_data(a) == a)) panic("payload audience with mutable data");
  }
  round_trip(payload, payload.to_json());
}

void operations(const std::string& target, const std::vector<Audience>& list) {
  auto dependencies = get_audience_dependencies(target, list, {});
  if (dependencies.has_value()) {
    if (dependencies->contains(target) || dependencies->contains(std::string(kAllPublisherUsers))) {
      panic("the dependency set holds the target or all publisher users");
    }
  } else {
    check_message(dependencies.error(), false);
  }
  auto depends = does_audience_depend_on_lookalike_audience(target, list);
  if (!depends.has_value()) check_message(depends.error(), true);
  auto payloads = get_parameter_payloads(target, list);
  if (!payloads.has_value()) {
    check_message(payloads.error(), false);
    return;
  }
  if (!dependencies.has_value()) panic("payloads without dependencies");
  if (depends.has_value() && *depends != payloads->lal.has_value()) panic("payloads disagree on the lookalike");
  check_payload(payloads->generate);
  if (payloads->lal) check_payload(*payloads->lal);
  (void)payloads->to_json();
}

}  // namespace

TAMRIC_FUZZ_TARGET(audience_fuzz) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto newline = input.find('\n');
  std::string target(input.substr(0, newline));
  std::string_view text = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  auto payload = json::from_str<RequestedAudiencePayload>(text);
  if (payload.has_value()) round_trip(*payload, payload->to_json());

  auto list = json::from_str<std::vector<Audience>>(text);
  if (!list.has_value()) return 0;
  for (const auto& audience : *list) round_trip(audience, audience.to_json());
  operations(target, *list);
  return 0;
}

}  // namespace audience_fuzz
