// The JSON documents of format version 10 as the v10 code names them.
#pragma once

#include "data_science/documents.h"
#include "data_science/v10/configuration.h"

namespace tamric::data_science::v10 {

using data_science::DataScienceCommitV10;
using data_science::DataScienceDataRoomConfigurationV10;
using data_science::DataScienceDataRoomV10;
using data_science::InteractiveDataScienceDataRoomV10;

}  // namespace tamric::data_science::v10
