#include "ContactsMCPHTTP/ContactsMCPHTTPServer.h"

#include "basis/core/Error.h"
#include "basis/dispatch/DispatchQueue.h"

#include <llhttp.h>
#include <asio.hpp>

#include <array>
#include <future>
#include <set>
#include <thread>

namespace zentact {

namespace {

constexpr double kIdleSeconds = 30.0;
// Request line and header lines together; llhttp itself sets no bound.
constexpr std::size_t kMaximumHeadBytes = 64 * 1024;

[[noreturn]] void throwSystemError(const std::error_code& error) {
  throw basis::ErrorException(
      basis::Error::withDescription(QStringLiteral("NSPOSIXErrorDomain"), error.value(),
                                    QString::fromStdString(error.message())));
}

class Connection;

} // namespace

struct ContactsMCPHTTPServer::Loop {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor{io};
  std::set<std::shared_ptr<Connection>> connections; // event-loop thread only
  std::shared_ptr<ContactsMCPService> service;
  basis::DispatchQueue timers{QStringLiteral("com.ostrel.zentact.mcp.idle")};
  std::thread thread;

  void accept(const std::shared_ptr<Loop>& self);
};

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
public:
  using Loop = ContactsMCPHTTPServer::Loop;

  Connection(const std::shared_ptr<Loop>& loop, asio::ip::tcp::socket socket)
      : loop_(loop.get()), weakLoop_(loop), socket_(std::move(socket)) {
    llhttp_settings_init(&settings_);
    settings_.on_url = &Connection::onURL;
    settings_.on_header_field = &Connection::onHeaderField;
    settings_.on_header_value = &Connection::onHeaderValue;
    settings_.on_headers_complete = &Connection::onHeadersComplete;
    settings_.on_body = &Connection::onBody;
    settings_.on_message_complete = &Connection::onMessageComplete;
    llhttp_init(&parser_, HTTP_REQUEST, &settings_);
    parser_.data = this;
  }

  void start() {
    armIdleTimer();
    read();
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    finishedReading_ = true;
    std::error_code ignored;
    socket_.shutdown(asio::socket_base::shutdown_both, ignored);
    socket_.close(ignored);
    loop_->connections.erase(shared_from_this());
  }

