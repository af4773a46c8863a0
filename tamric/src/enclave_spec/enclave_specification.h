// Enclave specifications: an id, the attestation specification the enclave
// must present (base64 of a length-delimited message, decoded only by the
// compilers that use it) and the worker protocol version of its workers.
// The two records share one shape; only the name in reader messages differs.
#pragma once

#include <cstdint>
#include <string>

#include "json/json.h"

namespace tamric::enclave_spec {

// As data science data rooms, commits and data labs hold it.
struct EnclaveSpecification {
  std::string id;
  std::string attestation_proto_base64;
  std::uint32_t worker_protocol = 0;
  bool operator==(const EnclaveSpecification&) const = default;
};
constexpr auto json_schema(json::Tag<EnclaveSpecification>) {
  return json::record("EnclaveSpecification",
      json::member("id", &EnclaveSpecification::id),
      json::member("attestationProtoBase64", &EnclaveSpecification::attestation_proto_base64),
      json::member("workerProtocol", &EnclaveSpecification::worker_protocol));
}

// As the media data rooms and their creation requests hold it.
struct EnclaveSpecificationV0 {
  std::string id;
  std::string attestation_proto_base64;
  std::uint32_t worker_protocol = 0;
  bool operator==(const EnclaveSpecificationV0&) const = default;
};
constexpr auto json_schema(json::Tag<EnclaveSpecificationV0>) {
  return json::record("EnclaveSpecificationV0",
      json::member("id", &EnclaveSpecificationV0::id),
      json::member("attestationProtoBase64", &EnclaveSpecificationV0::attestation_proto_base64),
      json::member("workerProtocol", &EnclaveSpecificationV0::worker_protocol));
}

}  // namespace tamric::enclave_spec
