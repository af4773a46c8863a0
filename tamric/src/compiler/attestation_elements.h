// The attestation-specification elements of the media and data lab rooms:
// an enclave specification's base64 text decoded into the element that
// names the enclave its nodes run on.
#pragma once

#include <string>
#include <string_view>

#include "error.h"
#include "proto/data_room.h"

namespace tamric::compiler {

inline constexpr std::string_view kAttestationDecodeErrorPrefix = "Failed to decode attestation specification: ";

// Decodes attestation_proto_base64 (standard alphabet) and then the
// length-delimited AttestationSpecification it holds, into an element with
// the id element_id. Fails with kAttestationDecodeErrorPrefix + the base64
// decoder's message, or with the protobuf decoder's text alone.
Result<proto::ConfigurationElement> attestation_element(std::string element_id,
                                                        std::string_view attestation_proto_base64);

}  // namespace tamric::compiler
