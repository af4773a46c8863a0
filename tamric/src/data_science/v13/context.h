// The commit compile context of version 13: the family's record over NodeV9
// and v13 commits.
#pragma once

#include "data_science/commit_compile_context.h"
#include "data_science/v4/context.h"

namespace tamric::data_science::v13 {

using CommitHistoryEntryV13 = data_science::CommitHistoryEntryV13;
using CommitCompileContextV13 = data_science::CommitCompileContextV13;

}  // namespace tamric::data_science::v13
