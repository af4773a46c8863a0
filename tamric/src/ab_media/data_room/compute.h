// The compute payload of an AB media room: one seventeen-member record
// (shared with the media insights payloads from v2 on) under a type name per
// compute version. The names show only in the reader's texts; every version
// holds the same members in the same form, so moving a payload to the next
// version is moving its members.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "media_common/compute_record.h"

namespace tamric::ab_media {

// Compute versions v0 to v7; v7 is the latest.
inline constexpr std::size_t kComputeVersionCount = 8;
inline constexpr std::size_t kLatestComputeVersion = kComputeVersionCount - 1;

inline constexpr std::array<std::string_view, kComputeVersionCount> kComputeTags = {"v0", "v1", "v2", "v3",
                                                                                     "v4", "v5", "v6", "v7"};

inline constexpr std::array<std::string_view, kComputeVersionCount> kComputeRecordNames = {
    "AbMediaComputeV0", "AbMediaComputeV1", "AbMediaComputeV2", "AbMediaComputeV3",
    "AbMediaComputeV4", "AbMediaComputeV5", "AbMediaComputeV6", "AbMediaComputeV7"};

template <std::size_t Version>
struct AbMediaComputeOf : media_common::ComputeMembers {
  static_assert(Version < kComputeVersionCount);
  static constexpr std::size_t version = Version;
  bool operator==(const AbMediaComputeOf&) const = default;
};

template <std::size_t V>
constexpr auto json_schema(json::Tag<AbMediaComputeOf<V>>) {
  return media_common::compute_record_schema(kComputeRecordNames[V]);
}
static_assert(media_common::declares_compute_members(media_common::compute_record_schema(kComputeRecordNames[0])));

using AbMediaComputeV0 = AbMediaComputeOf<0>;
using AbMediaComputeV1 = AbMediaComputeOf<1>;
using AbMediaComputeV2 = AbMediaComputeOf<2>;
using AbMediaComputeV3 = AbMediaComputeOf<3>;
using AbMediaComputeV4 = AbMediaComputeOf<4>;
using AbMediaComputeV5 = AbMediaComputeOf<5>;
using AbMediaComputeV6 = AbMediaComputeOf<6>;
using AbMediaComputeV7 = AbMediaComputeOf<7>;

}  // namespace tamric::ab_media
