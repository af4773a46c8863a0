// The JSON documents of format version 8 as the v8 compilers name them.
#pragma once

#include "data_science/documents.h"
#include "data_science/v8/configuration.h"

namespace tamric::data_science::v8 {

using data_science::DataScienceCommitV8;
using data_science::DataScienceDataRoomConfigurationV8;
using data_science::DataScienceDataRoomV8;
using data_science::InteractiveDataScienceDataRoomV8;

}  // namespace tamric::data_science::v8
