/*
 * Compiles a lookalike room, lists its features and lists the datasets it consumes. The serialized
 * functions parse the JSON, call the matching function on documents and encode the result, and a
 * failed step ends the call with its error. What happens on documents depends on which alternative
 * the room's variant holds.
 */
#include "lookalike_media/compiler/operations.h"

#include <string_view>
#include <utility>
#include <variant>

#include "feature/flags.h"
#include "lookalike_media/compiler/requirements.h"
#include "lookalike_media/v0/compile.h"
#include "lookalike_media/v3/compile.h"

namespace tamric::lookalike_media::compiler {
namespace {

CompileError unsupported_format(std::size_t version) {
  return CompileError{"Lookalike media data rooms of format version 'v" + std::to_string(version) +
                      "' are not supported by this build"};
}

// Keeps a flag's name only if its details are known and hold a Dataset. The has_value() test must
// come first, because known is empty for some flags and is dereferenced right after.
std::vector<std::string> dataset_names(const std::vector<feature::RequirementFlag>& flags) {
  std::vector<std::string> names;
  for (const auto& flag : flags) {
    if (flag.details.known.has_value() && std::holds_alternative<feature::Dataset>(flag.details.known->value)) {
      names.push_back(flag.name);
    }
  }
  return names;
}

}  // namespace

Result<std::string> compile_lookalike_media_data_room_serialized(const std::string& input) {
  auto room = TRY(LookalikeMediaDcr::from_json(input));
  auto data_room = TRY(compile_dcr(room));
  return proto::encode_length_delimited(data_room);
}

Result<std::vector<std::string>> get_lookalike_media_data_room_features_serialized(const std::string& input) {
  auto room = TRY(LookalikeMediaDcr::from_json(input));
  return get_features(room);
}

Result<std::string> get_lookalike_media_data_room_consumed_datasets_serialized(const std::string& input) {
  auto room = TRY(LookalikeMediaDcr::from_json(input));
  auto datasets = TRY(get_consumed_datasets(room));
  return json::to_string(datasets);
}

Result<proto::DataRoom> compile_dcr(const LookalikeMediaDcr& room) {
  if (const auto* wrapper = std::get_if<LookalikeMediaDcrWrapper>(&room.value)) {
    std::vector<std::string> features = get_features(room);
    // For a v3 room this is a copy of the stored consumes; nothing is derived from matching id
    // settings.
    auto requirements = TRY(lookalike_media_dcr_requirements(room));
    return v3::compile(*wrapper, features, requirements);
  }
  if (const auto* v0_room = std::get_if<LookalikeMediaDataRoomV0>(&room.value)) return v0::compile(*v0_room);
  // Reached only with index 1 or 2, since 3 and 0 have returned above; index 1 gives 'v1' in the
  // message.
  return unsupported_format(room.version_index());
}

std::vector<std::string> get_features(const LookalikeMediaDcr& room) {
  if (const auto* wrapper = std::get_if<LookalikeMediaDcrWrapper>(&room.value)) return wrapper->features;
  return {std::string(feature::kGenerateInsightsComputation)};
}

// Answers for v1 and v2 rooms too, although compile_dcr refuses them, because their requirements
// come from the record's matching id settings.
Result<ConsumedDatasets> get_consumed_datasets(const LookalikeMediaDcr& room) {
  auto requirements = TRY(lookalike_media_dcr_requirements(room));
  // Filled by position, optional before required. Both members have the same type, so swapping
  // them would still compile and report the lists the wrong way round.
  return ConsumedDatasets{dataset_names(requirements.optional), dataset_names(requirements.required)};
}

}  // namespace tamric::lookalike_media::compiler
