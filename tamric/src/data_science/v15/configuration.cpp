// The JSON readers and writer of the version 15 room configuration, compiled
// here once for all the units that read or write it.
#include "data_science/v15/configuration.h"

#include "json/json.h"

namespace tamric::data_science {

TAMRIC_JSON_COMPILE(DataScienceDataRoomConfigurationV15);

}  // namespace tamric::data_science
