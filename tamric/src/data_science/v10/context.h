// The commit compile context of version 10: the family's record over NodeV9
// and v10 commits.
#pragma once

#include "data_science/commit_compile_context.h"
#include "data_science/v4/context.h"

namespace tamric::data_science::v10 {

using CommitHistoryEntryV10 = data_science::CommitHistoryEntryV10;
using CommitCompileContextV10 = data_science::CommitCompileContextV10;

}  // namespace tamric::data_science::v10
