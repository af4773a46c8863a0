/*
 * Turns a request to create a lookalike media data room into the room, either as records or from
 * JSON to JSON. Requests that hold a `CreateLookalikeMediaDcrCompute` are rebuilt by `create_v3`,
 * which derives the feature list and the consumed data from the request and then moves its members
 * into the compute record of the same version. Other requests already contain the finished record,
 * which is moved into the result unchanged.
 */
#include "lookalike_media/compiler/create.h"

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "feature/flags.h"
#include "feature/matching_id.h"

namespace tamric::lookalike_media::compiler {
namespace {

using feature::RequirementFlag;
namespace c0 = v3::compute::v0;
namespace c1 = v3::compute::v1;

// Maps a request type to its version at compile time, by exact type. A type outside these four
// reaches no return, so using the result as a constant does not compile. The number is also an
// index into the compute variant in `create_v3`.
template <typename Create>
constexpr std::size_t compute_version_of() {
  if constexpr (std::is_same_v<Create, CreateLookalikeMediaDcrComputeV0>) return 0;
  if constexpr (std::is_same_v<Create, CreateLookalikeMediaDcrComputeV1>) return 1;
  if constexpr (std::is_same_v<Create, CreateLookalikeMediaDcrComputeV2>) return 2;
  if constexpr (std::is_same_v<Create, CreateLookalikeMediaDcrComputeV3>) return 3;
}

// The flags in their fixed order, each under its condition.
template <std::size_t Version>
std::vector<std::string> features_of(const c0::CreateMembers& request, const c1::CreateMembers* v1_request) {
  std::vector<std::string> features;
  auto add_if = [&](bool condition, std::string_view flag) {
    if (condition) features.emplace_back(flag);
  };
  // The order of these calls is the order of the resulting list, so a new flag's place here shows
  // in the output.
  add_if(request.enable_audit_log_retrieval, feature::kEnableAuditLogRetrieval);
  add_if(request.enable_dev_computations, feature::kEnableDevComputations);
  // Not given counts as on: only an explicit false turns rate limiting off.
  add_if(request.enable_rate_limiting_on_publish_dataset.value_or(true),
         feature::kEnableRateLimitingOnPublishDataset);
  // `v1_request` is null for version 0; the compile-time condition keeps the dereferences out of
  // that instantiation.
  if constexpr (Version >= 1) {
    add_if(true, feature::kEnableTimerReport);
    add_if(v1_request->model_evaluation.has_value(), feature::kEnableModelPerformanceEvaluation);
    add_if(v1_request->enable_debug_mode, feature::kEnableDebugMode);
  }
  add_if(true, feature::kGenerateInsightsComputation);
  // For versions 0 to 2 the condition is false and the flag is left out.
  add_if(Version == 3, feature::kNoisyOutputs);
  return features;
}

template <std::size_t Version>
Result<feature::Requirements> consumed_data(const c0::CreateMembers& request) {
  // The one step here that can fail, so it comes first and its error is returned before anything
  // is built.
  auto format = feature::matching_id_format_requirement(request.matching_id_format);
  if (!format.has_value()) return format.error();
  feature::Requirements consumes;
  consumes.optional = {RequirementFlag::dataset("DEMOGRAPHICS_DATA"), RequirementFlag::dataset("EMBEDDINGS_DATA")};
  // Versions 1 to 3 get a third optional entry after the two datasets; version 0 has two.
  if (Version >= 1) consumes.optional.push_back(RequirementFlag::supported("MULTIPLE_MATCHING_ID"));
  // `format` was checked above, so it can be dereferenced; its content is moved out and must not
  // be used afterwards.
  consumes.required = {RequirementFlag::dataset("MATCHING_DATA"), RequirementFlag::dataset("SEGMENTS_DATA"),
                       std::move(*format), feature::matching_id_hashing_requirement(request.hash_matching_id_with)};
  return consumes;
}

// Takes over the strings and lists of the request instead of copying them, so the caller must
// treat these members of the request as used up afterwards. The two matching id settings are plain
// copies.
c0::ComputeMembers compute_members_of(c0::CreateMembers&& request) {
  c0::ComputeMembers compute;
  compute.id = std::move(request.id);
  compute.name = std::move(request.name);
  compute.main_publisher_email = std::move(request.main_publisher_email);
  compute.main_advertiser_email = std::move(request.main_advertiser_email);
  compute.publisher_emails = std::move(request.publisher_emails);
  compute.advertiser_emails = std::move(request.advertiser_emails);
  compute.observer_emails = std::move(request.observer_emails);
  compute.agency_emails = std::move(request.agency_emails);
  compute.matching_id_format = request.matching_id_format;
  compute.hash_matching_id_with = request.hash_matching_id_with;
  compute.authentication_root_certificate_pem = std::move(request.authentication_root_certificate_pem);
  compute.driver_enclave_specification = std::move(request.driver_enclave_specification);
  compute.python_enclave_specification = std::move(request.python_enclave_specification);
  // Stored whether rate limiting is on or not; a given 0 stays 0.
  compute.rate_limit_publish_data_window_seconds =
      request.rate_limit_publish_data_window_seconds.value_or(media_common::kDefaultRateLimitPublishDataWindowSeconds);
  compute.rate_limit_publish_data_num_per_window =
      request.rate_limit_publish_data_num_per_window.value_or(media_common::kDefaultRateLimitPublishDataNumPerWindow);
  return compute;
}

// Builds the room in two stages: first what is derived by reading the request, then the compute
// record, which consumes it. The request is taken by value, so moving from it does not touch the
// caller's object.
template <typename Create>
Result<LookalikeMediaDcrWrapper> create_v3(Create request) {
  constexpr std::size_t version = compute_version_of<Create>();
  const c1::CreateMembers* v1_request = nullptr;
  // Points into the local request, so it is of use only until the members are moved out below.
  if constexpr (version >= 1) v1_request = &request;
  LookalikeMediaDcrWrapper room;
  room.features = features_of<version>(request, v1_request);
  // A matching id format that yields no requirement ends the creation here, and the partly filled
  // room is dropped.
  room.consumes = TRY(consumed_data<version>(request));

  LookalikeMediaDcrCompute compute;
  if constexpr (version == 0) {
    compute.value = LookalikeMediaDcrComputeV0{compute_members_of(std::move(request))};
  } else {
    // The members that exist from version 1 on are taken before the request is handed to
    // `compute_members_of`, which moves out the members shared with version 0.
    const bool debug_mode = request.enable_debug_mode;
    auto model_evaluation = std::move(request.model_evaluation);
    // The values are matched by position: common members, debug mode, model evaluation.
    c1::ComputeMembers members{compute_members_of(std::move(request)), debug_mode, std::move(model_evaluation)};
    using Compute = std::variant_alternative_t<version, decltype(compute.value)>;
    // The alternative is picked by number, so the variant must list its versions in order from 0;
    // version 2 takes the alternative at index 2.
    compute.value = Compute{std::move(members)};
  }
  room.compute.known = std::move(compute);
  return room;
}

}  // namespace

// An error from parsing or from creation is returned as it is, and no text is produced.
Result<std::string> create_lookalike_media_data_room_serialized(const std::string& input) {
  auto request = TRY(CreateLookalikeMediaDcr::from_json(input));
  auto room = TRY(create_dcr(std::move(request)));
  return room.to_json();
}

Result<LookalikeMediaDcr> create_dcr(CreateLookalikeMediaDcr request) {
  // The pointer refers into `request`, which is why the payload can be moved out of it in the next
  // step.
  if (auto* v3_request = std::get_if<CreateLookalikeMediaDcrCompute>(&request.value)) {
    // The visit selects the instantiation of `create_v3` for the version that the payload holds.
    auto room = std::visit([](auto&& payload) { return create_v3(std::move(payload)); },
                           std::move(v3_request->value));
    if (!room.has_value()) return room.error();
    return LookalikeMediaDcr{std::move(*room)};
  }
  // The room is the request's own record.
  return std::visit(
      [](auto&& record) -> LookalikeMediaDcr {
        // The visitor has to compile for each alternative, this one included, although such
        // requests have returned before this point.
        if constexpr (std::is_same_v<std::decay_t<decltype(record)>, CreateLookalikeMediaDcrCompute>) {
          panic("format v3 requests are created above");
        } else {
          // The record is moved, not copied, and no features or requirements are computed for it.
          return LookalikeMediaDcr{std::move(record)};
        }
      },
      std::move(request.value));
}

}  // namespace tamric::lookalike_media::compiler
