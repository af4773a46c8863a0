// The commit compile context of version 14: the family's record over NodeV9
// and v14 commits.
#pragma once

#include "data_science/commit_compile_context.h"
#include "data_science/v4/context.h"

namespace tamric::data_science::v14 {

using CommitHistoryEntryV14 = data_science::CommitHistoryEntryV14;
using CommitCompileContextV14 = data_science::CommitCompileContextV14;

}  // namespace tamric::data_science::v14
