// Reads one format version's data science room or commit through the
// versioned document ({"v6": ...}), whose reader the library compiles once:
// reading it as its own type would compile that version's reader again in
// every test or tool unit that does so, for each version it covers.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "data_science/documents.h"
#include "data_science/version.h"
#include "json/json.h"

namespace tamric::data_science::testing {

template <typename T, typename Variant>
inline constexpr bool is_alternative_v = false;
template <typename T, typename... Alternatives>
inline constexpr bool is_alternative_v<T, std::variant<Alternatives...>> = (std::is_same_v<T, Alternatives> || ...);

// T is a room or a commit of one format version.
template <typename T>
inline constexpr bool is_versioned_document_v =
    is_alternative_v<T, DataScienceDataRoom::Value> || is_alternative_v<T, DataScienceCommit::Value>;

// The payload text of T's version, read as that version's room or commit.
template <typename T>
json::Result<T> read_version(std::string_view text) {
  static_assert(is_versioned_document_v<T>);
  using Versioned =
      std::conditional_t<is_alternative_v<T, DataScienceDataRoom::Value>, DataScienceDataRoom, DataScienceCommit>;
  static_assert(std::is_same_v<std::variant_alternative_t<T::version_index, typename Versioned::Value>, T>);
  std::string document = "{\"";
  document += kVersionTags[T::version_index];
  document += "\":";
  document += text;
  document += '}';
  auto read = Versioned::from_json(document);
  if (!read.has_value()) return Unexpected<json::Error>{std::move(read.error())};
  return std::get<T::version_index>(std::move(read->value));
}

}  // namespace tamric::data_science::testing
