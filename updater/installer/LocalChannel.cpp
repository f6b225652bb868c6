#include "updater/installer/LocalChannel.h"

#include "basis/values/PropertyList.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zentact {
namespace {

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool readAll(int fd, char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

} // namespace

std::optional<PeerCredentials> peerCredentials(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
    return std::nullopt;
  return PeerCredentials{cred.pid, cred.uid, cred.gid};
}

bool writeFrame(int fd, const basis::Value& value) {
  QByteArray body;
  try {
    body = basis::writePropertyList(value, basis::PropertyListFormat::Binary);
  } catch (const std::exception&) {
    return false;
  }
  if (static_cast<std::uint64_t>(body.size()) > kMaxChannelFrameBytes) return false;
  const auto size = static_cast<std::uint32_t>(body.size());
  const char header[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
  return writeAll(fd, header, 4) &&
         writeAll(fd, body.constData(), static_cast<size_t>(body.size()));
}

std::optional<basis::Value> readFrame(int fd) {
  unsigned char header[4];
  if (!readAll(fd, reinterpret_cast<char*>(header), 4)) return std::nullopt;
  const std::uint32_t size = (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16) |
                             (std::uint32_t(header[2]) << 8) | header[3];
  if (size > kMaxChannelFrameBytes) return std::nullopt;
  QByteArray body(static_cast<qsizetype>(size), '\0');
  if (!readAll(fd, body.data(), size)) return std::nullopt;
  try {
    return basis::readPropertyList(body);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

} // namespace zentact
