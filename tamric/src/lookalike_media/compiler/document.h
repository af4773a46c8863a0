// The lookalike media room document and its creation request.
//
//   LookalikeMediaDcr:        {"v0"|"v1"|"v2": flat room record}
//                             {"v3": {"features", "consumes", "compute"}}
//   CreateLookalikeMediaDcr:  {"v0"|"v1"|"v2": flat room record}
//                             {"v3": {"v0"|...|"v3": creation payload}}
//
// The "compute" of a v3 room is {"v0": payload} ... {"v3": payload} or null
// (Unknown); any other value fails the document with the untagged choice's
// one message, whatever was wrong inside it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "feature/requirements.h"
#include "json/json.h"
#include "lookalike_media/v0/data_room.h"
#include "lookalike_media/v1/data_room.h"
#include "lookalike_media/v2/data_room.h"
#include "lookalike_media/v3/compute/v0/records.h"
#include "lookalike_media/v3/compute/v1/records.h"
#include "lookalike_media/v3/compute/v2/records.h"
#include "lookalike_media/v3/compute/v3/records.h"
#include "media_common/data_room_document.h"

namespace tamric::lookalike_media {

using v0::LookalikeMediaDataRoomV0;
using v1::LookalikeMediaDataRoomV1;
using v2::LookalikeMediaDataRoomV2;
using v3::compute::v0::CreateLookalikeMediaDcrComputeV0;
using v3::compute::v0::LookalikeMediaDcrComputeV0;
using v3::compute::v1::CreateLookalikeMediaDcrComputeV1;
using v3::compute::v1::LookalikeMediaDcrComputeV1;
using v3::compute::v2::CreateLookalikeMediaDcrComputeV2;
using v3::compute::v2::LookalikeMediaDcrComputeV2;
using v3::compute::v3::CreateLookalikeMediaDcrComputeV3;
using v3::compute::v3::LookalikeMediaDcrComputeV3;

// Alternative I holds the payload of compute version I.
struct LookalikeMediaDcrCompute {
  std::variant<LookalikeMediaDcrComputeV0, LookalikeMediaDcrComputeV1, LookalikeMediaDcrComputeV2,
               LookalikeMediaDcrComputeV3>
      value;

  std::size_t version_index() const { return value.index(); }
  bool operator==(const LookalikeMediaDcrCompute&) const = default;
};
constexpr auto json_schema(json::Tag<LookalikeMediaDcrCompute>) {
  return json::tagged_union("LookalikeMediaDcrCompute", &LookalikeMediaDcrCompute::value, json::payload("v0"),
                            json::payload("v1"), json::payload("v2"), json::payload("v3"));
}

// Only null is Unknown: a room of an unknown compute version or with a
// payload that does not read is not a room.
struct LookalikeMediaComputeFamily {
  using Compute = LookalikeMediaDcrCompute;
  static constexpr std::string_view kComputeOrUnknownName = "LookalikeMediaDcrComputeOrUnknown";
  static constexpr json::Unknown kUnknown = json::Unknown::Null;
};
using LookalikeMediaDcrComputeOrUnknown = media_common::ComputeOrUnknown<LookalikeMediaComputeFamily>;

// The room of format v3. "features" keeps order and repeats; "consumes" is
// what the room needs from a data lab.
struct LookalikeMediaDcrWrapper {
  std::vector<std::string> features;
  feature::Requirements consumes;
  LookalikeMediaDcrComputeOrUnknown compute;
  bool operator==(const LookalikeMediaDcrWrapper&) const = default;
};
constexpr auto json_schema(json::Tag<LookalikeMediaDcrWrapper>) {
  return json::record("LookalikeMediaDcrWrapper",
      json::member("features", &LookalikeMediaDcrWrapper::features),
      json::member("consumes", &LookalikeMediaDcrWrapper::consumes),
      json::member("compute", &LookalikeMediaDcrWrapper::compute));
}

// Alternative I holds the room of format version I.
struct LookalikeMediaDcr {
  std::variant<LookalikeMediaDataRoomV0, LookalikeMediaDataRoomV1, LookalikeMediaDataRoomV2,
               LookalikeMediaDcrWrapper>
      value;

  std::size_t version_index() const { return value.index(); }
  bool operator==(const LookalikeMediaDcr&) const = default;

  // The whole text (or bytes holding UTF-8 JSON): the room, then only
  // whitespace. A room given as its bare tag fails without a position.
  static json::Result<LookalikeMediaDcr> from_json(std::string_view text);
  // Compact, members in declaration order; cannot fail.
  std::string to_json() const;

  // For records that hold a room as a member, so that the room's readers
  // stay instantiated once:
  //   json::member_with("dataRoom", &Request::data_room, LookalikeMediaDcr::codec())
  static bool read_text(json::Reader& r, LookalikeMediaDcr& out);
  static bool read_value(json::ValueIn& in, const json::Value& v, LookalikeMediaDcr& out);
  static void write(std::string& out, const LookalikeMediaDcr& room);
  static constexpr json::CustomSchema<LookalikeMediaDcr> codec() {
    return json::custom<LookalikeMediaDcr>(&read_text, &read_value, &write);
  }
};
constexpr auto json_schema(json::Tag<LookalikeMediaDcr>) {
  return json::tagged_union("LookalikeMediaDcr", &LookalikeMediaDcr::value, json::payload("v0"),
                            json::payload("v1"), json::payload("v2"), json::payload("v3"));
}

// Alternative I holds the creation payload of compute version I.
struct CreateLookalikeMediaDcrCompute {
  std::variant<CreateLookalikeMediaDcrComputeV0, CreateLookalikeMediaDcrComputeV1,
               CreateLookalikeMediaDcrComputeV2, CreateLookalikeMediaDcrComputeV3>
      value;

  std::size_t version_index() const { return value.index(); }
  bool operator==(const CreateLookalikeMediaDcrCompute&) const = default;
};
constexpr auto json_schema(json::Tag<CreateLookalikeMediaDcrCompute>) {
  return json::tagged_union("CreateLookalikeMediaDcrCompute", &CreateLookalikeMediaDcrCompute::value,
                            json::payload("v0"), json::payload("v1"), json::payload("v2"), json::payload("v3"));
}

// Formats v0 to v2 are created from the room record itself.
struct CreateLookalikeMediaDcr {
  std::variant<LookalikeMediaDataRoomV0, LookalikeMediaDataRoomV1, LookalikeMediaDataRoomV2,
               CreateLookalikeMediaDcrCompute>
      value;

  std::size_t version_index() const { return value.index(); }
  bool operator==(const CreateLookalikeMediaDcr&) const = default;

  // The whole text: the request, then only whitespace. A request given as
  // its bare tag (also at the inner level) fails without a position.
  static json::Result<CreateLookalikeMediaDcr> from_json(std::string_view text);
  // For tests and tools; the system itself never writes a request.
  std::string to_json() const;
};
constexpr auto json_schema(json::Tag<CreateLookalikeMediaDcr>) {
  return json::tagged_union("CreateLookalikeMediaDcr", &CreateLookalikeMediaDcr::value, json::payload("v0"),
                            json::payload("v1"), json::payload("v2"), json::payload("v3"));
}

}  // namespace tamric::lookalike_media
