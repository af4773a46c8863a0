/*
 * Gets the media package's bytes from the support archives by key.
 */
#include "ab_media/v2/media_package.h"

#include "support/archive.h"

namespace tamric::ab_media::v2 {

// The key differs from the archive's top directory, "pv_media_dcr".
std::string_view media_package_archive() { return support::archive("ab_media_v2"); }

}  // namespace tamric::ab_media::v2
