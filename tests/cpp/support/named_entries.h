// A program that holds several entries and runs the one it is started as:
// the fuzz targets form one program, the test tools another, each linking
// the library once; build/*/<folder>/<name> are links to the program.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tamric::named_entries {

inline std::string_view base_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The entries of one program by name; messages name the program and call
// an entry `what` ("fuzz target", "tool").
template <typename Entry>
class Registry {
 public:
  Registry(const char* program, const char* what) : program_(program), what_(what) {}

  [[noreturn]] void fail(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", program_, message.c_str());
    std::exit(2);
  }

  // Adds `entry` under `name`, which must be the stem of `file` (the source
  // that defines it) or the name of its folder, so that a link named after
  // the file or folder finds it.
  bool add(const char* name, const char* file, Entry entry) {
    std::string_view path = file;
    std::string_view stem = base_name(path);
    if (stem.ends_with(".cpp")) stem.remove_suffix(4);
    std::string_view folder = path.substr(0, path.size() - base_name(path).size());
    if (folder.ends_with('/')) folder.remove_suffix(1);
    if (stem != name && base_name(folder) != name) {
      fail(std::string(what_) + " " + name + " is defined in " + file + ", not in " + name + ".cpp or " + name +
           "/");
    }
    if (!entries_.emplace(name, entry).second) fail(std::string(what_) + " " + name + " is defined twice");
    return true;
  }

  // The entry named `name`; otherwise fails with `how_to_choose` and the
  // names there are.
  Entry find(std::string_view name, std::string_view how_to_choose) const {
    auto found = entries_.find(name);
    if (found != entries_.end()) return found->second;
    std::string known;
    for (const auto& entry : entries_) known += "\n  " + entry.first;
    fail("no " + std::string(what_) + " named '" + std::string(name) + "'; " + std::string(how_to_choose) + known);
  }

 private:
  const char* program_;
  const char* what_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace tamric::named_entries
