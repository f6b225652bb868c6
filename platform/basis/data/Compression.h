#pragma once
// One-shot zlib (RFC 1950) compression. Pure functions, any thread.

#include "basis/core/Error.h"

#include <QByteArray>
#include <QByteArrayView>

namespace basis {

class CompressionException : public Exception {
public:
  using Exception::Exception;
};

// level: 0 (store) to 9 (smallest), -1 for zlib's default.
QByteArray zlibCompress(QByteArrayView data, int level = -1);
// The bytes of one complete zlib stream. Throws CompressionException when the stream is
// damaged, truncated, followed by other bytes, or would expand beyond maxSize bytes
// (the caller's guard against small inputs that expand enormously).
QByteArray zlibUncompress(QByteArrayView data, qsizetype maxSize);

} // namespace basis
