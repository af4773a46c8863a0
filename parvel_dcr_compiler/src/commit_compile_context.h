// The data science context that Python carries from one compilation to the
// next. The module only holds, copies (copy()) and passes it whole; the core
// defines it.
#pragma once

#include "data_science/commit_compile_context.h"
