// Data rooms, commits and attestation specifications in the registry.
#include "oracle.h"

namespace tamric::proto::oracle {

void add_room_messages(Registry& r) {
  r.add<DataRoom>();
  r.add<ConfigurationCommit>();
  r.add<AttestationSpecification>();
}

}  // namespace tamric::proto::oracle
