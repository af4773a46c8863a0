// A room's nodes by node id, as the room compilers build it and the commit
// compile context keeps it.
#pragma once

#include <map>
#include <string>

namespace tamric::data_science::shared {

// Ordered, like every map the compilers keep, so that iterating it can never
// make two compilations of the same input differ.
template <typename Node>
using NodeMap = std::map<std::string, Node>;

}  // namespace tamric::data_science::shared
