/*
 * Assembles a Python script from embedded templates: the import header and the error wrapper's
 * import are rendered into the prologue, and the node's body is appended unchanged.
 */
#include "ab_media/v0/package_script.h"

#include "templates/embedded.h"

namespace tamric::ab_media::v0 {

std::string package_prologue(ImportHeader header) {
  // The enum value is part of the template path, so V3 reads "ab_media/v0/imports_3.py";
  // renumbering the enum selects other files.
  const int variant = static_cast<int>(header);
  const std::string imports = "ab_media/v0/imports_" + std::to_string(variant) + ".py";
  const std::string_view safe_error_import =
      header == ImportHeader::V6 ? std::string_view() : templates::get("ab_media/v0/safe_error_import.py");
  return templates::render(templates::get("ab_media/v0/prologue.py.in"),
                           {{"imports", templates::get(imports)}, {"safe_error_import", safe_error_import}});
}

std::string package_script(ImportHeader header, std::string_view body_template) {
  return package_prologue(header) + std::string(templates::get(body_template));
}

}  // namespace tamric::ab_media::v0
