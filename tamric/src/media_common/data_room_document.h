// The high-level document of the media rooms that consume data lab data
// (media insights, AB media): {"v0": {"features", "consumes", "compute"}},
// where "compute" holds a versioned payload ({"vN": payload}) or Unknown.
//
// A family is a traits struct:
//
//   struct Family {
//     using Compute = ...;   // the versioned payload, a tagged union
//     static constexpr std::string_view kDcrName = "...Dcr";
//     static constexpr std::string_view kInnerName = "...DcrInner";
//     static constexpr std::string_view kComputeOrUnknownName = "...ComputeOrUnknown";
//     static constexpr json::Unknown kUnknown = ...;  // what else reads as Unknown
//     // optional: the whole document given as its bare tag is reported
//     // without a position
//     static constexpr bool kBareTagWithoutPosition = true;
//   };
//
// The readers and the writer of `Dcr<Family>` are defined in
// data_room_document_impl.h, which only the family's own .cpp includes to
// instantiate them once (`template struct media_common::Dcr<Family>;`).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/json.h"
#include "media_common/consumer_requirements.h"

namespace tamric::media_common {

// A known payload, or Unknown (empty `known`), written as null.
template <typename Family>
struct ComputeOrUnknown {
  std::optional<typename Family::Compute> known;

  bool is_unknown() const { return !known.has_value(); }
  bool operator==(const ComputeOrUnknown&) const = default;
};

template <typename Family>
constexpr auto json_schema(json::Tag<ComputeOrUnknown<Family>>) {
  return json::known_or_unknown(Family::kComputeOrUnknownName, &ComputeOrUnknown<Family>::known,
                                Family::kUnknown);
}

template <typename Family>
struct DcrInner {
  std::vector<std::string> features;  // order and repeats kept
  media_common::ConsumerRequirements consumes;
  ComputeOrUnknown<Family> compute;
  bool operator==(const DcrInner&) const = default;
};

template <typename Family>
constexpr auto json_schema(json::Tag<DcrInner<Family>>) {
  return json::record(Family::kInnerName,
      json::member("features", &DcrInner<Family>::features),
      json::member("consumes", &DcrInner<Family>::consumes),
      json::member("compute", &DcrInner<Family>::compute));
}

// The document has a single version, "v0".
template <typename Family>
struct Dcr {
  std::variant<DcrInner<Family>> value;

  DcrInner<Family>& inner() { return std::get<0>(value); }
  const DcrInner<Family>& inner() const { return std::get<0>(value); }
  bool operator==(const Dcr&) const = default;

  // The whole text (or bytes holding UTF-8 JSON): the document, then only
  // whitespace.
  static json::Result<Dcr> from_json(std::string_view text);
  // Compact, members in declaration order; cannot fail.
  std::string to_json() const;

  // For records that hold a room as a member, so that the room's readers
  // stay instantiated once:
  //   json::member_with("dataRoom", &Request::data_room, MediaInsightsDcr::codec())
  static bool read_text(json::Reader& r, Dcr& out);
  static bool read_value(json::ValueIn& in, const json::Value& v, Dcr& out);
  static void write(std::string& out, const Dcr& room);
  static constexpr json::CustomSchema<Dcr> codec() { return json::custom<Dcr>(&read_text, &read_value, &write); }
};

template <typename Family>
constexpr auto json_schema(json::Tag<Dcr<Family>>) {
  return json::tagged_union(Family::kDcrName, &Dcr<Family>::value, json::payload("v0"));
}

}  // namespace tamric::media_common
