// Driver responses in the registry.
#include "oracle.h"

namespace tamric::proto::oracle {

void add_response_messages(Registry& r) { r.add<GcgResponse>(); }

template void dump_message(std::string&, const GcgResponse&);

}  // namespace tamric::proto::oracle
