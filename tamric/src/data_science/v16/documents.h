// The JSON documents of format version 16 as the v16 code names them.
#pragma once

#include "data_science/documents.h"
#include "data_science/v16/configuration.h"

namespace tamric::data_science::v16 {

using data_science::DataScienceCommitV16;
using data_science::DataScienceDataRoomConfigurationV16;
using data_science::DataScienceDataRoomV16;
using data_science::InteractiveDataScienceDataRoomV16;

}  // namespace tamric::data_science::v16
