#pragma once
// The application's channel to its launcher service: one end of a Unix-domain socket
// pair; each message is a binary property list after its 4-byte big-endian length. The
// peer is known from the socket itself (SO_PEERCRED), never from what it says.
// Blocking calls on the caller's thread.

#include "basis/values/Value.h"

#include <sys/types.h>

#include <optional>

namespace zentact {

inline constexpr std::uint32_t kMaxChannelFrameBytes = 1u << 20;

struct PeerCredentials {
  pid_t processIdentifier = 0;
  uid_t userIdentifier = 0;
  gid_t groupIdentifier = 0;
};

std::optional<PeerCredentials> peerCredentials(int fd);
bool writeFrame(int fd, const basis::Value& value);
// None at the end of the stream, on a frame over the limit or one that is no property list.
std::optional<basis::Value> readFrame(int fd);

} // namespace zentact
