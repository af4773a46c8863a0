/*
 * Fetches the archive by name; the returned view doesn't own its bytes.
 */
#include "ab_media/v7/media_package.h"

#include "support/archive.h"

namespace tamric::ab_media::v7 {

std::string_view media_package_archive() { return support::archive("data_lab_v11"); }

}  // namespace tamric::ab_media::v7
