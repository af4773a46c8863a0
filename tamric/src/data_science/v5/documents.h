// The JSON documents of format version 5 as the v5 compilers name them.
#pragma once

#include "data_science/documents.h"
#include "data_science/v5/configuration.h"

namespace tamric::data_science::v5 {

using data_science::DataScienceCommitV5;
using data_science::DataScienceDataRoomConfigurationV5;
using data_science::DataScienceDataRoomV5;
using data_science::InteractiveDataScienceDataRoomV5;

}  // namespace tamric::data_science::v5
