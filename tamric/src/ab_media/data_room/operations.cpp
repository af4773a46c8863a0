/*
 * Carries whole rooms between JSON text, typed documents and the encoded DataRoom. The functions
 * on text parse their input, work on the typed form and write the result out, and the first
 * failure is returned at once. Versions live in the types: std::visit finds the alternative held,
 * and its type picks the creator, the compiler or the next upgrade step at compile time. Nothing
 * is kept between calls.
 */
#include "ab_media/data_room/operations.h"

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

#include "ab_media/data_room/version_compilers.h"
#include "ab_media/v0/create.h"
#include "ab_media/v1/create.h"
#include "ab_media/v2/create.h"
#include "ab_media/v3/create.h"
#include "ab_media/v4/create.h"
#include "ab_media/v5/create.h"
#include "ab_media/v6/create.h"
#include "ab_media/v7/create.h"
#include "proto/codec.h"

namespace tamric::ab_media::data_room {
namespace {

// Every member moves unchanged: the versions differ only in their names.
AbMediaCompute upgrade_step(AbMediaCompute compute) {
  return std::visit(
      [](auto&& payload) -> AbMediaCompute {
        constexpr std::size_t version = std::decay_t<decltype(payload)>::version;
        // The test must be made at compile time: for v7 the other branch would name
        // AbMediaComputeOf<8>, which its static_assert rejects.
        if constexpr (version < kLatestComputeVersion) {
          // The old payload initializes the new record's shared base, so all members move over in
          // one step and only the type changes.
          return {AbMediaComputeOf<version + 1>{std::move(payload)}};
        } else {
          // The upgrade loop stops at the latest version, so it does not come here.
          panic("the latest compute version has no next version");
        }
      },
      std::move(compute.value));
}

}  // namespace

Result<std::string> create_ab_media_dcr_serialized(const std::string& input) {
  auto request = TRY(CreateAbMedia::from_json(input));
  auto inner = TRY(create_dcr(std::move(request)));
  return AbMediaDcr{std::move(inner)}.to_json();
}

Result<std::string> compile_ab_media_dcr_serialized(const std::string& input) {
  auto room = TRY(AbMediaDcr::from_json(input));
  auto data_room = TRY(compile_dcr(room.inner()));
  return proto::encode_length_delimited(data_room);
}

Result<std::vector<std::string>> get_ab_media_dcr_features_serialized(const std::string& input) {
  auto room = TRY(AbMediaDcr::from_json(input));
  // The room is a local that ends with this call, so its list can be moved out instead of copied.
  return std::move(room.inner().features);
}

Result<std::string> get_ab_media_data_room_requirements_serialized(const std::string& input) {
  auto room = TRY(AbMediaDcr::from_json(input));
  return json::to_string(room.inner().consumes);
}

Result<AbMediaDcrInner> create_dcr(CreateAbMedia request) {
  return std::visit(
      [](auto&& versioned) -> Result<AbMediaDcrInner> {
        using Request = std::decay_t<decltype(versioned)>;
        // The request types are distinct per version, so exactly one branch is compiled for each
        // alternative. The last else takes whatever is not listed above it: a new version added to
        // the variant without its own branch would be sent to v7.
        if constexpr (std::is_same_v<Request, CreateAbMediaV0>) return v0::create_dcr(std::move(versioned));
        else if constexpr (std::is_same_v<Request, CreateAbMediaV1>) return v1::create_dcr(std::move(versioned));
        else if constexpr (std::is_same_v<Request, CreateAbMediaV2>) return v2::create_dcr(std::move(versioned));
        else if constexpr (std::is_same_v<Request, CreateAbMediaV3>) return v3::create_dcr(std::move(versioned));
        else if constexpr (std::is_same_v<Request, CreateAbMediaV4>) return v4::create_dcr(std::move(versioned));
        else if constexpr (std::is_same_v<Request, CreateAbMediaV5>) return v5::create_dcr(std::move(versioned));
        else if constexpr (std::is_same_v<Request, CreateAbMediaV6>) return v6::create_dcr(std::move(versioned));
        else return v7::create_dcr(std::move(versioned));
      },
      std::move(request.value));
}

Result<proto::DataRoom> compile_dcr(const AbMediaDcrInner& room) {
  // Must come before the visit, which reads the known payload without checking again.
  if (room.compute.is_unknown()) return fail("Unknown media insights computation definition");
  return std::visit(
      [&](const auto& payload) -> Result<proto::DataRoom> {
        constexpr std::size_t version = std::decay_t<decltype(payload)>::version;
        // The payload's version is the index into kVersionCompilers, so that table has to stay in
        // version order. The room is const and stays usable, hence the clone of its requirements.
        return std::invoke(std::get<version>(kVersionCompilers), payload, room.features, room.consumes.clone());
      },
      room.compute.known->value);
}

Result<AbMediaDcr> upgrade_ab_media_dcr_to_latest(AbMediaDcr room) {
  auto& compute = room.inner().compute;
  if (compute.is_unknown()) return fail("Cannot convert an unknown compute payload to a next version");
  // A v5 payload takes two rounds, 5 to 6 and 6 to 7; a v7 payload takes none and the room comes
  // back unchanged.
  while (compute.known->version_index() < kLatestComputeVersion) {
    // The payload is moved into the step's parameter before the result is assigned, so overwriting
    // its old place is fine.
    compute.known = upgrade_step(std::move(*compute.known));
  }
  return room;
}

}  // namespace tamric::ab_media::data_room
