// The commit compile context of version 16: the family's record over NodeV9
// and v16 commits.
#pragma once

#include "data_science/commit_compile_context.h"
#include "data_science/v4/context.h"

namespace tamric::data_science::v16 {

using CommitHistoryEntryV16 = data_science::CommitHistoryEntryV16;
using CommitCompileContextV16 = data_science::CommitCompileContextV16;

}  // namespace tamric::data_science::v16
