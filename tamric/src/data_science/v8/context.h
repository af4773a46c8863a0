// The commit compile context of version 8: the family's record over NodeV6
// and v8 commits.
#pragma once

#include "data_science/commit_compile_context.h"
#include "data_science/v4/context.h"

namespace tamric::data_science::v8 {

using CommitHistoryEntryV8 = data_science::CommitHistoryEntryV8;
using CommitCompileContextV8 = data_science::CommitCompileContextV8;

}  // namespace tamric::data_science::v8
