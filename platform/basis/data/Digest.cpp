#include "basis/data/Digest.h"

#include "basis/core/Error.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace basis {

QByteArray sha256(QByteArrayView data) {
  QByteArray digest(32, Qt::Uninitialized);
  unsigned int length = 0;
  if (EVP_Digest(data.data(), static_cast<size_t>(data.size()),
                 reinterpret_cast<unsigned char*>(digest.data()), &length, EVP_sha256(),
                 nullptr) != 1 ||
      length != 32)
    throw Exception(QStringLiteral("SHA-256 failed in the crypto library"));
  return digest;
}

QByteArray hmacSha256(QByteArrayView key, QByteArrayView message) {
  QByteArray code(32, Qt::Uninitialized);
  unsigned int length = 0;
  // An empty key still needs a valid pointer.
  static const unsigned char kNoKey = 0;
  const void* keyBytes = key.isEmpty() ? static_cast<const void*>(&kNoKey) : key.data();
  if (!HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(message.data()),
            static_cast<size_t>(message.size()), reinterpret_cast<unsigned char*>(code.data()),
            &length) ||
      length != 32)
    throw Exception(QStringLiteral("HMAC-SHA-256 failed in the crypto library"));
  return code;
}

} // namespace basis
