// Interim: the file "validation_config" of a table leaf, written here until
// the shared validation configuration's own writer lands; then the table
// leaf compiler calls that and this file goes.
#pragma once

#include <string>
#include <vector>

#include "validation_config/validation_config.h"

namespace tamric::data_science::v4::interim {

// {"version":"v0","config":{"columns":[...],"table":{...}}}
std::string validation_config_file(const std::vector<validation_config::ColumnValidationV0>& columns,
                                   const validation_config::TableValidationV0& table);

}  // namespace tamric::data_science::v4::interim
