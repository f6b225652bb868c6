#include "basis/data/Random.h"

#include "basis/core/Error.h"

#include <openssl/rand.h>

namespace basis {

namespace {

void fill(void* buffer, qsizetype count) {
  if (count <= 0) return;
  if (RAND_bytes(static_cast<unsigned char*>(buffer), static_cast<int>(count)) != 1)
    throw Exception(QStringLiteral("the secure random generator failed"));
}

} // namespace

QByteArray randomBytes(qsizetype count) {
  if (count < 0) throw Exception(QStringLiteral("randomBytes: negative count"));
  QByteArray bytes(count, Qt::Uninitialized);
  // RAND_bytes takes an int count; large requests go in pieces.
  constexpr qsizetype kChunk = 1 << 30;
  for (qsizetype done = 0; done < count; done += kChunk)
    fill(bytes.data() + done, std::min(kChunk, count - done));
  return bytes;
}

std::uint64_t randomUInt64() {
  std::uint64_t n;
  fill(&n, sizeof n);
  return n;
}

std::uint64_t randomUniform(std::uint64_t upperBound) {
  if (upperBound == 0) throw Exception(QStringLiteral("randomUniform: empty range"));
  // Draws below 2^64 mod upperBound would make the low results more likely; rejecting
  // them leaves a whole number of copies of [0, upperBound).
  const std::uint64_t threshold = (0 - upperBound) % upperBound;
  for (;;) {
    const std::uint64_t r = randomUInt64();
    if (r >= threshold) return r % upperBound;
  }
}

} // namespace basis
