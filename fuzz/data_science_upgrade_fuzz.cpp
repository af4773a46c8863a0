// Data science rooms of any version from arbitrary text, raised to the latest
// version. A value or an error, never a crash; an upgraded room is of the
// latest version, reads back from its JSON, and upgrading it again changes
// nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data_science/dispatch.h"
#include "data_science/documents.h"
#include "data_science/version.h"
#include "driver/target.h"
#include "error.h"

namespace data_science_upgrade_fuzz {

TAMRIC_FUZZ_TARGET(data_science_upgrade_fuzz) {
  namespace ds = tamric::data_science;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = ds::DataScienceDataRoom::from_json(text);
  if (!read.has_value()) return 0;
  // The claims below hold for a room that has been written once: an infinite
  // optional ratio (a number beyond f32) is written as null, which reads back
  // as "not set".
  auto room = ds::DataScienceDataRoom::from_json(read->to_json());
  if (!room.has_value()) tamric::panic("written room does not read back");
  auto upgraded = ds::upgrade_data_science_data_room_to_latest(std::move(*room));
  if (!upgraded.has_value()) return 0;
  if (upgraded->version_index() != ds::kLatestVersionIndex) tamric::panic("upgrade stopped short of the latest");
  auto reread = ds::DataScienceDataRoom::from_json(upgraded->to_json());
  if (!reread.has_value() || !(*reread == *upgraded)) tamric::panic("upgraded room does not read back");
  auto again = ds::upgrade_data_science_data_room_to_latest(std::move(*reread));
  if (!again.has_value() || !(*again == *upgraded)) tamric::panic("upgrading the latest version changed it");
  return 0;
}

}  // namespace data_science_upgrade_fuzz
