#pragma once
// Cryptographically secure randomness (the operating system's generator through
// OpenSSL). Any thread. A generator failure throws basis::Exception: no caller gets
// predictable bytes in place of random ones.

#include <QByteArray>
#include <cstdint>

namespace basis {

QByteArray randomBytes(qsizetype count);
std::uint64_t randomUInt64();
// A uniform draw from [0, upperBound), without modulo bias. upperBound 0 is an empty
// range and throws basis::Exception.
std::uint64_t randomUniform(std::uint64_t upperBound);

} // namespace basis
