#include "ZentactModel/live-sync-guard/DAVLiveSyncRequestTrace.h"

#include "ZentactModel/live-sync-guard/XMLEventParser.h"

#include <cstdio>

namespace zentact {

namespace {

const QString kDAVNamespace = QStringLiteral("DAV:");
const QString kSyncCollection = QStringLiteral("sync-collection");
const QString kSyncToken = QStringLiteral("sync-token");

// The root element's name and, for a sync-collection report, the text of its first
// direct DAV sync-token child.
class RequestXMLSemantics : public XMLEventHandler {
public:
  void startElement(const QString& localName, const QString& namespaceURI) override {
    if (depth_ == 0) rootOperation = localName.toLower();
    if (rootOperation == kSyncCollection && depth_ == 1 && !syncToken && !syncTokenDepth_ &&
        namespaceURI == kDAVNamespace && localName.toLower() == kSyncToken) {
      syncTokenDepth_ = 1;
      syncTokenText_.clear();
    }
    ++depth_;
  }
  void characters(const QString& text) override {
    if (syncTokenDepth_) syncTokenText_ += text;
  }
  void endElement(const QString& localName, const QString& namespaceURI) override {
    --depth_;
    if (namespaceURI == kDAVNamespace && localName.toLower() == kSyncToken && syncTokenDepth_ &&
        *syncTokenDepth_ == depth_) {
      syncToken = syncTokenText_.trimmed();
      syncTokenDepth_.reset();
    }
  }

  std::optional<QString> rootOperation;
  std::optional<QString> syncToken;

private:
  int depth_ = 0;
  std::optional<int> syncTokenDepth_;
  QString syncTokenText_;
};

} // namespace

void DAVLiveSyncRequestTrace::testOnlyRecord(const net::URLRequest& request) {
  DAVLiveSyncRequestRecord record;
  record.method = request.httpMethod().toUpper();
  RequestXMLSemantics semantics;
  const bool hasSemantics = request.httpBody() && parseXMLEvents(*request.httpBody(), semantics) &&
                            semantics.rootOperation;
  record.canonicalURL = canonicalURLString(request.url());
  record.davOperation = hasSemantics ? *semantics.rootOperation : record.method.toLower();
  if (hasSemantics && semantics.rootOperation == kSyncCollection) {
    record.submittedSyncToken = semantics.syncToken;
  }
  record.requestBody = request.httpBody();
  record.ifMatchHeader = request.valueForHTTPHeaderField(QStringLiteral("If-Match"));
  record.contentTypeHeader = request.valueForHTTPHeaderField(QStringLiteral("Content-Type"));
  record.diagnosticEndpointKind = diagnosticEndpointKind(request.url());

  std::optional<QString> label;
  {
    std::lock_guard lock(mutex_);
    records_.append(record);
    label = label_;
  }
  if (label) {
    const QByteArray line =
        ("[live-sync-task-trace] " + *label + " method=" + record.method +
         " operation=" + record.davOperation + " endpoint=" + record.diagnosticEndpointKind + "\n")
            .toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
  }
}

void DAVLiveSyncRequestTrace::testOnlyRecordResponse(
    const net::URLRequest& request, const std::optional<net::HTTPURLResponse>& response,
    const std::optional<QByteArray>& body, const std::optional<basis::Error>& error) {
  if (!response && !error) return;
  DAVLiveSyncResponseRecord record{request.httpMethod(), request.url().absoluteString(), response,
                                   body, error};
  std::lock_guard lock(mutex_);
  responses_.append(std::move(record));
}

QList<DAVLiveSyncRequestRecord> DAVLiveSyncRequestTrace::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

QList<DAVLiveSyncResponseRecord> DAVLiveSyncRequestTrace::responses() const {
  std::lock_guard lock(mutex_);
  return responses_;
}

std::optional<QString> DAVLiveSyncRequestTrace::testOnlyDiagnosticLabel() const {
  std::lock_guard lock(mutex_);
  return label_;
}

void DAVLiveSyncRequestTrace::setTestOnlyDiagnosticLabel(const std::optional<QString>& label) {
  std::lock_guard lock(mutex_);
  label_ = label;
}

QString DAVLiveSyncRequestTrace::canonicalURLString(const basis::Url& url) {
  basis::UrlComponents c = basis::UrlComponents::fromUrl(url, true);
  if (c.scheme()) c.setScheme(c.scheme()->toLower());
  if (const auto host = c.percentEncodedHost()) c.setPercentEncodedHost(host->toLower());
  if (c.scheme() == QStringLiteral("https") && c.port() == 443) c.setPort(std::nullopt);
  c.setFragment(std::nullopt);
  const std::optional<basis::Url> canonical = c.url();
  return canonical ? canonical->absoluteString() : url.absoluteString();
}

QString DAVLiveSyncRequestTrace::diagnosticEndpointKind(const basis::Url& url) {
  const std::optional<QString> host = url.host();
  if (host) {
    const QString lower = host->toLower();
    const QString path = basis::UrlComponents::fromUrl(url, true).path();
    if (lower == kGoogleAPIsHost) {
      if (path.startsWith(QStringLiteral("/tasks/v1/users/@me/lists"))) {
        return QStringLiteral("google-task-lists");
      }
      if (path.startsWith(QStringLiteral("/tasks/v1/lists/")))
        return QStringLiteral("google-tasks");
      if (path == QStringLiteral("/calendar/v3/users/me/calendarList")) {
        return QStringLiteral("google-calendar-list");
      }
      if (path == QStringLiteral("/calendar/v3/colors"))
        return QStringLiteral("google-calendar-colors");
      if (path.startsWith(QStringLiteral("/calendar/v3/calendars/")) &&
          path.endsWith(QStringLiteral("/events"))) {
        return QStringLiteral("google-calendar-events");
      }
    }
    if (lower == kGoogleAdminHost &&
        path == QStringLiteral("/admin/directory/v1/customer/my_customer/resources/calendars")) {
      return QStringLiteral("google-room-resources");
    }
  }
  QStringList components = url.pathComponents();
  components.removeAll(QStringLiteral("/"));
  if (components.isEmpty()) return QStringLiteral("dav-other");
  const qsizetype lastEvents = components.lastIndexOf(QStringLiteral("events"));
  if (lastEvents >= 0) {
    return lastEvents == components.size() - 1 ? QStringLiteral("calendar-collection")
                                               : QStringLiteral("calendar-resource");
  }
  if (components.last() == QStringLiteral("user")) return QStringLiteral("principal");
  return QStringLiteral("dav-other");
}

} // namespace zentact
