/*
 * Finds embedded support archives by name with the linear search shared with the templates; an
 * unknown name panics in one function and yields false in the other.
 */
#include "support/archive.h"

#include <span>
#include <string>

#include "error.h"

namespace tamric::support {

namespace {
std::span<const templates::EmbeddedFile> archives() {
  // Here detail is support::detail, not the table of the same name in templates.
  return {detail::kEmbeddedFiles, detail::kEmbeddedCount};
}
}  // namespace

std::string_view archive(std::string_view name) {
  const templates::EmbeddedFile* file = templates::find_embedded(archives(), name);
  if (file == nullptr) panic("support archive not embedded: " + std::string(name));
  return file->bytes;
}

bool has_archive(std::string_view name) { return templates::find_embedded(archives(), name) != nullptr; }

}  // namespace tamric::support
