#pragma once
// GoogleLiveSyncRESTMutationAuthority: the live-run gate of the Google Calendar and Tasks
// REST requests. Reads always pass; a changing request passes only when it re-creates
// the run's standing test calendar with its exact identity, creates a task list under
// the reserved title prefix, or only asks for free/busy times. Single-field event PATCHes
// (guest policy, location, transparency, colour) are refused with their own messages,
// push channels with theirs, and everything else with a redacted generic refusal. Each
// refusal is an error of the authority's domain (code 1), kept in the violation list and
// logged. The system records no approvals, so no request beyond these ever passes.
//
// Thread-safety: any thread; one lock guards the violation list.

#include "basis/core/Error.h"
#include "net/http/URLRequest.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace zentact {

class GoogleLiveSyncRESTMutationAuthority {
public:
  inline static const QString kErrorDomain =
      QStringLiteral("com.ostrel.DayvexModel.GoogleLiveSyncRESTMutationAuthority");
  inline static const QString kReservedTaskTitlePrefix =
      QStringLiteral("Dayvex Live Sync Google Tasks ");
  inline static const QString kDefaultGoogleRESTHost = QStringLiteral("www.googleapis.com");

  // Both texts must be non-empty.
  GoogleLiveSyncRESTMutationAuthority(QString standingCalendarTitle,
                                      QString standingCalendarDescription,
                                      QString googleRESTHost = kDefaultGoogleRESTHost);

  // None when the request may be sent; never throws, never changes the request.
  std::optional<basis::Error> testOnlyValidationError(const net::URLRequest& request);
  QStringList testOnlyScopeViolations() const;

  // The canonical absolute URL text that identifies a resource.
  static QString resourceKey(const basis::Url& url);
  // Scheme, host and port of the URL, then "/<redacted-path>"; or "<redacted-url>".
  static QString redactedDescription(const basis::Url& url);

private:
  basis::Error refusal(const QString& message);
  bool isAPIURL(const basis::Url& url) const;

  const QString standingCalendarTitle_;
  const QString standingCalendarDescription_;
  const QString googleRESTHost_;
  mutable std::mutex mutex_;
  QStringList violations_;
};

} // namespace zentact
