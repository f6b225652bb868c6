#pragma once
// A scripted CardDAV server on loopback for the sync engine's tests of what Radicale and
// Xandikos do not do (shared books, owners, notifications, invitations, the me card): a
// principal, one home set and its collections, each answer written by the test, every
// request recorded.

#include "CardDAVTestSupport.h"

#include "ZentactModel/live-sync-guard/DAVLiveSyncNetworkBoundary.h"
#include "net/testing/LoopbackServer.h"

#include <QMap>

#include <mutex>

namespace carddavtest {

// One response of a multistatus: the href and the XML of its found properties (with the
// prefixes d: DAV:, c: CardDAV, cs: CalendarServer, f: fruux, s: SabreDAV).
struct ScriptedRow {
  QString href;
  QString props;
  // Properties answered 404, as empty elements.
  QString missing = {};
  // The response's own status line, when it has one ("HTTP/1.1 404 Not Found").
  QString status = {};
};

// The rows, then the extra XML (a sync-collection's new token).
inline QByteArray multistatus(const QList<ScriptedRow>& rows, const QString& extra = {}) {
  QString body = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:multistatus xmlns:d=\"DAV:\" "
      "xmlns:c=\"urn:ietf:params:xml:ns:carddav\" xmlns:cs=\"http://calendarserver.org/ns/\" "
      "xmlns:f=\"http://fruux.com/ns\" xmlns:s=\"http://sabredav.org/ns\">");
  for (const auto& row : rows) {
    body += QStringLiteral("<d:response><d:href>%1</d:href>").arg(row.href);
    if (!row.status.isEmpty()) body += QStringLiteral("<d:status>%1</d:status>").arg(row.status);
    if (!row.props.isEmpty())
      body += QStringLiteral(
                  "<d:propstat><d:prop>%1</d:prop><d:status>HTTP/1.1 200 OK</d:status>"
                  "</d:propstat>")
                  .arg(row.props);
    if (!row.missing.isEmpty())
      body += QStringLiteral(
                  "<d:propstat><d:prop>%1</d:prop><d:status>HTTP/1.1 404 Not Found"
                  "</d:status></d:propstat>")
                  .arg(row.missing);
    body += QStringLiteral("</d:response>");
  }
  body += extra + QStringLiteral("</d:multistatus>");
  return body.toUtf8();
}

inline net::LoopbackResponse xmlAnswer(int status, const QByteArray& body) {
  net::LoopbackResponse answer;
  answer.status = status;
  answer.addHeader("Content-Type", "application/xml; charset=utf-8");
  answer.body = body;
  return answer;
}

class ScriptedCardDAVServer {
public:
  using Answer = std::function<net::LoopbackResponse(const net::LoopbackRequest&)>;

  // The DAV header of every answer.
  QByteArray dav = "1, 2, 3, addressbook, extended-mkcol";

  ScriptedCardDAVServer() {
    server_.setHandler([this](const net::LoopbackRequest& request) { return answer(request); });
    principal = QStringLiteral(
        "<d:displayname>User</d:displayname>"
        "<c:addressbook-home-set><d:href>/home/</d:href>"
        "</c:addressbook-home-set>");
  }

  // The answer to the method at the path (the target without its query).
  void on(const QByteArray& method, const QString& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_.insert(method + ' ' + path.toUtf8(), std::move(answer));
  }
  void on(const QByteArray& method, const QString& path, int status, const QByteArray& body = {}) {
    on(method, path,
       [status, body](const net::LoopbackRequest&) { return xmlAnswer(status, body); });
  }
  // The collections under /home/, listed with Depth 1 after the home set itself.
  void setCollections(const QList<ScriptedRow>& rows) {
    QList<ScriptedRow> all = {{QStringLiteral("/home/"),
                               QStringLiteral("<d:resourcetype><d:collection/></d:resourcetype>")}};
    all += rows;
    on("PROPFIND", QStringLiteral("/home/"), 207, multistatus(all));
  }

  QList<net::LoopbackRequest> requests(const QByteArray& method = {},
                                       const QString& path = {}) const {
    QList<net::LoopbackRequest> found;
    for (const auto& request : server_.requests())
      if ((method.isEmpty() || request.method == method) &&
          (path.isEmpty() || pathOf(request) == path))
        found.append(request);
    return found;
  }
  QString url(const QString& path = QStringLiteral("/")) const { return server_.url(path); }

  // The principal's properties (answered at "/", the account's principal).
  QString principal;

private:
  static QString pathOf(const net::LoopbackRequest& request) {
    return QString::fromUtf8(request.target).section(u'?', 0, 0);
  }
  net::LoopbackResponse answer(const net::LoopbackRequest& request) {
    const QString path = pathOf(request);
    {
      std::lock_guard lock(mutex_);
      if (auto it = answers_.find(request.method + ' ' + path.toUtf8()); it != answers_.end()) {
        auto scripted = it.value()(request);
        scripted.addHeader("DAV", dav);
        return scripted;
      }
    }
    net::LoopbackResponse answer = net::LoopbackResponse::text(404, "not scripted");
    if (request.method == "PROPFIND" && path == u"/")
      answer = xmlAnswer(207, multistatus({{QStringLiteral("/"), principal}}));
    else if (request.method == "OPTIONS")
      answer = net::LoopbackResponse::text(200, {});
    // Books list no cards unless the test says otherwise.
    else if (request.method == "PROPFIND" || request.method == "REPORT")
      answer = xmlAnswer(207, multistatus({}));
    answer.addHeader("DAV", dav);
    return answer;
  }

  net::LoopbackServer server_;
  mutable std::mutex mutex_;
  QMap<QByteArray, Answer> answers_;
};

// An account of the scripted server: its URL is known, so a run starts at the principal.
class ScriptedCardDAVFixture : public CardDAVFixture {
protected:
  void makeAccount() {
    makeTask(server.url(QStringLiteral("/")), server.url(QString()));
    basis::Error error;
    task->testOnlyNetworkBoundary =
        DAVLiveSyncNetworkBoundary::makeLocal(*basis::Url::fromString(server.url()), &error);
  }
  // The sync data the last run saved.
  basis::Value::Dictionary savedSyncData() {
    main()->refreshAllObjects();
    return RemoteServiceTask::previousSyncDataForService(*service);
  }

  ScriptedCardDAVServer server;
};

} // namespace carddavtest
