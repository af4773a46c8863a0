// Decoding arbitrary bytes as a length-delimited UserAuth, the identity that
// callers hand in.
#include <cstddef>
#include <cstdint>

#include "driver/target.h"
#include "proto/identity.h"
#include "proto_fuzz.h"

namespace proto_user_auth_fuzz {

TAMRIC_FUZZ_TARGET(proto_user_auth_fuzz) {
  tamric::proto::fuzz::check_decoder<tamric::proto::UserAuth>(data, size);
  return 0;
}

}  // namespace proto_user_auth_fuzz
