// The versioned creation request of AB media rooms: {"v0": ...} to
// {"v7": ...}, each version read as its record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "ab_media/v0/create_request.h"
#include "ab_media/v1/create.h"
#include "ab_media/v2/create_request.h"
#include "json/json.h"

namespace tamric::ab_media {

using v0::CreateAbMediaV0;
using v1::CreateAbMediaV1;
using v2::CreateAbMediaV2;
using v3::CreateAbMediaV3;
using v4::CreateAbMediaV4;
using v5::CreateAbMediaV5;
using v6::CreateAbMediaV6;
using v7::CreateAbMediaV7;

// Alternative I holds the request of version I.
struct CreateAbMedia {
  std::variant<CreateAbMediaV0, CreateAbMediaV1, CreateAbMediaV2, CreateAbMediaV3, CreateAbMediaV4,
               CreateAbMediaV5, CreateAbMediaV6, CreateAbMediaV7>
      value;

  std::size_t version_index() const { return value.index(); }
  bool operator==(const CreateAbMedia&) const = default;

  // The whole text: the request, then only whitespace. The request given as
  // its bare tag is reported without a position.
  static json::Result<CreateAbMedia> from_json(std::string_view text);
  // For tests and tools; the system itself never writes a request.
  std::string to_json() const;
};
constexpr auto json_schema(json::Tag<CreateAbMedia>) {
  return json::tagged_union("CreateAbMedia", &CreateAbMedia::value, json::payload("v0"), json::payload("v1"),
                            json::payload("v2"), json::payload("v3"), json::payload("v4"), json::payload("v5"),
                            json::payload("v6"), json::payload("v7"));
}

}  // namespace tamric::ab_media
