// Driver requests and their parts in the registry.
#include "oracle.h"

namespace tamric::proto::oracle {

void add_request_messages(Registry& r) {
  r.add<GcgRequest>();
  r.add<UserAuth>();
  r.add<DataRoomMetadata>();
}

template void dump_message(std::string&, const GcgRequest&);

}  // namespace tamric::proto::oracle
