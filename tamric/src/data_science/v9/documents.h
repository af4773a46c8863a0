// The JSON documents of format version 9 as the v9 code names them.
#pragma once

#include "data_science/documents.h"
#include "data_science/v9/configuration.h"

namespace tamric::data_science::v9 {

using data_science::DataScienceCommitV9;
using data_science::DataScienceDataRoomConfigurationV9;
using data_science::DataScienceDataRoomV9;
using data_science::InteractiveDataScienceDataRoomV9;

}  // namespace tamric::data_science::v9
