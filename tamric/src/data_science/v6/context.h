// The commit compile context of version 6: the family's record over NodeV6
// and v6 commits.
#pragma once

#include "data_science/commit_compile_context.h"
#include "data_science/v4/context.h"

namespace tamric::data_science::v6 {

using CommitHistoryEntryV6 = data_science::CommitHistoryEntryV6;
using CommitCompileContextV6 = data_science::CommitCompileContextV6;

}  // namespace tamric::data_science::v6
