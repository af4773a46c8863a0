// The AB media data room document:
//   {"v0": {"features": [...], "consumes": ConsumerRequirements, "compute": C}}
// where C is {"v0": payload} ... {"v7": payload}, or null. Unlike media
// insights rooms, a "compute" value that is neither fails the document with
// "data did not match any variant of untagged enum AbMediaComputeOrUnknown".
#pragma once

#include <cstddef>
#include <string_view>
#include <variant>

#include "ab_media/data_room/compute.h"
#include "json/json.h"
#include "media_common/data_room_document.h"

namespace tamric::ab_media {

// Alternative I holds the payload of compute version I.
struct AbMediaCompute {
  using Value = std::variant<AbMediaComputeV0, AbMediaComputeV1, AbMediaComputeV2, AbMediaComputeV3,
                             AbMediaComputeV4, AbMediaComputeV5, AbMediaComputeV6, AbMediaComputeV7>;
  Value value;

  std::size_t version_index() const { return value.index(); }
  bool operator==(const AbMediaCompute&) const = default;
};
static_assert(std::variant_size_v<AbMediaCompute::Value> == kComputeVersionCount);

constexpr auto json_schema(json::Tag<AbMediaCompute>) {
  return json::tagged_union("AbMediaCompute", &AbMediaCompute::value, json::payload("v0"), json::payload("v1"),
                            json::payload("v2"), json::payload("v3"), json::payload("v4"), json::payload("v5"),
                            json::payload("v6"), json::payload("v7"));
}

struct AbMediaFamily {
  using Compute = AbMediaCompute;
  static constexpr std::string_view kDcrName = "AbMediaDcr";
  static constexpr std::string_view kInnerName = "AbMediaDcrInner";
  static constexpr std::string_view kComputeOrUnknownName = "AbMediaComputeOrUnknown";
  static constexpr json::Unknown kUnknown = json::Unknown::Null;
  // A document given as its bare tag is reported without a position.
  static constexpr bool kBareTagWithoutPosition = true;
};

using AbMediaComputeOrUnknown = media_common::ComputeOrUnknown<AbMediaFamily>;
using AbMediaDcrInner = media_common::DcrInner<AbMediaFamily>;
using AbMediaDcr = media_common::Dcr<AbMediaFamily>;

}  // namespace tamric::ab_media

// Instantiated once, in dcr.cpp.
extern template struct tamric::media_common::Dcr<tamric::ab_media::AbMediaFamily>;
