#pragma once
// The request gate of the local MCP endpoint: decides whether one complete HTTP request
// may reach the automation tool service (target, Host, Origin, bearer key, method,
// content type, in that order) and turns the tool service's answer into the reply.
//
// Threads: main thread only (built, called, updated and stopped there). `respond` is
// called on the main thread and may complete later; several calls can be in flight.
// The service is shared: a pending call keeps it alive until the call completes.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>

namespace zentact {

// The largest request body the endpoint reads, and the largest reply body it sends.
inline constexpr qint64 kContactsMCPMaximumBodyBytes = 8'388'608;
inline constexpr const char* kContactsMCPVersion = "1.0.0";
// Where clients are sent for documentation; a build setting.
#ifndef ZENTACT_MCP_DOCUMENTATION_URL
#define ZENTACT_MCP_DOCUMENTATION_URL "https://zentact.ostrel.com/automation/mcp"
#endif
inline constexpr const char* kContactsMCPDocumentationURL = ZENTACT_MCP_DOCUMENTATION_URL;

enum class ContactsMCPError { unavailable, invalidProxy };
// Thrown as basis::ErrorException with domain "ContactsMCPError" and the texts users see.
[[noreturn]] void throwContactsMCPError(ContactsMCPError error);
QString contactsMCPErrorDescription(ContactsMCPError error);

using ContactsHTTPHeaders = QList<QPair<QByteArray, QByteArray>>;

struct ContactsHTTPRequestHead {
  QByteArray method;
  QByteArray target;
  ContactsHTTPHeaders headers; // as received, in order
};

struct ContactsHTTPReply {
  int status = 0;
  ContactsHTTPHeaders headers;
  QByteArray body;
};

// The standard reason phrase, or an empty text for codes without one.
QByteArray contactsHTTPReasonPhrase(int status);

class ContactsMCPService : public std::enable_shared_from_this<ContactsMCPService> {
public:
  using RespondDone = std::function<void(int status, std::optional<QByteArray> body)>;
  // Answers one request body with the protocol versions the client sent.
  using Respond = std::function<void(const QByteArray& body, const QStringList& protocolVersions,
                                     std::stop_token cancellation, RespondDone done)>;

  // Throws ContactsMCPError::unavailable for an empty key.
  static std::shared_ptr<ContactsMCPService> create(const QString& accessKey,
                                                    std::optional<QUrl> publicEndpoint,
                                                    std::function<void()> observed,
                                                    Respond respond);

  // Calls `done` exactly once, now or later, on the main thread.
  void handle(const ContactsHTTPRequestHead& head, quint16 port, const QByteArray& body,
              std::function<void(ContactsHTTPReply)> done);

  // Whether one Authorization value carries the access key (constant-time compare).
  bool isAuthorized(const QByteArray& value) const;
  // Cancels the calls in flight, then takes the new key (not checked for emptiness:
  // an empty key refuses every request) and public endpoint.
  void update(const QString& accessKey, std::optional<QUrl> publicEndpoint);
  void cancelAll();
  // After this every request is answered 503; in-flight calls are cancelled.
  void deactivate();
  std::size_t callsInFlight() const { return calls_.size(); }

  // The public reverse-proxy address in its normal form; none for a blank text.
  // Throws ContactsMCPError::invalidProxy.
  static std::optional<QUrl> validatedPublicEndpoint(const QString& text);

private:
  ContactsMCPService(QByteArray accessKey, std::optional<QUrl> publicEndpoint,
                     std::function<void()> observed, Respond respond);
  std::optional<ContactsHTTPReply> refusal(const ContactsHTTPRequestHead& head, quint16 port) const;
  QByteArray publicOrigin() const;

  QByteArray accessKey_;
  std::optional<QUrl> publicEndpoint_;
  std::function<void()> observed_;
  Respond respond_;
  bool active_ = true;
  std::uint64_t nextCall_ = 0;
  std::map<std::uint64_t, std::stop_source> calls_;
};

// The bytes of the bundled tool catalog. Throws ContactsMCPError::unavailable when it
// is missing.
QByteArray loadContactsMCPToolMetadata();

} // namespace zentact
