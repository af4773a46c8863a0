// The JSON documents of format version 6 as the v6 compilers name them.
#pragma once

#include "data_science/documents.h"
#include "data_science/v6/configuration.h"

namespace tamric::data_science::v6 {

using data_science::DataScienceCommitV6;
using data_science::DataScienceDataRoomConfigurationV6;
using data_science::DataScienceDataRoomV6;
using data_science::InteractiveDataScienceDataRoomV6;

}  // namespace tamric::data_science::v6