  void writeReply(ContactsHTTPReply reply, bool drainAfterwards = false) {
    if (closed_) return;
    finishedReading_ = true;
    reply.headers.append(
        qMakePair(QByteArray("Content-Length"), QByteArray::number(reply.body.size())));
    reply.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    auto bytes = std::make_shared<QByteArray>();
    bytes->reserve(256 + reply.body.size());
    bytes->append("HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                  contactsHTTPReasonPhrase(reply.status) + "\r\n");
    for (const auto& [name, value] : reply.headers) bytes->append(name + ": " + value + "\r\n");
    bytes->append("\r\n");
    bytes->append(reply.body);
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(bytes->constData(), bytes->size()),
                      [self, bytes, drainAfterwards](std::error_code error, std::size_t) {
                        if (error || !drainAfterwards) return self->close();
                        // A refused client may still be sending; closing with unread bytes
                        // would reset the connection and could lose the reply on its way.
                        std::error_code ignored;
                        self->socket_.shutdown(asio::socket_base::shutdown_send, ignored);
                        self->armIdleTimer(true);
                        self->discard();
                      });
  }

private:
  void read() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(buffer_), [self](std::error_code error, std::size_t n) {
      if (self->closed_) return;
      if (error) return self->close();
      self->feed(n);
      if (!self->finishedReading_) self->read();
    });
  }

  void discard() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(buffer_), [self](std::error_code error, std::size_t) {
      if (self->closed_) return;
      if (error) return self->close();
      self->discard();
    });
  }

  void feed(std::size_t n) {
    const llhttp_errno_t result = llhttp_execute(&parser_, buffer_.data(), n);
    if (result == HPE_OK || result == HPE_PAUSED || finishedReading_) return;
    writeReply(ContactsHTTPReply{400, {}, {}}, true);
  }

  // The idle timer: each decoded request part starts a new period; a period that ends
  // while the request is still being read (or a refused client is still sending)
  // closes the connection.
  void armIdleTimer(bool evenAfterReading = false) {
    const std::uint64_t generation = ++generation_;
    std::weak_ptr<Connection> weak = weak_from_this();
    std::weak_ptr<Loop> loop = weakLoop_;
    loop_->timers.asyncAfter(kIdleSeconds, [weak, loop, generation, evenAfterReading] {
      auto strongLoop = loop.lock();
      if (!strongLoop) return;
      asio::post(strongLoop->io, [weak, generation, evenAfterReading] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        if (!self->finishedReading_ || evenAfterReading) self->close();
      });
    });
  }

  bool headTooLarge(std::size_t more) {
    headBytes_ += more;
    if (headBytes_ <= kMaximumHeadBytes) return false;
    writeReply(ContactsHTTPReply{400, {}, {}}, true);
    return true;
  }

  static Connection& of(llhttp_t* parser) { return *static_cast<Connection*>(parser->data); }

  static int onURL(llhttp_t* parser, const char* at, std::size_t length) {
    auto& c = of(parser);
    if (c.headTooLarge(length)) return HPE_PAUSED;
    c.building_.target.append(at, static_cast<qsizetype>(length));
    return HPE_OK;
  }

  static int onHeaderField(llhttp_t* parser, const char* at, std::size_t length) {
    auto& c = of(parser);
    if (c.headTooLarge(length)) return HPE_PAUSED;
    if (c.inValue_ || c.building_.headers.isEmpty()) {
      c.building_.headers.append(qMakePair(QByteArray(), QByteArray()));
      c.inValue_ = false;
    }
    c.building_.headers.back().first.append(at, static_cast<qsizetype>(length));
    return HPE_OK;
  }

  static int onHeaderValue(llhttp_t* parser, const char* at, std::size_t length) {
    auto& c = of(parser);
    if (c.headTooLarge(length)) return HPE_PAUSED;
    c.inValue_ = true;
    c.building_.headers.back().second.append(at, static_cast<qsizetype>(length));
    return HPE_OK;
  }

  static int onHeadersComplete(llhttp_t* parser) {
    auto& c = of(parser);
    c.building_.method = llhttp_method_name(static_cast<llhttp_method_t>(parser->method));
    for (auto& header : c.building_.headers) header.second = header.second.trimmed();
    c.head_ = std::move(c.building_);
    c.armIdleTimer();
    for (const auto& [name, value] : c.head_->headers) {
      if (name.compare("content-length", Qt::CaseInsensitive) != 0) continue;
      bool ok = false;
      const qulonglong length = value.toULongLong(&ok);
      if (ok && length > static_cast<qulonglong>(kContactsMCPMaximumBodyBytes)) {
        c.writeReply(ContactsHTTPReply{413, {}, {}}, true);
        return HPE_PAUSED;
      }
      break;
    }
    return HPE_OK;
  }

  static int onBody(llhttp_t* parser, const char* at, std::size_t length) {
    auto& c = of(parser);
    c.armIdleTimer();
    if (static_cast<qint64>(c.body_.size()) + static_cast<qint64>(length) >
        kContactsMCPMaximumBodyBytes) {
      c.body_.clear();
      c.writeReply(ContactsHTTPReply{413, {}, {}}, true);
      return HPE_PAUSED;
    }
    c.body_.append(at, static_cast<qsizetype>(length));
    return HPE_OK;
  }

  static int onMessageComplete(llhttp_t* parser) {
    auto& c = of(parser);
    std::error_code error;
    const auto local = c.socket_.local_endpoint(error);
    if (!c.head_ || error || local.port() == 0) {
      c.writeReply(ContactsHTTPReply{400, {}, {}}, true);
      return HPE_PAUSED;
    }
    c.finishedReading_ = true;
    c.dispatch(local.port());
    // Only the first request of a connection is answered.
    return HPE_PAUSED;
  }

  void dispatch(quint16 port) {
    std::weak_ptr<Connection> weak = weak_from_this();
    std::weak_ptr<Loop> loop = weakLoop_;
    basis::DispatchQueue::main().async(
        [service = loop_->service, head = *head_, port, body = std::move(body_), weak, loop] {
          service->handle(head, port, body, [weak, loop](ContactsHTTPReply reply) {
            auto strongLoop = loop.lock();
            if (!strongLoop) return;
            asio::post(strongLoop->io, [weak, reply = std::move(reply)]() mutable {
              // The peer may have gone while the call ran; then the reply is dropped.
              if (auto self = weak.lock()) self->writeReply(std::move(reply));
            });
          });
        });
  }

  // The loop owns its connections (and their pending handlers through its io_context),
  // so a connection only points back at it.
  Loop* loop_;
  std::weak_ptr<Loop> weakLoop_;
  asio::ip::tcp::socket socket_;
  llhttp_settings_t settings_;
  llhttp_t parser_;
  std::array<char, 64 * 1024> buffer_;
  ContactsHTTPRequestHead building_;
  std::optional<ContactsHTTPRequestHead> head_;
  QByteArray body_;
  std::size_t headBytes_ = 0;
  bool inValue_ = false;
  bool finishedReading_ = false;
  bool closed_ = false;
  std::uint64_t generation_ = 0;
};

} // namespace

