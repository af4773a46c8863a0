// The commit compile context of version 15: the family's record over NodeV9
// and v15 commits.
#pragma once

#include "data_science/commit_compile_context.h"
#include "data_science/v4/context.h"

namespace tamric::data_science::v15 {

using CommitHistoryEntryV15 = data_science::CommitHistoryEntryV15;
using CommitCompileContextV15 = data_science::CommitCompileContextV15;

}  // namespace tamric::data_science::v15
