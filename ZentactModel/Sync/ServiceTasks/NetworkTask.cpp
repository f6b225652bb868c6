// The blocking packet exchange of network tasks.

#include "NetworkTask.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"

#include <atomic>

namespace zentact {

namespace {

std::atomic<std::uint64_t> gMaximumPacketLength{64ull * 1024 * 1024};

} // namespace

std::uint64_t NetworkTask::maximumPacketLength() {
  return gMaximumPacketLength.load();
}

void NetworkTask::setMaximumPacketLength(std::uint64_t bytes) {
  gMaximumPacketLength.store(bytes);
}

std::uint32_t NetworkTask::packetLength(const QByteArray& data) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
  return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
         (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

void NetworkTask::setSocket(std::shared_ptr<PacketSocket> socket) {
  socket_ = std::move(socket);
  if (socket_)
    socket_->setDelegate(std::static_pointer_cast<PacketSocket::Delegate>(
        std::static_pointer_cast<NetworkTask>(shared_from_this())));
}

void NetworkTask::sendRequestGetResponseAndBlock(const QByteArray& data) {
  if (data.isEmpty() || !socket_) return;
  socketIOBlocked_ = true;
  block();
  socket_->writeData(data, timeout_, 1);
}

void NetworkTask::sendResponseAndBlock(const QByteArray& data, bool thenDisconnect) {
  if (data.isEmpty() || !socket_) return;
  socketIOBlocked_ = true;
  block();
  socket_->writeData(data, timeout_, thenDisconnect ? 0 : -1);
}

void NetworkTask::readPacketsAndBlock(long count, bool initialPacket) {
  packets_.clear();
  if (count <= 0 || !socket_) return;
  readingPacketLength_ = true;
  initialPacket_ = initialPacket;
  socketIOBlocked_ = true;
  block();
  socket_->readDataToLength(4, timeout_, count);
}

void NetworkTask::endExchange() {
  socketIOBlocked_ = false;
  unblock();
}

void NetworkTask::socketDidReadData(PacketSocket& socket, const QByteArray& data, long tag) {
  const bool wasLength = readingPacketLength_;
  readingPacketLength_ = !readingPacketLength_;
  if (wasLength) {
    if (data.size() < 4) {
      endExchange();
      return;
    }
    const std::uint32_t length = packetLength(data);
    const bool initial = initialPacket_;
    initialPacket_ = false;
    if ((initial && length > kInitialPacketLimit) || length > maximumPacketLength()) {
      logDetailed([] { return QStringLiteral("bogus packet length; probably SSL mismatch"); });
      endExchange();
      return;
    }
    socket.readDataToLength(length, timeout_, tag);
    return;
  }
  packets_.append(data);
  if (tag < 2) {
    endExchange();
    return;
  }
  socket.readDataToLength(4, timeout_, tag - 1);
}

void NetworkTask::socketDidWriteData(PacketSocket& socket, long tag) {
  if (tag < 0) {
    endExchange();
  } else if (tag > 0) {
    readPacketsAndBlock(tag, false);
  } else {
    socket.disconnectAfterWriting();
  }
}

void NetworkTask::terminate() {
  logDetailed([&] { return QStringLiteral("Terminate network task: %1").arg(uid()); });
  const bool blockedInIO = socketIOBlocked_ && isBlocked();
  if (socket_) {
    socket_->setDelegate({});
    socket_->disconnect();
  }
  ServiceTask::terminate();
  if (blockedInIO && isBlocked()) {
    socketIOBlocked_ = false;
    unblock();
  }
}

} // namespace zentact
