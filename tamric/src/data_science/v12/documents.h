// The JSON documents of format version 12 as the v12 code names them.
#pragma once

#include "data_science/documents.h"
#include "data_science/v12/configuration.h"

namespace tamric::data_science::v12 {

using data_science::DataScienceCommitV12;
using data_science::DataScienceDataRoomConfigurationV12;
using data_science::DataScienceDataRoomV12;
using data_science::InteractiveDataScienceDataRoomV12;

}  // namespace tamric::data_science::v12
