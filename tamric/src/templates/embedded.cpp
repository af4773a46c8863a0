/*
 * Looks up embedded files by exact path and fills placeholders in template texts. Lookups hand out
 * views into the table without copying, while render builds a new string in one pass from left to
 * right.
 */
#include "templates/embedded.h"

#include <algorithm>
#include <vector>

#include "error.h"

namespace tamric::templates {

namespace {
constexpr std::string_view kOpen = "\xE2\x9F\xA6";   // ⟦
constexpr std::string_view kClose = "\xE2\x9F\xA7";  // ⟧

const EmbeddedFile* find(std::string_view path) {
  return find_embedded({detail::kEmbeddedFiles, detail::kEmbeddedCount}, path);
}
}  // namespace

const EmbeddedFile* find_embedded(std::span<const EmbeddedFile> files, std::string_view path) {
  for (const EmbeddedFile& file : files) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

std::string_view get(std::string_view path) {
  const EmbeddedFile* file = find(path);
  if (file == nullptr) panic("template not embedded: " + std::string(path));
  return file->bytes;
}

bool contains(std::string_view path) { return find(path) != nullptr; }

std::string render(std::string_view text,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  out.reserve(text.size());
  // One flag per value, in the order given, so that leftovers can be found at the end.
  std::vector<bool> used(values.size(), false);
  std::size_t pos = 0;
  while (true) {
    std::size_t open = text.find(kOpen, pos);
    if (open == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    std::size_t close = text.find(kClose, open + kOpen.size());
    if (close == std::string_view::npos) panic("unterminated template placeholder");
    std::string_view name = text.substr(open + kOpen.size(), close - open - kOpen.size());
    out.append(text.substr(pos, open - pos));
    std::size_t index = 0;
    bool found = false;
    for (const auto& [key, value] : values) {
      if (key == name) {
        // Values are copied as they are and not searched again, so brackets inside a value stay
        // literal. With x = 1, "a⟦x⟧b⟦x⟧" becomes "a1b1".
        out.append(value);
        used[index] = true;
        found = true;
        // The first match wins, so a key given twice leaves its second flag unset and ends in the
        // panic below.
        break;
      }
      ++index;
    }
    if (!found) panic("template placeholder without a value: " + std::string(name));
    pos = close + kClose.size();
  }
  if (std::find(used.begin(), used.end(), false) != used.end()) {
    panic("template value without a placeholder");
  }
  return out;
}

}  // namespace tamric::templates
