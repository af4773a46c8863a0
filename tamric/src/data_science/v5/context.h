// The commit compile context of version 5: the family's record over NodeV2
// and v5 commits.
#pragma once

#include "data_science/commit_compile_context.h"
#include "data_science/v4/context.h"

namespace tamric::data_science::v5 {

using CommitHistoryEntryV5 = data_science::CommitHistoryEntryV5;
using CommitCompileContextV5 = data_science::CommitCompileContextV5;

}  // namespace tamric::data_science::v5
