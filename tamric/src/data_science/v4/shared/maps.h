// The collections that the v4 and v5 compilers build and consult.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data_science/node.h"
#include "data_science/participant.h"
#include "proto/data_room.h"

namespace tamric::data_science::v4::shared {

// Grows by appending only; its order is the compiled room's.
using Elements = std::vector<proto::ConfigurationElement>;
// Node id -> node; a repeated id keeps the later node.
using NodeMap = std::unordered_map<std::string, NodeV2>;
// Enclave specification id -> worker protocol.
using WorkerProtocols = std::unordered_map<std::string, std::uint32_t>;
// User -> participant; a repeated user keeps the later participant.
using ParticipantIndex = std::unordered_map<std::string, Participant>;

}  // namespace tamric::data_science::v4::shared
