/*
 * Compiles the JSON code of request versions 2 to 7 once and looks keys up in version 2's member
 * table, whose names all versions share.
 */
#include "ab_media/v2/create_request.h"

namespace tamric::ab_media::v2 {

TAMRIC_JSON_COMPILE(CreateAbMediaOf<2>);
TAMRIC_JSON_COMPILE(CreateAbMediaOf<3>);
TAMRIC_JSON_COMPILE(CreateAbMediaOf<4>);
TAMRIC_JSON_COMPILE(CreateAbMediaOf<5>);
TAMRIC_JSON_COMPILE(CreateAbMediaOf<6>);
TAMRIC_JSON_COMPILE(CreateAbMediaOf<7>);

std::size_t match_json_field(std::string_view key) {
  constexpr const auto& schema = json::schema<CreateAbMediaV2>;
  return schema.lookup.find(schema.names, key);
}

}  // namespace tamric::ab_media::v2
