// The commit compile context of version 9: the family's record over NodeV9
// and v9 commits.
#pragma once

#include "data_science/commit_compile_context.h"
#include "data_science/v4/context.h"

namespace tamric::data_science::v9 {

using CommitHistoryEntryV9 = data_science::CommitHistoryEntryV9;
using CommitCompileContextV9 = data_science::CommitCompileContextV9;

}  // namespace tamric::data_science::v9
