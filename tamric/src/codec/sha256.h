// SHA-256 digests (OpenSSL libcrypto).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tamric::codec {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view bytes);

// Incremental form, for digests over several pieces.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(std::string_view bytes);
  Sha256Digest finish();

 private:
  void* ctx_;
};

}  // namespace tamric::codec
