// The JSON documents of format version 4 as the v4 compilers name them: the
// family's versioned documents with the v4 configuration.
#pragma once

#include "data_science/documents.h"
#include "data_science/v4/configuration.h"

namespace tamric::data_science::v4 {

using data_science::DataScienceCommitV4;
using data_science::DataScienceDataRoomConfigurationV4;
using data_science::DataScienceDataRoomV4;
using data_science::InteractiveDataScienceDataRoomV4;

}  // namespace tamric::data_science::v4
