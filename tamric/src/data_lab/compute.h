// The compute payload of a data lab: who publishes it, the shape of its
// matching ids and embeddings, the publisher's authentication root and the
// two enclaves that run it. Every compute version has its own record type of
// one and the same shape; the version tag under which a payload stands alone
// picks the compiler that builds it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/enclave_specification.h"
#include "json/schema.h"
#include "validation_config/format_type.h"

namespace tamric::data_lab {

// Compute versions v0 to v15.
inline constexpr std::size_t kComputeVersionCount = 16;

inline constexpr std::array<std::string_view, kComputeVersionCount> kComputeTags = {
    "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11", "v12", "v13", "v14", "v15"};

// Texts are stored as given: nothing checks an e-mail address, a PEM block
// or an identifier here; the compilers use them as they stand.
template <std::size_t Version>
struct DataLabComputeOf {
  static_assert(Version < kComputeVersionCount);
  static constexpr std::size_t version = Version;

  std::string id;
  std::string name;
  std::string publisher_email;
  std::uint64_t num_embeddings = 0;
  validation_config::FormatType matching_id_format = validation_config::FormatType::String;
  std::optional<validation_config::HashingAlgorithm> matching_id_hashing_algorithm;
  std::string authentication_root_certificate_pem;
  tamric::compiler::EnclaveSpecification driver_enclave_specification;
  tamric::compiler::EnclaveSpecification python_enclave_specification;

  bool operator==(const DataLabComputeOf&) const = default;
};

inline constexpr std::array<std::string_view, kComputeVersionCount> kComputeRecordNames = {
    "DataLabComputeV0",  "DataLabComputeV1",  "DataLabComputeV2",  "DataLabComputeV3",
    "DataLabComputeV4",  "DataLabComputeV5",  "DataLabComputeV6",  "DataLabComputeV7",
    "DataLabComputeV8",  "DataLabComputeV9",  "DataLabComputeV10", "DataLabComputeV11",
    "DataLabComputeV12", "DataLabComputeV13", "DataLabComputeV14", "DataLabComputeV15"};

template <std::size_t V>
constexpr auto json_schema(json::Tag<DataLabComputeOf<V>>) {
  using C = DataLabComputeOf<V>;
  return json::record(kComputeRecordNames[V],
                      json::member("id", &C::id),
                      json::member("name", &C::name),
                      json::member("publisherEmail", &C::publisher_email),
                      json::member("numEmbeddings", &C::num_embeddings),
                      json::member("matchingIdFormat", &C::matching_id_format),
                      json::optional_member("matchingIdHashingAlgorithm", &C::matching_id_hashing_algorithm),
                      json::member("authenticationRootCertificatePem", &C::authentication_root_certificate_pem),
                      json::member("driverEnclaveSpecification", &C::driver_enclave_specification),
                      json::member("pythonEnclaveSpecification", &C::python_enclave_specification));
}

using DataLabComputeV0 = DataLabComputeOf<0>;
using DataLabComputeV1 = DataLabComputeOf<1>;
using DataLabComputeV2 = DataLabComputeOf<2>;
using DataLabComputeV3 = DataLabComputeOf<3>;
using DataLabComputeV4 = DataLabComputeOf<4>;
using DataLabComputeV5 = DataLabComputeOf<5>;
using DataLabComputeV6 = DataLabComputeOf<6>;
using DataLabComputeV7 = DataLabComputeOf<7>;
using DataLabComputeV8 = DataLabComputeOf<8>;
using DataLabComputeV9 = DataLabComputeOf<9>;
using DataLabComputeV10 = DataLabComputeOf<10>;
using DataLabComputeV11 = DataLabComputeOf<11>;
using DataLabComputeV12 = DataLabComputeOf<12>;
using DataLabComputeV13 = DataLabComputeOf<13>;
using DataLabComputeV14 = DataLabComputeOf<14>;
using DataLabComputeV15 = DataLabComputeOf<15>;

}  // namespace tamric::data_lab
