// The data science format versions v4 to v16 and their index (the version
// number minus 4), which every versioned document, context and dispatcher of
// the family uses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamric::data_science {

inline constexpr std::size_t kVersionCount = 13;
inline constexpr std::size_t kLatestVersionIndex = kVersionCount - 1;

// "v4" ... "v16", by index; the JSON keys of the versioned documents.
inline constexpr std::string_view kVersionTags[kVersionCount] = {
    "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11", "v12", "v13", "v14", "v15", "v16"};

// The failure of every operation on a version whose compiler is not part of
// this build: "Data science data rooms of format version 'v9' are not
// supported by this build".
std::string unsupported_version_message(std::size_t index);

}  // namespace tamric::data_science
