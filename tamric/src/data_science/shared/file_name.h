// User-chosen names that a compiler turns into a file or directory name
// inside a generated program (a node name mounted below /input, a SQLite
// table file, a script below "code/").
#pragma once

#include <string_view>

#include "error.h"

namespace tamric::data_science::shared {

// A name must be usable as one path component: not empty, not "." or "..",
// without "/" or NUL. Otherwise "Invalid name '<name>': it cannot be used as
// a file name". A name that escaped /input or named a directory would let one
// node's output overwrite or read another's.
Status check_file_name(std::string_view name);

// The same rule for a name that the compiler extends with a fixed suffix
// into one path component ("<name>_configuration"): only "/" and NUL can
// make it unusable.
Status check_file_name_prefix(std::string_view name);

}  // namespace tamric::data_science::shared
