// The JSON documents of format version 7 as the v7 compilers name them.
#pragma once

#include "data_science/documents.h"
#include "data_science/v7/configuration.h"

namespace tamric::data_science::v7 {

using data_science::DataScienceCommitV7;
using data_science::DataScienceDataRoomConfigurationV7;
using data_science::DataScienceDataRoomV7;
using data_science::InteractiveDataScienceDataRoomV7;

}  // namespace tamric::data_science::v7
