/*
 * Chooses the code of the right format version for a media insights room, whether it is being
 * created, compiled or upgraded. The serialized functions parse their JSON first and stop at the
 * first failure; they then pass the parsed value to create_dcr or compile_dcr, or take one member
 * out of the room. Creating and compiling pick a version by the alternative the variant holds.
 * Upgrading loops instead, feeding the payload through upgrade_step until its index reaches
 * kLatestComputeVersion.
 */
#include "media_insights/data_room/operations.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "media_insights/v0/compile.h"
#include "media_insights/v1/compile.h"
#include "media_insights/v1/create.h"
#include "media_insights/v2/compile.h"
#include "media_insights/v2/create.h"
#include "media_insights/v2/upgrade.h"
#include "media_insights/v3/compile.h"
#include "media_insights/v3/create.h"
#include "media_insights/v3/upgrade.h"
#include "media_insights/v4/compile.h"
#include "media_insights/v4/upgrade.h"
#include "media_insights/v5/compile.h"

namespace tamric::media_insights::data_room {
namespace {

// Each branch turns one version's payload into the next version's, and the loop in
// upgrade_media_insights_dcr_to_latest ends only because every step raises the index. The variant
// is visited as an rvalue, so each step can move the payload's strings and lists along instead of
// copying them.
MediaInsightsCompute upgrade_step(MediaInsightsCompute compute) {
  return std::visit(
      [](auto&& payload) -> MediaInsightsCompute {
        using P = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<P, MediaInsightsComputeV0>) {
          return {upgrade_v0(std::move(payload))};
        } else if constexpr (std::is_same_v<P, MediaInsightsComputeV1>) {
          return {upgrade_v1(std::move(payload))};
        } else if constexpr (std::is_same_v<P, MediaInsightsComputeV2>) {
          return {v2::upgrade(std::move(payload))};
        } else if constexpr (std::is_same_v<P, MediaInsightsComputeV3>) {
          return {v3::upgrade(std::move(payload))};
        } else if constexpr (std::is_same_v<P, MediaInsightsComputeV4>) {
          return {v4::upgrade(std::move(payload))};
        } else {
          // Only alternatives that no branch above took are instantiated here. If a sixth version
          // joined the variant without its own branch, this assertion would stop the build. The
          // panic needs a caller that passes a v5 payload, which the loop's index test rules out.
          static_assert(std::is_same_v<P, MediaInsightsComputeV5>, "one step per version below the latest");
          panic("the latest compute version has no next version");
        }
      },
      std::move(compute.value));
}

}  // namespace

Result<std::string> create_media_insights_dcr_serialized(const std::string& input) {
  auto request = TRY(CreateMediaInsights::from_json(input));
  auto room = TRY(create_dcr(std::move(request)));
  return room.to_json();
}

Result<std::string> compile_media_insights_dcr_serialized(const std::string& input) {
  auto room = TRY(MediaInsightsDcr::from_json(input));
  auto data_room = TRY(compile_dcr(room));
  // The encoding carries the message's length in front of its bytes, so a reader has to strip that
  // prefix before parsing the DataRoom.
  return proto::encode_length_delimited(data_room);
}

Result<std::vector<std::string>> get_media_insights_dcr_features_serialized(const std::string& input) {
  auto room = TRY(MediaInsightsDcr::from_json(input));
  // The room is a local that ends with this call, so its list can be moved out. Returning a member
  // gets no implicit move; without std::move the whole list would be copied.
  return std::move(room.inner().features);
}

Result<std::string> get_media_insights_data_room_requirements_serialized(const std::string& input) {
  auto room = TRY(MediaInsightsDcr::from_json(input));
  return json::to_string(room.inner().consumes);
}

Result<MediaInsightsDcr> create_dcr(CreateMediaInsights request) {
  return std::visit(
      [](auto&& versioned) -> Result<MediaInsightsDcr> {
        using R = std::decay_t<decltype(versioned)>;
        if constexpr (std::is_same_v<R, CreateMediaInsightsV0>) {
          return v0::create_dcr(std::move(versioned));
        } else if constexpr (std::is_same_v<R, CreateMediaInsightsV1>) {
          return v1::create_dcr(std::move(versioned));
        } else if constexpr (std::is_same_v<R, CreateMediaInsightsV2>) {
          return v2::create_dcr(std::move(versioned));
        } else {
          // Versions 3, 4 and 5 share this branch because their request types all come from
          // v3/create.h; the argument's type is what tells them apart there. A newer request type
          // would land here as well, so it needs its own branch if v3::create_dcr is not meant for
          // it.
          return v3::create_dcr(std::move(versioned));
        }
      },
      std::move(request.value));
}

