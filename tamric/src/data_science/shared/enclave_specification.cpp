/*
 * Decodes in two stages, base64 to bytes and bytes to an attestation message, and stores the
 * result only once both have succeeded, so the early returns leave the caller's element list and
 * protocol map untouched.
 */
#include "data_science/shared/enclave_specification.h"

#include <utility>

#include "codec/base64.h"
#include "proto/attestation_specification.h"
#include "proto/codec.h"

namespace tamric::data_science::shared {

Status add_enclave_specification(compiler::EnclaveSpecification specification,
                                 std::vector<proto::ConfigurationElement>& elements,
                                 WorkerProtocols& worker_protocols) {
  auto bytes = codec::base64_decode(specification.attestation_proto_base64);
  if (!bytes.has_value()) {
    return fail("Failed to decode base64 attestation spec '" + specification.id + "': " + bytes.error().message);
  }
  auto attestation = proto::decode_length_delimited<proto::AttestationSpecification>(*bytes);
  if (!attestation.has_value()) {
    return fail("Failed to decode attestation spec '" + specification.id + "': " + attestation.error().text());
  }
  proto::ConfigurationElement element;
  element.id = specification.id;
  element.element.emplace(std::in_place_type<proto::AttestationSpecification>, std::move(*attestation));
  elements.push_back(std::move(element));
  // The id is moved out last because the error texts and the element above still need it. Adding
  // "a" with protocol 1 and then with 2 leaves two elements but the single entry a -> 2.
  worker_protocols.insert_or_assign(std::move(specification.id), specification.worker_protocol);
  return ok();
}

}  // namespace tamric::data_science::shared
