#pragma once
// SHA-256 digests and HMAC-SHA-256 message authentication codes (OpenSSL underneath).
// Pure functions, any thread.

#include <QByteArray>
#include <QByteArrayView>

namespace basis {

// The 32-byte digest.
QByteArray sha256(QByteArrayView data);
// The 32-byte code of the message under the key (any key length, RFC 2104).
QByteArray hmacSha256(QByteArrayView key, QByteArrayView message);

} // namespace basis
