// The table layouts that data labs build for themselves: the users table in
// which each user and each matching id stands once, and the embeddings
// table. The pair-form users, segments and demographics layouts are the
// media families' (media_common/layouts.h).
#pragma once

#include <cstdint>
#include <optional>

#include "error.h"
#include "validation_config/format_type.h"
#include "validation_config/validation_config.h"

namespace tamric::data_lab::v0 {

using validation_config::FormatType;
using validation_config::HashingAlgorithm;
using validation_config::ValidationConfigV0;

// user_id, matching_id; each column unique by itself.
ValidationConfigV0 users_validation_config(FormatType matching_id_format,
                                           const std::optional<HashingAlgorithm>& hashing);

// user_id, scope, then "e0" to "e<n-1>" (FLOAT); nulls allowed in every
// column but user_id; unique per (user_id, scope).
ValidationConfigV0 embeddings_validation_config(std::uint64_t num_embeddings);

// The layout holds one column per embedding, so an unbounded count would let
// a document make the compiler allocate without end. The bound lies far
// above the embedding widths in use (the statistics accept at most 200) and
// keeps the validation configuration of a data lab under 4 MB.
inline constexpr std::uint64_t kMaxNumEmbeddings = 65536;

// "Invalid numEmbeddings '<n>': ..." above the bound. Every data lab version
// checks the count this way before it builds the embeddings layout, and only
// when the embeddings data set is present (otherwise the count is unused).
Status check_num_embeddings(std::uint64_t num_embeddings);

}  // namespace tamric::data_lab::v0
