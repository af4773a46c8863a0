// The JSON documents of format version 11 as the v11 code names them.
#pragma once

#include "data_science/documents.h"
#include "data_science/v11/configuration.h"

namespace tamric::data_science::v11 {

using data_science::DataScienceCommitV11;
using data_science::DataScienceDataRoomConfigurationV11;
using data_science::DataScienceDataRoomV11;
using data_science::InteractiveDataScienceDataRoomV11;

}  // namespace tamric::data_science::v11
