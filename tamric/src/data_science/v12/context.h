// The commit compile context of version 12: the family's record over NodeV9
// and v12 commits.
#pragma once

#include "data_science/commit_compile_context.h"
#include "data_science/v4/context.h"

namespace tamric::data_science::v12 {

using CommitHistoryEntryV12 = data_science::CommitHistoryEntryV12;
using CommitCompileContextV12 = data_science::CommitCompileContextV12;

}  // namespace tamric::data_science::v12
