// The request from which a data lab is created: the payload members of its
// compute version plus the switches that decide its features and provided
// requirements. Sixteen versions in four shapes: v0 and v1 (11 members),
// v2 and v3 (+ "hasSegments"), v4 to v6 (+ "forceSparkValidation", absent =
// false), v7 to v15 (+ "dropInvalidRows", absent = true). Members of other
// versions are unknown to a record and skipped. Requests are only read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "compiler/enclave_specification.h"
#include "data_lab/compute.h"
#include "json/error.h"
#include "json/schema.h"
#include "validation_config/format_type.h"

namespace tamric::data_lab {

// Every member any version has; a version's record reads only its own, the
// others keep these defaults.
struct CreateDataLabComputeMembers {
  std::string id;
  std::string name;
  std::string publisher_email;
  // Stays false for v0 and v1, which do not read it; the tables in create.cpp count segments as
  // present for these two whatever it says.
  bool has_segments = false;
  bool has_demographics = false;
  // This switch alone decides the embeddings feature and requirement; num_embeddings is just
  // copied to the payload.
  bool has_embeddings = false;
  std::uint64_t num_embeddings = 0;
  // Ends up in the document twice: in the payload and as a provided requirement.
  validation_config::FormatType matching_id_format = validation_config::FormatType::String;
  // May be empty; it goes on in that state to both the payload and the hashing requirement.
  std::optional<validation_config::HashingAlgorithm> matching_id_hashing_algorithm;
  std::string authentication_root_certificate_pem;
  tamric::compiler::EnclaveSpecification driver_enclave_specification;
  tamric::compiler::EnclaveSpecification python_enclave_specification;
  // Read from v4 on. Earlier versions keep false, and their table cells for FORCE_SPARK_VALIDATION
  // are N as well.
  bool force_spark_validation = false;
  // True by default, unlike the other switches. For v0 to v6 this has no effect, since their cells
  // for DROP_INVALID_ROWS are N in both tables.
  bool drop_invalid_rows = true;

