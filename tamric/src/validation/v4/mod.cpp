/*
 * Builds the sub-graph shared by versions 4 to 7. The command starts from version 2's words and is
 * adjusted at run time to the output format and the Spark option; the traits carry the shared
 * script and the name of the version that asked for it. Both then go to the shared builder.
 */
#include "validation/v4/mod.h"

#include <algorithm>

#include "validation/v2/mod.h"

namespace tamric::validation::v4 {

std::vector<std::string_view> validation_command(bool should_write_parquet,
                                                 std::optional<bool> force_spark_validation) {
  // Version 2's command, with the data set's path chosen by the caller.
  const std::span<const std::string_view> base = v2::validation_command();
  std::vector<std::string_view> command;
  // One extra place for "--force-spark": 14 words from version 2 plus one make 15, so appending
  // the flag does not reallocate.
  command.reserve(base.size() + 1);
  command.assign(base.begin(), base.end());
  // Replaces only the word after "--output"; the report and types paths stay the same for both
  // formats.
  if (should_write_parquet) {
    *std::find(command.begin(), command.end(), "/output/dataset.csv") = "/output/dataset.parquet";
  }
  // An absent option and false give the same command.
  if (force_spark_validation.value_or(false)) command.emplace_back("--force-spark");
  return command;
}

Status build_subprocess_sub_graph(std::string_view script_version, shared::ElementList elements,
                                  std::string_view table_id, std::string_view input_node_id,
                                  shared::ValidationConfigArg validation_config,
                                  std::string_view static_content_specification_id,
                                  std::uint32_t static_content_worker_protocol,
                                  std::string_view python_specification_id, std::uint32_t python_worker_protocol,
                                  bool should_write_parquet, std::optional<bool> force_spark_validation) {
  // Built per call, unlike version 2's constant traits, because script_version comes from the
  // caller.
  const shared::VersionTraits traits{
      .script = kScript,
      .log_node = true,
      .environment = shared::Environment::kNone,
      .requirements = {},
      .script_version = script_version,
  };
  // Kept in a named local because Command holds only a span of the words; the vector has to live
  // until build_sub_graph returns. The words depend on the arguments, so the compile-time encoding
  // cannot be used and the encoded part stays empty.
  const std::vector<std::string_view> command = validation_command(should_write_parquet, force_spark_validation);
  return shared::build_sub_graph(
      elements, traits,
      {.table_id = table_id,
       .input_node_id = input_node_id,
       .validation_config = validation_config,
       .enclaves = {static_content_specification_id, static_content_worker_protocol, python_specification_id,
                    python_worker_protocol},
       .validation_command = {command, {}},
       .arguments = {}});
}

Status build_validation_node(shared::ElementList elements, std::string_view table_id,
                             std::string_view input_node_id, shared::ValidationConfigArg validation_config,
                             std::string_view static_content_specification_id,
                             std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                             std::uint32_t python_worker_protocol, bool should_write_parquet) {
  // Version 4 has no Spark option, so it passes nullopt and the command keeps its 14 words.
  return build_subprocess_sub_graph("v4", elements, table_id, input_node_id, validation_config,
                                    static_content_specification_id, static_content_worker_protocol,
                                    python_specification_id, python_worker_protocol, should_write_parquet,
                                    std::nullopt);
}

}  // namespace tamric::validation::v4
