// The JSON documents of format version 13 as the v13 code names them.
#pragma once

#include "data_science/documents.h"
#include "data_science/v13/configuration.h"

namespace tamric::data_science::v13 {

using data_science::DataScienceCommitV13;
using data_science::DataScienceDataRoomConfigurationV13;
using data_science::DataScienceDataRoomV13;
using data_science::InteractiveDataScienceDataRoomV13;

}  // namespace tamric::data_science::v13
