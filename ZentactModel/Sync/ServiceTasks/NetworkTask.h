#pragma once
// NetworkTask: a task that talks to a peer over a stream connection in a blocking
// request-and-reply style. The task writes a packet, blocks itself in the task manager
// and is unblocked by the socket's completion callbacks once the whole reply was read.
// Each packet is a 4-byte unsigned length in network byte order and that many bytes of
// body. A length above the packet cap (a setting, 64 MiB by default) ends the exchange
// like a bogus first length: a peer must not make us read gigabytes.
//
// Tags: reads carry the number of packets still to read (the current one included);
// writes say what follows: -1 unblock, 0 disconnect once written, n > 0 read n packets.
//
// Threads: the socket calls back on its own thread; blocking and unblocking go through
// the task manager. One exchange is in flight per task.

#include "ZentactModel/Sync/ServiceTasks/ServiceTask.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>

namespace zentact {

// The connection a network task drives: reads of an exact length and writes, each with a
// time-out and a tag handed back by the completion callbacks of the delegate.
class PacketSocket {
public:
  class Delegate {
  public:
    virtual ~Delegate() = default;
    virtual void socketDidReadData(PacketSocket& socket, const QByteArray& data, long tag) = 0;
    virtual void socketDidWriteData(PacketSocket& socket, long tag) = 0;
  };
  virtual ~PacketSocket() = default;
  virtual void setDelegate(std::weak_ptr<Delegate> delegate) = 0;
  virtual void readDataToLength(std::uint64_t length, double timeout, long tag) = 0;
  virtual void writeData(const QByteArray& data, double timeout, long tag) = 0;
  virtual void disconnectAfterWriting() = 0;
  virtual void disconnect() = 0;
};

class NetworkTask : public ServiceTask, public PacketSocket::Delegate {
public:
  // The largest first packet of an exchange that is taken as our protocol (a TLS peer on
  // a plain socket sends far more).
  static constexpr std::uint32_t kInitialPacketLimit = 10000;
  static std::uint64_t maximumPacketLength();
  static void setMaximumPacketLength(std::uint64_t bytes);

  double timeout() const { return timeout_; }
  void setTimeout(double seconds) { timeout_ = seconds; }
  const std::shared_ptr<PacketSocket>& socket() const { return socket_; }
  void setSocket(std::shared_ptr<PacketSocket> socket);
  const QList<QByteArray>& packets() const { return packets_; }
  bool socketIOBlocked() const { return socketIOBlocked_; }

  void sendRequestGetResponseAndBlock(const QByteArray& data);
  void sendResponseAndBlock(const QByteArray& data, bool thenDisconnect);
  void readPacketsAndBlock(long count, bool initialPacket);

  void socketDidReadData(PacketSocket& socket, const QByteArray& data, long tag) override;
  void socketDidWriteData(PacketSocket& socket, long tag) override;
  void terminate() override;

  // The big-endian length at the start of the data (at least 4 bytes).
  static std::uint32_t packetLength(const QByteArray& data);

private:
  void endExchange();

  double timeout_ = 30.0;
  std::shared_ptr<PacketSocket> socket_;
  QList<QByteArray> packets_;
  bool readingPacketLength_ = false;
  bool initialPacket_ = false;
  bool socketIOBlocked_ = false;
};

} // namespace zentact
