/*
 * Builds the users and embeddings layouts of a data lab and bounds the embeddings count; the count
 * must pass check_num_embeddings before embeddings_validation_config is called, which allocates
 * one column per embedding without checking again.
 */
#include "data_lab/v0/layouts.h"

#include <string>
#include <utility>

#include "media_common/layouts.h"

namespace tamric::data_lab::v0 {

using validation_config::ColumnTuple;
using validation_config::ColumnValidationV0;
using validation_config::UniquenessValidationRule;

ValidationConfigV0 users_validation_config(FormatType matching_id_format,
                                           const std::optional<HashingAlgorithm>& hashing) {
  // The media families' users layout, with each column a key of its own.
  ValidationConfigV0 config = media_common::users_validation_config(matching_id_format, hashing);
  // Two tuples of one column are two separate keys: rows (u1, m1) and (u1, m2) clash on column 0.
  // The media layout must already have its table part set, since it is only changed here.
  config.table->uniqueness = UniquenessValidationRule{{ColumnTuple{{0}}, ColumnTuple{{1}}}};
  return config;
}

ValidationConfigV0 embeddings_validation_config(std::uint64_t num_embeddings) {
  ValidationConfigV0 config;
  config.columns.reserve(2 + num_embeddings);
  const auto append = [&config](std::string name, FormatType format, bool allow_null) {
    ColumnValidationV0& c = config.columns.emplace_back();
    c.name = std::move(name);
    c.format_type = format;
    c.allow_null = allow_null;
  };
  append("user_id", FormatType::String, false);
  append("scope", FormatType::String, true);
  for (std::uint64_t i = 0; i < num_embeddings; ++i) append("e" + std::to_string(i), FormatType::Float, true);
  // One tuple of two columns is a joint key: (u1, a) and (u1, b) may both stand, a second (u1, a)
  // may not.
  config.table.emplace().uniqueness = UniquenessValidationRule{{ColumnTuple{{0, 1}}}};
  return config;
}

Status check_num_embeddings(std::uint64_t num_embeddings) {
  // The bound is inclusive: 65536 passes, 65537 fails.
  if (num_embeddings <= kMaxNumEmbeddings) return ok();
  return fail("Invalid numEmbeddings '" + std::to_string(num_embeddings) + "': a data lab supports at most " +
              std::to_string(kMaxNumEmbeddings) + " embedding columns");
}

}  // namespace tamric::data_lab::v0
