/*
 * Turns an enclave specification's text into a configuration element by decoding base64 and then
 * protobuf. Either failure returns at once, so an element is made only from a fully decoded
 * message.
 */
#include "compiler/attestation_elements.h"

#include <utility>

#include "codec/base64.h"
#include "proto/attestation_specification.h"
#include "proto/codec.h"

namespace tamric::compiler {

Result<proto::ConfigurationElement> attestation_element(std::string element_id,
                                                        std::string_view attestation_proto_base64) {
  auto bytes = codec::base64_decode(attestation_proto_base64);
  if (!bytes.has_value()) return fail(std::string(kAttestationDecodeErrorPrefix) + bytes.error().message);
  auto attestation = proto::decode_length_delimited<proto::AttestationSpecification>(*bytes);
  if (!attestation.has_value()) return fail(attestation.error().text());
  proto::ConfigurationElement element;
  element.id = std::move(element_id);
  // The in_place_type tag names the alternative to construct, and the decoded message is moved
  // into it.
  element.element.emplace(std::in_place_type<proto::AttestationSpecification>, std::move(*attestation));
  return element;
}

}  // namespace tamric::compiler
