#pragma once
// DAVLiveSyncRequestTrace: the recorder of what the sync clients of a live run sent and
// what came back. Each request is classified when recorded (upper-cased method, canonical
// URL, the DAV operation its XML body names, the token a sync-collection report submits,
// the If-Match and Content-Type headers, a coarse endpoint kind); with a diagnostic label
// set, each recorded request also prints one "[live-sync-task-trace]" line on standard
// output. Responses are recorded apart and never matched to requests. Nothing fails.
//
// Thread-safety: any thread; one lock guards the lists and the label, and the
// classification and printing run outside it.

#include "basis/core/Error.h"
#include "net/http/HTTPURLResponse.h"
#include "net/http/URLRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace zentact {

struct DAVLiveSyncRequestRecord {
  QString method;
  QString canonicalURL;
  QString davOperation;
  std::optional<QString> submittedSyncToken;
  std::optional<QByteArray> requestBody;
  std::optional<QString> ifMatchHeader;
  std::optional<QString> contentTypeHeader;
  QString diagnosticEndpointKind;
};

struct DAVLiveSyncResponseRecord {
  // As the request has it, not upper-cased.
  QString method;
  QString requestURL;
  std::optional<net::HTTPURLResponse> response;
  std::optional<QByteArray> body;
  std::optional<basis::Error> error;
};

class DAVLiveSyncRequestTrace {
public:
  // Google's Calendar/Tasks REST host and Admin SDK host, which get endpoint kinds of
  // their own.
  inline static const QString kGoogleAPIsHost = QStringLiteral("www.googleapis.com");
  inline static const QString kGoogleAdminHost = QStringLiteral("admin.googleapis.com");

  void testOnlyRecord(const net::URLRequest& request);
  // Records nothing when both the response and the error are absent.
  void testOnlyRecordResponse(const net::URLRequest& request,
                              const std::optional<net::HTTPURLResponse>& response,
                              const std::optional<QByteArray>& body,
                              const std::optional<basis::Error>& error);

  QList<DAVLiveSyncRequestRecord> records() const;
  QList<DAVLiveSyncResponseRecord> responses() const;

  std::optional<QString> testOnlyDiagnosticLabel() const;
  void setTestOnlyDiagnosticLabel(const std::optional<QString>& label);

  // Lower-case scheme and host, no ":443" under https, no fragment; path and query as
  // written.
  static QString canonicalURLString(const basis::Url& url);
  static QString diagnosticEndpointKind(const basis::Url& url);

private:
  mutable std::mutex mutex_;
  QList<DAVLiveSyncRequestRecord> records_;
  QList<DAVLiveSyncResponseRecord> responses_;
  std::optional<QString> label_;
};

} // namespace zentact
