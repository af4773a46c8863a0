// Turns the enclave specifications of a configuration or a commit into
// attestation-specification elements, remembering each one's worker protocol
// for the node compilers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "compiler/enclave_specification.h"
#include "error.h"
#include "proto/data_room.h"

namespace tamric::data_science::shared {

// Enclave specification id -> worker protocol version. Ordered, so that no
// compiler can let a run-dependent iteration order reach its output.
// Looked up by view (transparent comparison): no string is made per lookup.
using WorkerProtocols = std::map<std::string, std::uint32_t, std::less<>>;

// Decodes the specification's base64 attestation (a length-delimited
// AttestationSpecification; bytes after it are ignored) and appends one
// element whose id is the specification's id as it stands (data science rooms
// use no id prefix), then records id -> worker protocol, replacing an earlier
// entry. A repeated id thus gives a second element with the same id. On
// failure ("Failed to decode base64 attestation spec '<id>': ..." or
// "Failed to decode attestation spec '<id>': ...") neither collection changes.
Status add_enclave_specification(compiler::EnclaveSpecification specification,
                                 std::vector<proto::ConfigurationElement>& elements,
                                 WorkerProtocols& worker_protocols);

}  // namespace tamric::data_science::shared
