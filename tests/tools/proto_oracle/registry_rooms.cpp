// Data rooms, commits and attestation specifications in the registry.
#include "oracle.h"

namespace tamric::proto::oracle {

void add_room_messages(Registry& r) {
  r.add<DataRoom>();
  r.add<ConfigurationCommit>();
  r.add<AttestationSpecification>();
}

template void Registry::add<DataRoom>();
template void Registry::add<ConfigurationCommit>();
// Not added by name above, but oracle.h declares it extern, so a unit that reaches it through a
// table links against this definition.
template void Registry::add<DataRoomConfiguration>();
template void dump_message(std::string&, const DataRoom&);
template void dump_message(std::string&, const ConfigurationCommit&);
template void dump_message(std::string&, const DataRoomConfiguration&);

}  // namespace tamric::proto::oracle