void ContactsMCPHTTPServer::Loop::accept(const std::shared_ptr<Loop>& self) {
  std::weak_ptr<Loop> weak = self;
  acceptor.async_accept([weak](std::error_code error, asio::ip::tcp::socket socket) {
    auto loop = weak.lock();
    if (!loop || !loop->acceptor.is_open()) return;
    if (!error) {
      auto connection = std::make_shared<Connection>(loop, std::move(socket));
      loop->connections.insert(connection);
      connection->start();
    }
    loop->accept(loop);
  });
}

ContactsMCPHTTPServer::ContactsMCPHTTPServer(quint16 port, const QString& accessKey,
                                             std::optional<QUrl> publicEndpoint,
                                             std::function<void()> observed,
                                             ContactsMCPService::Respond respond)
    : service_(ContactsMCPService::create(accessKey, std::move(publicEndpoint), std::move(observed),
                                          std::move(respond))),
      loop_(std::make_shared<Loop>()) {
  loop_->service = service_;
  std::error_code error;
  const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  loop_->acceptor.open(endpoint.protocol(), error);
  if (!error) loop_->acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) loop_->acceptor.bind(endpoint, error);
  if (!error) loop_->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) throwSystemError(error);
  port_ = loop_->acceptor.local_endpoint(error).port();
  if (error || port_ == 0) throwContactsMCPError(ContactsMCPError::unavailable);
  loop_->accept(loop_);
  loop_->thread = std::thread([loop = loop_.get()] { loop->io.run(); });
}

std::unique_ptr<ContactsMCPHTTPServer> ContactsMCPHTTPServer::withExecutor(
    quint16 port, const QString& accessKey, std::optional<QUrl> publicEndpoint,
    std::function<void()> observed, automation::AutomationMCPToolService::Executor execute) {
  const QByteArray catalog = loadContactsMCPToolMetadata();
  auto tools = std::make_shared<automation::AutomationMCPToolService>(
      QStringLiteral("Zentact"), QString::fromLatin1(kContactsMCPVersion),
      QString::fromLatin1(kContactsMCPDocumentationURL), catalog, kContactsMCPMaximumBodyBytes,
      std::move(execute));
  return std::make_unique<ContactsMCPHTTPServer>(
      port, accessKey, std::move(publicEndpoint), std::move(observed),
      [tools](const QByteArray& body, const QStringList& versions, std::stop_token cancellation,
              ContactsMCPService::RespondDone done) {
        tools->reply(body, versions, std::move(cancellation),
                     [done = std::move(done)](automation::AutomationMCPToolService::Reply reply) {
                       done(reply.status, std::move(reply.body));
                     });
      });
}

ContactsMCPHTTPServer::~ContactsMCPHTTPServer() {
  stop();
}

void ContactsMCPHTTPServer::update(const QString& accessKey, std::optional<QUrl> publicEndpoint) {
  service_->update(accessKey, std::move(publicEndpoint));
}

void ContactsMCPHTTPServer::stop() {
  if (stopped_) return;
  stopped_ = true;
  service_->deactivate();
  std::promise<void> closed;
  asio::post(loop_->io, [loop = loop_.get(), &closed] {
    std::error_code ignored;
    loop->acceptor.close(ignored);
    auto connections = loop->connections;
    for (const auto& connection : connections) connection->close();
    closed.set_value();
  });
  closed.get_future().wait();
  loop_->io.stop();
  loop_->thread.join();
}

std::size_t ContactsMCPHTTPServer::connectionCount() const {
  if (stopped_) return 0;
  std::promise<std::size_t> count;
  asio::post(loop_->io,
             [loop = loop_.get(), &count] { count.set_value(loop->connections.size()); });
  return count.get_future().get();
}

} // namespace zentact
