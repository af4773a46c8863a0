// The JSON documents of format version 15 as the v15 code names them.
#pragma once

#include "data_science/documents.h"
#include "data_science/v15/configuration.h"

namespace tamric::data_science::v15 {

using data_science::DataScienceCommitV15;
using data_science::DataScienceDataRoomConfigurationV15;
using data_science::DataScienceDataRoomV15;
using data_science::InteractiveDataScienceDataRoomV15;

}  // namespace tamric::data_science::v15
