// The payloads of the "scripting" computation kind: the form of the V2 and V6
// nodes, whose language is a bare choice, and the V9 form, whose Python
// choice carries its options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/schema.h"

namespace tamric::data_science {

struct Script {
  std::string name;
  std::string content;
  bool operator==(const Script&) const = default;
};

constexpr auto json_schema(json::Tag<Script>) {
  return json::record("Script", json::member("name", &Script::name), json::member("content", &Script::content));
}

// The names in the schema below pair with the enumerators by position, so both lists change
// together. Python is zero, hence the value of a value-initialised language.
enum class ScriptingLanguage { Python, R };

constexpr auto json_schema(json::Tag<ScriptingLanguage>) { return json::enumeration("python", "r"); }

struct PythonOptions {
  // No value and an empty string are different states, and compare unequal.
  std::optional<std::string> custom_virtual_environment_id;
  bool operator==(const PythonOptions&) const = default;
};

constexpr auto json_schema(json::Tag<PythonOptions>) {
  return json::record("PythonOptions",
                      json::optional_member("customVirtualEnvironmentId", &PythonOptions::custom_virtual_environment_id));
}

// Python is the first alternative, so a default-constructed value is Python without a custom
// environment, the counterpart of ScriptingLanguage{} being Python.
struct ScriptingLanguageV9 {
  // Empty, so two R values are equal whenever they are compared, and R against Python is decided
  // by which alternative is held.
  struct R {
    bool operator==(const R&) const = default;
  };
  std::variant<PythonOptions, R> value;
  bool operator==(const ScriptingLanguageV9&) const = default;
};

constexpr auto json_schema(json::Tag<ScriptingLanguageV9>) {
  // R has no content and is a unit, while Python is a payload whose options go with it.
  return json::tagged_union("ScriptingLanguageV9", &ScriptingLanguageV9::value, json::payload("python"),
                            json::unit("r"));
}

// The two payload forms differ only in the type of their language.
template <typename Language>
struct ScriptingComputationNodeOf {
  std::string static_content_specification_id;
  std::string scripting_specification_id;
  // The braces matter for the plain enum, which would otherwise start indeterminate; both forms
  // start as Python.
  Language scripting_language{};
  std::string output;
  Script main_script;
  std::vector<Script> additional_scripts;
  std::vector<std::string> dependencies;
  bool enable_logs_on_error = false;
  bool enable_logs_on_success = false;
  // Absent is distinct from zero: a stored 0 stays a value of its own.
  std::optional<std::uint64_t> minimum_container_memory_size;
  // Compared as a float by the defaulted equality, so a node whose ratio is NaN is unequal even to
  // its own copy.
  std::optional<float> extra_chunk_cache_size_to_available_memory_ratio;
  bool operator==(const ScriptingComputationNodeOf&) const = default;
};

using ScriptingComputationNode = ScriptingComputationNodeOf<ScriptingLanguage>;
using ScriptingComputationNodeV9 = ScriptingComputationNodeOf<ScriptingLanguageV9>;

// Holds the member list for both forms, so a member added or renamed here changes the V2 and V6
// documents as well as the V9 ones. The caller passes the record name because it differs between
// the two. The return type is deduced, so this has to be defined before the overloads that call
// it.
template <typename Language>
constexpr auto scripting_schema(std::string_view name) {
  using N = ScriptingComputationNodeOf<Language>;
  return json::record(name,
                      json::member("staticContentSpecificationId", &N::static_content_specification_id),
                      json::member("scriptingSpecificationId", &N::scripting_specification_id),
                      json::member("scriptingLanguage", &N::scripting_language),
                      json::member("output", &N::output),
                      json::member("mainScript", &N::main_script),
                      json::member("additionalScripts", &N::additional_scripts),
                      json::member("dependencies", &N::dependencies),
                      json::member("enableLogsOnError", &N::enable_logs_on_error),
                      json::member("enableLogsOnSuccess", &N::enable_logs_on_success),
                      json::omittable_member("minimumContainerMemorySize", &N::minimum_container_memory_size),
                      json::omittable_member("extraChunkCacheSizeToAvailableMemoryRatio",
                                             &N::extra_chunk_cache_size_to_available_memory_ratio));
}

constexpr auto json_schema(json::Tag<ScriptingComputationNode>) {
  return scripting_schema<ScriptingLanguage>("ScriptingComputationNode");
}
constexpr auto json_schema(json::Tag<ScriptingComputationNodeV9>) {
  return scripting_schema<ScriptingLanguageV9>("ScriptingComputationNodeV9");
}

// Read and written by functions compiled once, in computation_json.cpp.
TAMRIC_JSON_COMPILED_ONCE(ScriptingComputationNode);
TAMRIC_JSON_COMPILED_ONCE(ScriptingComputationNodeV9);

}  // namespace tamric::data_science
