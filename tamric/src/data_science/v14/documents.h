// The JSON documents of format version 14 as the v14 code names them.
#pragma once

#include "data_science/documents.h"
#include "data_science/v14/configuration.h"

namespace tamric::data_science::v14 {

using data_science::DataScienceCommitV14;
using data_science::DataScienceDataRoomConfigurationV14;
using data_science::DataScienceDataRoomV14;
using data_science::InteractiveDataScienceDataRoomV14;

}  // namespace tamric::data_science::v14
