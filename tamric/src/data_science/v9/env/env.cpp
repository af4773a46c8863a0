/*
 * Derives the ids of a custom environment's nodes by appending fixed suffixes, so equal inputs
 * give equal ids without any lookup.
 */
#include "data_science/v9/env/env.h"

namespace tamric::data_science::v9::env {

namespace {

std::string with_suffix(std::string_view id, std::string_view suffix) {
  std::string out(id);
  out += suffix;
  return out;
}

}  // namespace

// Four ids come from the environment and the last from the activation: "e" and "a" give
// "e_env_create" and "a_env_activation_script".
CustomEnvironmentNodes CustomEnvironmentNodes::of(std::string_view environment_id, std::string_view activation_id) {
  return CustomEnvironmentNodes{
      with_suffix(environment_id, "_env_creation_script"),
      with_suffix(environment_id, "_env_requirements"),
      with_suffix(environment_id, "_env_create"),
      with_suffix(environment_id, "_env_report"),
      with_suffix(activation_id, "_env_activation_script"),
  };
}

// The suffix must stay equal to the report suffix in CustomEnvironmentNodes::of.
std::string env_report_node_id(std::string_view environment_id) {
  return with_suffix(environment_id, "_env_report");
}

}  // namespace tamric::data_science::v9::env
