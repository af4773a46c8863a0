/*
 * Turns a filter's signed row count into an unsigned one, or fails with a message that quotes the
 * negative value.
 */
#include "data_science/shared/privacy_filter.h"

#include <string>

namespace tamric::data_science::shared {

Result<std::uint64_t> minimum_rows_count(const SqlNodePrivacyFilter& filter) {
  if (filter.minimum_rows_count < 0) {
    return fail("Invalid minimumRowsCount '" + std::to_string(filter.minimum_rows_count) +
                "': it cannot be negative");
  }
  // The value is at least 0 here, so the cast keeps it.
  return static_cast<std::uint64_t>(filter.minimum_rows_count);
}

}  // namespace tamric::data_science::shared
