// Arbitrary bytes through the cores of the five data science operations: the
// versioned room and commit readers, and the two verify operations' own
// decoding (protobuf, JSON, version checks). Every input gives a result or an
// error; whatever is read writes back as JSON that reads to an equal
// document, and the operations on it fail only with their defined errors.
//
// The first byte picks the entry point; for the verify operations the rest is
// split at "|||" into the low-level part(s) and the JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data_science/dispatch.h"
#include "driver/target.h"
#include "error.h"

namespace data_science_documents_fuzz {

namespace {

using namespace tamric;
using namespace tamric::data_science;

// What a document writes reads back, and settles after that one round: an
// infinite optional ratio (a number beyond f32) is written as null, which
// reads back as "not set" (and is then left out), so neither the first
// reading nor its text need equal the document's.
template <typename Document>
void round_trip(const Document& document) {
  const std::string written = document.to_json();
  auto again = Document::from_json(written);
  if (!again.has_value()) panic("written document does not read back: " + again.error().display());
  const std::string rewritten = again->to_json();
  auto third = Document::from_json(rewritten);
  if (!third.has_value() || !(*third == *again) || third->to_json() != rewritten) {
    panic("document round trip does not settle");
  }
}

std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    auto at = text.find("|||");
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 3);
  }
}

CommitCompileContext context_for(std::size_t index) {
  CommitCompileContext context;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((index == I ? (void)context.value.emplace<I>() : void()), ...);
  }(std::make_index_sequence<kVersionCount>());
  return context;
}

void rooms(std::string_view text) {
  auto room = DataScienceDataRoom::from_json(text);
  if (!room.has_value()) {
    if (!room.error().has_position) panic("reader error without a position");
    return;
  }
  round_trip(*room);
  auto compiled = compile_data_science_data_room(*room);
  auto upgraded = upgrade_data_science_data_room_to_latest(*room);
  if (compiled.has_value() && compiled->commit_context.version_index() != room->version_index()) {
    panic("context of another version");
  }
  if (upgraded.has_value() && upgraded->version_index() != kLatestVersionIndex) panic("upgrade stopped early");
}

void commits(std::string_view text, std::size_t context_index) {
  auto commit = DataScienceCommit::from_json(text);
  if (!commit.has_value()) return;
  round_trip(*commit);
  auto compiled = compile_data_science_commit(*commit, context_for(context_index));
  if (compiled.has_value() && context_index != commit->version_index()) panic("compiled across versions");
}

}  // namespace

TAMRIC_FUZZ_TARGET(data_science_documents_fuzz) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (mode % 4) {
    case 0:
      rooms(text);
      break;
    case 1:
      commits(text, (mode / 4) % kVersionCount);
      break;
    case 2: {
      auto parts = split(text);
      std::string_view json = parts.back();
      std::vector<std::string> low_level_commits;
      for (std::size_t i = 1; i + 1 < parts.size(); ++i) low_level_commits.emplace_back(parts[i]);
      auto verified = verify_data_room(parts.front(), std::move(low_level_commits), json);
      if (verified.has_value()) round_trip(*verified);
      else (void)verified.error().text();
      break;
    }
    default: {
      auto parts = split(text);
      auto verified = verify_configuration_commit(parts.front(), parts.back(), context_for((mode / 4) % kVersionCount));
      if (verified.has_value()) round_trip(*verified);
      else (void)verified.error().text();
      break;
    }
  }
  return 0;
}

}  // namespace data_science_documents_fuzz
