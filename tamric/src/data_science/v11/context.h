// The commit compile context of version 11: the family's record over NodeV9
// and v11 commits.
#pragma once

#include "data_science/commit_compile_context.h"
#include "data_science/v4/context.h"

namespace tamric::data_science::v11 {

using CommitHistoryEntryV11 = data_science::CommitHistoryEntryV11;
using CommitCompileContextV11 = data_science::CommitCompileContextV11;

}  // namespace tamric::data_science::v11
