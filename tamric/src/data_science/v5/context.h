// The commit compile context of version 5: version 4's, holding v5 commits.
#pragma once

#include "data_science/v4/context.h"
#include "data_science/v5/documents.h"

namespace tamric::data_science::v5 {

using CommitHistoryEntryV5 = v4::CommitHistoryEntryOf<DataScienceCommitV5>;
using CommitCompileContextV5 = v4::CommitCompileContextOf<DataScienceCommitV5>;

}  // namespace tamric::data_science::v5
