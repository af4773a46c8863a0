// The creation request of AB media rooms of versions v2 to v7: the 26 members
// of the v0 request with "enableDropInvalidRows" inserted before
// "modelEvaluation", under a type name per version (the names show only in
// the reader's texts). The record's member table is also its member
// matcher: a key names a member only when it equals the member's name byte
// for byte; any other key is skipped with its value.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>

#include "ab_media/v0/create_request.h"
#include "json/json.h"

namespace tamric::ab_media::v2 {

// The first request version with this record; entry I names version 2 + I.
inline constexpr std::size_t kFirstCreateVersion = 2;
inline constexpr std::array<std::string_view, 6> kCreateRecordNames = {
    "CreateAbMediaV2", "CreateAbMediaV3", "CreateAbMediaV4", "CreateAbMediaV5", "CreateAbMediaV6", "CreateAbMediaV7"};

struct CreateAbMediaMembers : v0::CreateAbMediaMembers {
  // Not given counts as on; null is refused like any other non-boolean.
  bool enable_drop_invalid_rows = true;

  bool operator==(const CreateAbMediaMembers&) const = default;
};

template <std::size_t Version>
struct CreateAbMediaOf : CreateAbMediaMembers {
  static_assert(Version >= kFirstCreateVersion && Version - kFirstCreateVersion < kCreateRecordNames.size());
  static constexpr std::size_t version = Version;
  bool operator==(const CreateAbMediaOf&) const = default;
};

template <std::size_t V>
constexpr auto json_schema(json::Tag<CreateAbMediaOf<V>>) {
  // An array that ends here reads this member as true and "modelEvaluation"
  // as absent; its length error then names the member after them.
  constexpr auto drop_invalid_rows = std::tuple{
      json::defaulted_member("enableDropInvalidRows", &CreateAbMediaMembers::enable_drop_invalid_rows, true)};
  return std::apply(
      [](auto... members) { return json::record(kCreateRecordNames[V - kFirstCreateVersion], members...); },
      std::tuple_cat(v0::create_members_before_model_evaluation(), drop_invalid_rows,
                     v0::create_members_from_model_evaluation()));
}

using CreateAbMediaV2 = CreateAbMediaOf<2>;

// The member number (0 to 26, declaration order) of a key as the reader
// delivers it (escapes resolved), or 27 for a key that names no member.
// The same for every version of the record.
std::size_t match_json_field(std::string_view key);

// Read and written by the code compiled in create_request.cpp.
TAMRIC_JSON_COMPILED_ONCE(CreateAbMediaOf<2>);
TAMRIC_JSON_COMPILED_ONCE(CreateAbMediaOf<3>);
TAMRIC_JSON_COMPILED_ONCE(CreateAbMediaOf<4>);
TAMRIC_JSON_COMPILED_ONCE(CreateAbMediaOf<5>);
TAMRIC_JSON_COMPILED_ONCE(CreateAbMediaOf<6>);
TAMRIC_JSON_COMPILED_ONCE(CreateAbMediaOf<7>);

}  // namespace tamric::ab_media::v2

namespace tamric::ab_media::v3 {
using CreateAbMediaV3 = v2::CreateAbMediaOf<3>;
}  // namespace tamric::ab_media::v3

namespace tamric::ab_media::v4 {
using CreateAbMediaV4 = v2::CreateAbMediaOf<4>;
}  // namespace tamric::ab_media::v4

namespace tamric::ab_media::v5 {
using CreateAbMediaV5 = v2::CreateAbMediaOf<5>;
}  // namespace tamric::ab_media::v5

namespace tamric::ab_media::v6 {
using CreateAbMediaV6 = v2::CreateAbMediaOf<6>;
}  // namespace tamric::ab_media::v6

namespace tamric::ab_media::v7 {
using CreateAbMediaV7 = v2::CreateAbMediaOf<7>;
}  // namespace tamric::ab_media::v7