Result<proto::DataRoom> compile_dcr(const MediaInsightsDcr& room) {
  const MediaInsightsDcrInner& inner = room.inner();
  // This test must stay ahead of the dereference of known below, which holds a payload only when
  // the compute was recognised.
  if (inner.compute.is_unknown()) return fail("Unknown media insights computation definition");
  // A version's compiler reads the payload, the features and the
  // requirements; the room stays as it was.
  const MediaInsightsCompute& compute = *inner.compute.known;
  if (const auto* v0_compute = std::get_if<MediaInsightsComputeV0>(&compute.value)) {
    return v0::compile(*v0_compute, inner.features, inner.consumes);
  }
  if (const auto* v1_compute = std::get_if<MediaInsightsComputeV1>(&compute.value)) {
    return v1::compile(*v1_compute, inner.features, inner.consumes);
  }
  if (const auto* v2_compute = std::get_if<MediaInsightsComputeV2>(&compute.value)) {
    return v2::compile(*v2_compute, inner.features, inner.consumes);
  }
  if (const auto* v3_compute = std::get_if<MediaInsightsComputeV3>(&compute.value)) {
    return v3::compile(*v3_compute, inner.features, inner.consumes);
  }
  if (const auto* v4_compute = std::get_if<MediaInsightsComputeV4>(&compute.value)) {
    return v4::compile(*v4_compute, inner.features, inner.consumes);
  }
  // After five failed checks only v5 can be left. std::get throws on any other alternative, so a
  // version added to the variant needs its own check above this line.
  return v5::compile(std::get<MediaInsightsComputeV5>(compute.value), inner.features, inner.consumes);
}

Result<MediaInsightsDcr> upgrade_media_insights_dcr_to_latest(MediaInsightsDcr room) {
  auto& compute = room.inner().compute;
  if (compute.is_unknown()) return fail("Cannot convert an unknown compute payload to a next version");
  // A v2 payload has index 2 and takes three steps, to 3, 4 and 5; a v5 payload takes none and the
  // room comes back unchanged.
  while (compute.known->version_index() < kLatestComputeVersion) {
    compute.known = upgrade_step(std::move(*compute.known));
  }
  return room;
}

// The v0 value is handed over whole, so unlike upgrade_v1 there is no member list here to keep in
// step with the struct.
MediaInsightsComputeV1 upgrade_v0(MediaInsightsComputeV0 compute) {
  return MediaInsightsComputeV1{std::move(compute)};
}

// Members are carried over one by one, so one left out would still compile and leave the v2
// payload with its default value.
MediaInsightsComputeV2 upgrade_v1(MediaInsightsComputeV1 compute) {
  MediaInsightsComputeV2 next;
  next.id = std::move(compute.id);
  next.name = std::move(compute.name);
  next.main_publisher_email = std::move(compute.main_publisher_email);
  next.main_advertiser_email = std::move(compute.main_advertiser_email);
  next.publisher_emails = std::move(compute.publisher_emails);
  next.advertiser_emails = std::move(compute.advertiser_emails);
  next.observer_emails = std::move(compute.observer_emails);
  next.agency_emails = std::move(compute.agency_emails);
  // Set to nullopt rather than an empty list: a v1 payload says nothing about data partners, and
  // the two states stay distinct.
  next.data_partner_emails = std::nullopt;
  next.matching_id_format = compute.matching_id_format;
  next.hash_matching_id_with = compute.hash_matching_id_with;
  next.model_evaluation = std::move(compute.model_evaluation);
  next.authentication_root_certificate_pem = std::move(compute.authentication_root_certificate_pem);
  next.driver_enclave_specification = std::move(compute.driver_enclave_specification);
  next.python_enclave_specification = std::move(compute.python_enclave_specification);
  next.rate_limit_publish_data_window_seconds = compute.rate_limit_publish_data_window_seconds;
  next.rate_limit_publish_data_num_per_window = compute.rate_limit_publish_data_num_per_window;
  return next;
}

}  // namespace tamric::media_insights::data_room
