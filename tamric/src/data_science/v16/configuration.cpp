// The JSON readers and writer of the version 16 room configuration, compiled
// here once for all the units that read or write it.
#include "data_science/v16/configuration.h"

#include "json/json.h"

namespace tamric::data_science {

TAMRIC_JSON_COMPILE(DataScienceDataRoomConfigurationV16);

}  // namespace tamric::data_science
