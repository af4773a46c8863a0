// Creating a data lab document from a creation request of any version: the
// compute payload of the same version, the feature list and the provided
// requirements, both decided by tables over the request's switches.
#pragma once

#include <string>
#include <string_view>

#include "data_lab/create_request.h"
#include "data_lab/document.h"
#include "error.h"

namespace tamric::data_lab::compiler {

// Checks nothing beyond what reading checked; the texts and specifications
// move into the payload as they are.
Result<DataLab> create_data_lab(CreateDataLabCompute request);

// Reads the request (the reader's message on failure), creates the data lab
// and writes its document.
Result<std::string> create_data_lab_serialized(std::string_view input);

}  // namespace tamric::data_lab::compiler
