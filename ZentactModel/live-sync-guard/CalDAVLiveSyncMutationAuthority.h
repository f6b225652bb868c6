#pragma once
// CalDAVLiveSyncMutationAuthority: the live-run gate of CalDAV requests. Calendars may be
// created only one level below an approved home with a display name under the reserved
// prefix; resources may change only inside approved calendars (which grow with each
// successful creation); scheduling posts only go to approved hrefs; and three permits
// allow exact single-resource requests (the standing task, invitation events, iTIP
// COUNTER replies). Each refusal is an error of the authority's domain (code 1), kept in
// the violation list and logged.
//
// Thread-safety: any thread; one lock guards the approved calendars and scheduling hrefs,
// the permits and the violations, and is never held while bodies are read or logged.

#include "ZentactModel/live-sync-guard/DAVLiveSyncNetworkBoundary.h"
#include "basis/core/Error.h"
#include "net/http/URLRequest.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace zentact {

struct CalDAVLiveSyncStandingResourcePermit {
  basis::Url resourceURL;
  QString uid;
  QString summary;
};
struct CalDAVLiveSyncExactEventResourcePermit {
  basis::Url resourceURL;
  QString uid;
};
struct CalDAVLiveSyncExactCounterPermit {
  basis::Url resourceURL;
  QString uid;
  QString originator; // without "mailto:"
  QString recipient;  // without "mailto:"
};

class CalDAVLiveSyncMutationAuthority {
public:
  inline static const QString kErrorDomain =
      QStringLiteral("com.ostrel.DayvexModel.CalDAVLiveSyncMutationAuthority");

  // Homes, calendars and scheduling hrefs as keys (calendarResourceKey), collections
  // with a final "/".
  CalDAVLiveSyncMutationAuthority(QString requiredCalendarTitlePrefix,
                                  std::shared_ptr<DAVLiveSyncNetworkBoundary> networkBoundary,
                                  QSet<QString> approvedHomeSetURLs,
                                  QSet<QString> approvedCalendarURLs,
                                  QSet<QString> approvedSchedulingURLs);

  void setStandingResourcePermit(CalDAVLiveSyncStandingResourcePermit permit);
  void addExactEventResourcePermit(CalDAVLiveSyncExactEventResourcePermit permit);
  void addExactCounterPermit(CalDAVLiveSyncExactCounterPermit permit);

  // None when the request may be sent; never throws, never changes the request.
  std::optional<basis::Error> testOnlyValidationError(const net::URLRequest& request);
  // A successful calendar creation makes the new calendar an approved one.
  void testOnlyRecordSuccessfulMutation(const net::URLRequest& request);
  QStringList testOnlyScopeViolations() const;

  // Lower-case scheme and host, no ":443" under https, "%40" written "@", no fragment.
  static QString calendarResourceKey(const basis::Url& url);

private:
  basis::Error recordViolation(const QString& message);
  bool isDirectChildOfApprovedHomeSet(const QString& collectionKey) const;
  std::optional<basis::Error> approvedHrefError(const basis::Url& url, const QString& operation,
                                                bool allowsCalendarItself);
  bool isApprovedSchedulingHrefLocked(const QString& key) const;
  bool mkcalendarBodyHasReservedDisplayName(const std::optional<QByteArray>& body) const;
  std::optional<int> exactEventPermitRefusal(
      const net::URLRequest& request, const CalDAVLiveSyncExactEventResourcePermit& permit) const;
  std::optional<int> standingPermitRefusal(
      const net::URLRequest& request, const CalDAVLiveSyncStandingResourcePermit& permit) const;
  std::optional<int> exactCounterPermitRefusal(
      const net::URLRequest& request, const CalDAVLiveSyncExactCounterPermit& permit) const;

  const QString requiredCalendarTitlePrefix_;
  const std::shared_ptr<DAVLiveSyncNetworkBoundary> networkBoundary_;
  const QSet<QString> approvedHomeSetURLs_;
  mutable std::mutex mutex_;
  QSet<QString> approvedCalendarURLs_;
  QSet<QString> approvedSchedulingURLs_;
  std::optional<CalDAVLiveSyncStandingResourcePermit> standingResourcePermit_;
  QHash<QString, CalDAVLiveSyncExactEventResourcePermit> exactEventResourcePermits_;
  QHash<QString, CalDAVLiveSyncExactCounterPermit> exactCounterPermits_;
  QStringList violations_;
};

} // namespace zentact