  bool operator==(const CreateDataLabComputeMembers&) const = default;
};

// Adds no data, only a distinct type per version, so that the variant and the schema can tell
// versions apart while the table functions in create.cpp take any of them as the common base.
template <std::size_t Version>
struct CreateDataLabComputeOf : CreateDataLabComputeMembers {
  // Stops a version such as 16 at compile time, before it could index the name and column arrays
  // past their end.
  static_assert(Version < kComputeVersionCount);
  // Lets a visitor recover the version from the type alone, as create_data_lab does to choose the
  // payload's alternative.
  static constexpr std::size_t version = Version;
  // Hides the base's comparison, which would otherwise accept requests of two different versions
  // and could call them equal.
  bool operator==(const CreateDataLabComputeOf&) const = default;
};

// Which member groups a version's request has.
constexpr bool request_has_segments(std::size_t version) { return version >= 2; }
// The Fs cells in create.cpp begin at the same version, v4; the two places have to change
// together.
constexpr bool request_has_force_spark(std::size_t version) { return version >= 4; }
// Matches the first Dr cells of both tables in create.cpp. With a later limit here, v7 would still
// ask the switch but see only its default, true.
constexpr bool request_has_drop_invalid_rows(std::size_t version) { return version >= 7; }

// Indexed by version, so the order matters: entry V names the record of version V.
inline constexpr std::array<std::string_view, kComputeVersionCount> kCreateRecordNames = {
    "CreateDataLabComputeV0",  "CreateDataLabComputeV1",  "CreateDataLabComputeV2",  "CreateDataLabComputeV3",
    "CreateDataLabComputeV4",  "CreateDataLabComputeV5",  "CreateDataLabComputeV6",  "CreateDataLabComputeV7",
    "CreateDataLabComputeV8",  "CreateDataLabComputeV9",  "CreateDataLabComputeV10", "CreateDataLabComputeV11",
    "CreateDataLabComputeV12", "CreateDataLabComputeV13", "CreateDataLabComputeV14", "CreateDataLabComputeV15"};

// Builds the record from fixed members and up to three optional groups: v0 lists 11 members, v5
// has 13 (hasSegments and forceSparkValidation added), and v7 has 14.
template <std::size_t V>
constexpr auto json_schema(json::Tag<CreateDataLabComputeOf<V>>) {
  using M = CreateDataLabComputeMembers;
  // Gives a tuple of one member or none. The two branches return different types, which works only
  // because if constexpr discards one of them for a given V.
  constexpr auto segments = [] {
    if constexpr (request_has_segments(V)) {
      return std::tuple{json::member("hasSegments", &M::has_segments)};
    } else {
      return std::tuple{};
    }
  };
  constexpr auto force_spark = [] {
    if constexpr (request_has_force_spark(V)) {
      // The same default as the field's initialiser, so a request read without this member equals
      // one that never had it set.
      return std::tuple{json::defaulted_member("forceSparkValidation", &M::force_spark_validation, false)};
    } else {
      return std::tuple{};
    }
  };
  constexpr auto drop_invalid_rows = [] {
    if constexpr (request_has_drop_invalid_rows(V)) {
      // Absent means true, so a v7 request has to say false to leave out DROP_INVALID_ROWS as both
      // a feature and a requirement.
      return std::tuple{json::defaulted_member("dropInvalidRows", &M::drop_invalid_rows, true)};
    } else {
      return std::tuple{};
    }
  };
  // The tuples are joined first and then unpacked into the arguments of json::record; an empty
  // group adds no argument. This puts hasSegments between publisherEmail and hasDemographics, and
  // the later switches at the end.
  return std::apply([](auto... members) { return json::record(kCreateRecordNames[V], members...); },
                    std::tuple_cat(std::tuple{json::member("id", &M::id), json::member("name", &M::name),
                                              json::member("publisherEmail", &M::publisher_email)},
                                   segments(),
                                   std::tuple{json::member("hasDemographics", &M::has_demographics),
                                              json::member("hasEmbeddings", &M::has_embeddings),
                                              json::member("numEmbeddings", &M::num_embeddings),
                                              json::member("matchingIdFormat", &M::matching_id_format),
                                              json::optional_member("matchingIdHashingAlgorithm",
                                                                    &M::matching_id_hashing_algorithm),
                                              json::member("authenticationRootCertificatePem",
                                                           &M::authentication_root_certificate_pem),
                                              json::member("driverEnclaveSpecification",
                                                           &M::driver_enclave_specification),
                                              json::member("pythonEnclaveSpecification",
                                                           &M::python_enclave_specification)},
                                   force_spark(), drop_invalid_rows()));
}

using CreateDataLabComputeV0 = CreateDataLabComputeOf<0>;
using CreateDataLabComputeV1 = CreateDataLabComputeOf<1>;
using CreateDataLabComputeV2 = CreateDataLabComputeOf<2>;
using CreateDataLabComputeV3 = CreateDataLabComputeOf<3>;
using CreateDataLabComputeV4 = CreateDataLabComputeOf<4>;
using CreateDataLabComputeV5 = CreateDataLabComputeOf<5>;
using CreateDataLabComputeV6 = CreateDataLabComputeOf<6>;
using CreateDataLabComputeV7 = CreateDataLabComputeOf<7>;
using CreateDataLabComputeV8 = CreateDataLabComputeOf<8>;
using CreateDataLabComputeV9 = CreateDataLabComputeOf<9>;
using CreateDataLabComputeV10 = CreateDataLabComputeOf<10>;
using CreateDataLabComputeV11 = CreateDataLabComputeOf<11>;
using CreateDataLabComputeV12 = CreateDataLabComputeOf<12>;
using CreateDataLabComputeV13 = CreateDataLabComputeOf<13>;
using CreateDataLabComputeV14 = CreateDataLabComputeOf<14>;
using CreateDataLabComputeV15 = CreateDataLabComputeOf<15>;

// Alternative I holds the request of version I.
struct CreateDataLabCompute {
  using Value = std::variant<CreateDataLabComputeV0, CreateDataLabComputeV1, CreateDataLabComputeV2,
                             CreateDataLabComputeV3, CreateDataLabComputeV4, CreateDataLabComputeV5,
                             CreateDataLabComputeV6, CreateDataLabComputeV7, CreateDataLabComputeV8,
                             CreateDataLabComputeV9, CreateDataLabComputeV10, CreateDataLabComputeV11,
                             CreateDataLabComputeV12, CreateDataLabComputeV13, CreateDataLabComputeV14,
                             CreateDataLabComputeV15>;
  // A default-constructed request holds the first alternative, an empty v0 request.
  Value value;

  // Equals the version number only while the alternatives stand in version order.
  std::size_t version() const { return value.index(); }
  bool operator==(const CreateDataLabCompute&) const = default;

  // The whole text, read in one pass straight into the version's record;
  // then only whitespace.
  static json::Result<CreateDataLabCompute> from_json(std::string_view text);
};

// Checks the number of alternatives, not their order.
static_assert(std::variant_size_v<CreateDataLabCompute::Value> == kComputeVersionCount);

// The tags name no type, so their order has to follow the alternatives of Value: "v7" stands
// eighth, as CreateDataLabComputeV7 does.
constexpr auto json_schema(json::Tag<CreateDataLabCompute>) {
  return json::tagged_union("CreateDataLabCompute", &CreateDataLabCompute::value, json::payload("v0"),
                            json::payload("v1"), json::payload("v2"), json::payload("v3"), json::payload("v4"),
                            json::payload("v5"), json::payload("v6"), json::payload("v7"), json::payload("v8"),
                            json::payload("v9"), json::payload("v10"), json::payload("v11"), json::payload("v12"),
                            json::payload("v13"), json::payload("v14"), json::payload("v15"));
}

}  // namespace tamric::data_lab
