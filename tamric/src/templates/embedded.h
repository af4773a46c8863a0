// Program texts embedded at build time from tamric/templates/, and the small
// substitution that puts values into them.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tamric::templates {

struct EmbeddedFile {
  std::string_view path;  // relative to tamric/templates, e.g. "env/env_creation.py"
  std::string_view bytes;
};

namespace detail {
extern const std::size_t kEmbeddedCount;
extern const EmbeddedFile kEmbeddedFiles[];
}  // namespace detail

// The entry of `files` with that path, or null. Embedded tables are small, so
// a linear search serves.
const EmbeddedFile* find_embedded(std::span<const EmbeddedFile> files, std::string_view path);

// The bytes of one template file; panics when the path is not embedded
// (a build fault, never an input fault).
std::string_view get(std::string_view path);

// True when the path names an embedded template.
bool contains(std::string_view path);

// Replaces every placeholder ⟦name⟧ by its value. The bracket pair never
// occurs in Python, shell, SQL or JSON texts we emit. A placeholder without a
// value, or a value without a placeholder, is a build fault and panics.
std::string render(std::string_view text,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace tamric::templates
