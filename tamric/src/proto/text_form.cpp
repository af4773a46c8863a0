/*
 * Compiles the DataRoom and ConfigurationCommit text forms once and adds forms for a span of
 * commits and for a room paired with its commits. The appending overloads put a DebugWriter over
 * the caller's string and keep what it already holds; the returning ones run them on an empty
 * string.
 */
#include "proto/text_form.h"

namespace tamric::proto {

// These match the extern template declarations in the header, which stop callers from
// instantiating the forms themselves.
template void debug_text<DataRoom>(const DataRoom&, Layout, std::string&);
template void debug_text<ConfigurationCommit>(const ConfigurationCommit&, Layout, std::string&);
template std::string debug_text<DataRoom>(const DataRoom&, Layout);
template std::string debug_text<ConfigurationCommit>(const ConfigurationCommit&, Layout);

namespace {

// Shared by the list and the pair, so commits print alike in both.
void write_commits(DebugWriter& w, std::span<const ConfigurationCommit> commits) {
  w.list(commits, [&](const ConfigurationCommit& commit) { write_text_form(w, commit); });
}

}  // namespace

void debug_text(std::span<const ConfigurationCommit> commits, Layout layout, std::string& out) {
  DebugWriter w(out, layout);
  write_commits(w, commits);
}

std::string debug_text(std::span<const ConfigurationCommit> commits, Layout layout) {
  std::string out;
  debug_text(commits, layout, out);
  return out;
}

void debug_text(const DataRoom& room, std::span<const ConfigurationCommit> commits, Layout layout,
                std::string& out) {
  DebugWriter w(out, layout);
  w.pair([&] { write_text_form(w, room); }, [&] { write_commits(w, commits); });
}

std::string debug_text(const DataRoom& room, std::span<const ConfigurationCommit> commits, Layout layout) {
  std::string out;
  debug_text(room, commits, layout, out);
  return out;
}

}  // namespace tamric::proto
