// An enclave that may run a data room's workers: its id, its attestation
// specification (base64 of a length-delimited message, decoded only by the
// compilers) and its worker protocol version.
#pragma once

#include <cstdint>
#include <string>

#include "json/schema.h"

namespace tamric::compiler {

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

// The same record as the media families give it.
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

}  // namespace tamric::compiler
