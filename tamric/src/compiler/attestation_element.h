// The attestation-specification element of the data lab and media room
// compilers: one enclave specification becomes one configuration element
// with the id "attestation_specification-" + the specification's id.
#pragma once

#include <string>
#include <string_view>

#include "error.h"
#include "proto/data_room.h"

namespace tamric::compiler {

// "attestation_specification-" + id.
std::string attestation_element_id(std::string_view specification_id);

// Decodes `attestation_proto_base64` (standard base64 of a length-delimited
// AttestationSpecification; bytes after the message are ignored) into an
// element with the id `element_id`. Failures: "Failed to decode attestation
// specification: " + the base64 decoder's message, or the protobuf decoder's
// message alone.
Result<proto::ConfigurationElement> attestation_element(std::string element_id,
                                                        std::string_view attestation_proto_base64);

}  // namespace tamric::compiler
