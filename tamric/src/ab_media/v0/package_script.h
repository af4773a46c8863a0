// The Python scripts of v0 and v1 rooms: the package prologue (the import
// header, unpacking "/input/pv_media_dcr.tar.gz" and importing the package,
// then the error wrapper's import), followed by the node's body.
#pragma once

#include <string>
#include <string_view>

namespace tamric::ab_media::v0 {

// The six import headers; the sixth goes with a script that runs without the
// error wrapper, so its prologue leaves that import out.
enum class ImportHeader { V1 = 1, V2, V3, V4, V5, V6 };

// The prologue with `header`; a whole script is the prologue followed by the
// body template at `body_template` (a path under tamric/templates).
std::string package_prologue(ImportHeader header);
std::string package_script(ImportHeader header, std::string_view body_template);

}  // namespace tamric::ab_media::v0
