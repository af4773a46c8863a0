// The minimum row count of an SQL privacy filter as the SQL worker takes it.
#pragma once

#include <cstdint>

#include "data_science/sql.h"
#include "error.h"

namespace tamric::data_science::shared {

// The document holds a signed count but the worker's field is unsigned: a
// negative count would become a huge one there and suppress every row, so
// a compiler refuses it with "Invalid minimumRowsCount '<n>': it cannot be
// negative".
Result<std::uint64_t> minimum_rows_count(const SqlNodePrivacyFilter& filter);

}  // namespace tamric::data_science::shared
