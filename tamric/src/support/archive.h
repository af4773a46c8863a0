// The Python support package archives, packed at build time from the
// manifests tamric/support/archives/<name>.manifest and embedded whole.
#pragma once

#include <cstddef>
#include <string_view>

#include "templates/embedded.h"

namespace tamric::support {

namespace detail {
extern const std::size_t kEmbeddedCount;
extern const templates::EmbeddedFile kEmbeddedFiles[];  // keyed by archive name
}  // namespace detail

// The gzip-compressed tar bytes of the archive packed from
// tamric/support/archives/<name>.manifest. They are the same on every build,
// and rooms carry them byte for byte. Panics when no manifest has that name
// (a build fault, never an input fault).
std::string_view archive(std::string_view name);

// True when an archive of that name is embedded.
bool has_archive(std::string_view name);

}  // namespace tamric::support
