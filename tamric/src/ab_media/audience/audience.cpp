/*
 * Connects the Audience variant to JSON through a single schema tagged by "kind", which both
 * readers and the writer share, so the accepted and the written form stay in step.
 */
#include "ab_media/audience/audience.h"

#include "json/json.h"

namespace tamric::ab_media::audience {
namespace {

// The payload names stand in the same order as the alternatives of Audience::value; keep both
// lists aligned when adding a kind.
constexpr auto kAudienceSchema = json::internally_tagged("Audience", "kind", &Audience::value,
                                                         json::payload("advertiser"), json::payload("lookalike"),
                                                         json::payload("rulebased"));

}  // namespace

// Works because each alternative has an "id" member. The reference points into this audience and
// is valid only while it lives unchanged.
const std::string& Audience::id() const {
  return std::visit([](const auto& a) -> const std::string& { return a.id; }, value);
}

bool Audience::from_json(json::Reader& r, Audience& out) { return kAudienceSchema.read(r, out); }

bool Audience::from_json(json::ValueIn& in, const json::Value& v, Audience& out) {
  return kAudienceSchema.read(in, v, out);
}

void Audience::to_json(std::string& out) const { kAudienceSchema.write(out, *this); }

std::string Audience::to_json() const {
  std::string out;
  to_json(out);
  return out;
}

void write_audience(std::string& out, const Audience& audience) { audience.to_json(out); }

Audience strip_mutable_data(const Audience& audience) {
  Audience copy = audience;
  // Resets the copy only; the argument keeps its data, and the copy is written with "mutable" as
  // null.
  std::visit([](auto& a) { a.mutable_data.reset(); }, copy.value);
  return copy;
}

}  // namespace tamric::ab_media::audience
