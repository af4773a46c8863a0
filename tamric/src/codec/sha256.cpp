/*
 * Computes SHA-256 through an OpenSSL digest context that each Sha256 object owns. The constructor
 * allocates and starts it, update feeds it and finish writes the digest; sha256 runs these for a
 * single piece. An OpenSSL failure ends in panic, so callers have no error to handle.
 */
#include "codec/sha256.h"

#include <openssl/evp.h>

#include "error.h"

namespace tamric::codec {

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
  if (ctx_ == nullptr || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr) != 1) {
    panic("SHA-256 initialisation failed");
  }
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

void Sha256::update(std::string_view bytes) {
  if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), bytes.data(), bytes.size()) != 1) {
    panic("SHA-256 update failed");
  }
}

// Call this once, as the last step: the finalised context takes no more data until it is
// initialised again, and only the constructor does that.
Sha256Digest Sha256::finish() {
  Sha256Digest out{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), out.data(), &len) != 1 || len != out.size()) {
    panic("SHA-256 finalisation failed");
  }
  return out;
}

Sha256Digest sha256(std::string_view bytes) {
  Sha256 h;
  h.update(bytes);
  return h.finish();
}

}  // namespace tamric::codec
