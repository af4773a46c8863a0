// The commit compile context of version 7: the family's record over NodeV6
// and v7 commits.
#pragma once

#include "data_science/commit_compile_context.h"
#include "data_science/v4/context.h"

namespace tamric::data_science::v7 {

using CommitHistoryEntryV7 = data_science::CommitHistoryEntryV7;
using CommitCompileContextV7 = data_science::CommitCompileContextV7;

}  // namespace tamric::data_science::v7
