/*
 * Supplies the fixed command of the validation container and passes it, with this version's traits
 * and the caller's ids and enclaves, to the shared sub-graph builder. The command is used in two
 * forms: encoded at compile time for this version's own node, and as plain words for version 4 to
 * adapt.
 */
#include "validation/v2/mod.h"

namespace tamric::validation::v2 {

namespace {

// Needs static storage, since encoded_command takes the array by reference as a template argument.
// Version 4 looks up "/output/dataset.csv" by its exact text to replace it, so that word has to
// stay in the list as spelled.
constexpr std::string_view kCommand[] = {"python",   "/input/run_validation.py",
                                         "--input",  "/input/input_data",
                                         "--config", "/input/validation_config",
                                         "--bin",    "/bin/validate",
                                         "--output", "/output/dataset.csv",
                                         "--report", "/output/validation-report.json",
                                         "--types",  "/output/types"};

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const std::string_view> validation_command() { return kCommand; }

Status build_validation_node(shared::ElementList elements, std::string_view table_id,
                             std::string_view input_node_id, shared::ValidationConfigArg validation_config,
                             std::string_view static_content_specification_id,
                             std::uint32_t static_content_worker_protocol, std::string_view python_specification_id,
                             std::uint32_t python_worker_protocol) {
  return shared::build_sub_graph(elements, kTraits,
                                 {.table_id = table_id,
                                  .input_node_id = input_node_id,
                                  .validation_config = validation_config,
                                  .enclaves = {static_content_specification_id, static_content_worker_protocol,
                                               python_specification_id, python_worker_protocol},
                                  .validation_command = shared::encoded_command<kCommand>(),
                                  .arguments = {}});
}

}  // namespace tamric::validation::v2
