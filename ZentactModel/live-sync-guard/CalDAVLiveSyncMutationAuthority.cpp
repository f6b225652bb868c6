#include "ZentactModel/live-sync-guard/CalDAVLiveSyncMutationAuthority.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/live-sync-guard/CalDAVLiveSyncPayloads.h"
#include "ZentactModel/live-sync-guard/GoogleLiveSyncRESTMutationAuthority.h"

namespace zentact {

namespace {

// The permit refusals, by number; 0 and 1 are not permit refusals.
const QStringList kRefusals = {
    QString(),
    QString(),
    QStringLiteral("Refused exact invitation mutation; the permit allows only PUT or DELETE."),
    QStringLiteral("Refused exact invitation PUT without a text/calendar body."),
    QStringLiteral("Refused exact invitation PUT with a changed or unreadable VEVENT UID."),
    QStringLiteral("Refused standing VTODO mutation; the permit allows only create-if-absent PUT."),
    QStringLiteral("Refused standing VTODO overwrite; the request must use If-None-Match: * "
                   "without If-Match."),
    QStringLiteral("Refused standing VTODO creation without a text/calendar body."),
    QStringLiteral("Refused standing VTODO creation with a changed or unreadable UID or summary."),
    QStringLiteral("Refused exact COUNTER mutation; the permit allows only POST."),
    QStringLiteral("Refused exact COUNTER POST without a text/calendar body."),
    QStringLiteral("Refused exact COUNTER POST with changed scheduling identities."),
    QStringLiteral(
        "Refused exact COUNTER POST with a changed UID, iTIP method, or body scheduling identity."),
};

const QSet<QString>& readOnlyMethods() {
  static const QSet<QString> methods = {QStringLiteral("GET"), QStringLiteral("HEAD"),
                                        QStringLiteral("OPTIONS"), QStringLiteral("PROPFIND"),
                                        QStringLiteral("REPORT")};
  return methods;
}

bool hasCalendarContentType(const net::URLRequest& request) {
  const auto type = request.valueForHTTPHeaderField(QStringLiteral("Content-Type"));
  return type && type->toLower().startsWith(QStringLiteral("text/calendar"));
}

bool headerIsMailto(const net::URLRequest& request, const QString& header, const QString& address) {
  const auto value = request.valueForHTTPHeaderField(header);
  return value && value->compare(QStringLiteral("mailto:") + address, Qt::CaseInsensitive) == 0;
}

QString withFinalSlash(const QString& key) {
  return key.endsWith(QLatin1Char('/')) ? key : key + QLatin1Char('/');
}

} // namespace

CalDAVLiveSyncMutationAuthority::CalDAVLiveSyncMutationAuthority(
    QString requiredCalendarTitlePrefix,
    std::shared_ptr<DAVLiveSyncNetworkBoundary> networkBoundary, QSet<QString> approvedHomeSetURLs,
    QSet<QString> approvedCalendarURLs, QSet<QString> approvedSchedulingURLs)
    : requiredCalendarTitlePrefix_(std::move(requiredCalendarTitlePrefix)),
      networkBoundary_(std::move(networkBoundary)),
      approvedHomeSetURLs_(std::move(approvedHomeSetURLs)),
      approvedCalendarURLs_(std::move(approvedCalendarURLs)),
      approvedSchedulingURLs_(std::move(approvedSchedulingURLs)) {}

void CalDAVLiveSyncMutationAuthority::setStandingResourcePermit(
    CalDAVLiveSyncStandingResourcePermit permit) {
  std::lock_guard lock(mutex_);
  standingResourcePermit_ = std::move(permit);
}

void CalDAVLiveSyncMutationAuthority::addExactEventResourcePermit(
    CalDAVLiveSyncExactEventResourcePermit permit) {
  const QString key = calendarResourceKey(permit.resourceURL);
  std::lock_guard lock(mutex_);
  exactEventResourcePermits_.insert(key, std::move(permit));
}

void CalDAVLiveSyncMutationAuthority::addExactCounterPermit(
    CalDAVLiveSyncExactCounterPermit permit) {
  const QString key = calendarResourceKey(permit.resourceURL);
  std::lock_guard lock(mutex_);
  exactCounterPermits_.insert(key, std::move(permit));
}

QStringList CalDAVLiveSyncMutationAuthority::testOnlyScopeViolations() const {
  std::lock_guard lock(mutex_);
  return violations_;
}

QString CalDAVLiveSyncMutationAuthority::calendarResourceKey(const basis::Url& url) {
  basis::UrlComponents c = basis::UrlComponents::fromUrl(url, true);
  if (c.scheme()) c.setScheme(c.scheme()->toLower());
  if (const auto host = c.percentEncodedHost()) c.setPercentEncodedHost(host->toLower());
  if (c.scheme() == QStringLiteral("https") && c.port() == 443) c.setPort(std::nullopt);
  c.setPercentEncodedPath(
      QString(c.percentEncodedPath()).replace(QStringLiteral("%40"), QStringLiteral("@")));
  c.setFragment(std::nullopt);
  const auto key = c.url();
  return key ? key->absoluteString() : url.absoluteString();
}

basis::Error CalDAVLiveSyncMutationAuthority::recordViolation(const QString& message) {
  {
    std::lock_guard lock(mutex_);
    violations_.append(message);
  }
  logError([&] { return QStringLiteral("CalDAV live mutation scope: ") + message; });
  return basis::Error::withDescription(kErrorDomain, 1, message);
}

bool CalDAVLiveSyncMutationAuthority::isDirectChildOfApprovedHomeSet(
    const QString& collectionKey) const {
  for (const QString& home : approvedHomeSetURLs_) {
    if (!collectionKey.startsWith(home) || collectionKey.size() <= home.size()) continue;
    QString rest = collectionKey.mid(home.size());
    while (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    if (rest.isEmpty()) continue;
    rest.chop(1);
    if (!rest.contains(QLatin1Char('/'))) return true;
  }
  return false;
}

std::optional<basis::Error> CalDAVLiveSyncMutationAuthority::approvedHrefError(
    const basis::Url& url, const QString& operation, bool allowsCalendarItself) {
  const QString key = calendarResourceKey(url);
  {
    std::lock_guard lock(mutex_);
    for (const QString& calendar : approvedCalendarURLs_) {
      if ((allowsCalendarItself && key == calendar) ||
          (key.startsWith(calendar) && key.size() > calendar.size())) {
        return std::nullopt;
      }
    }
  }
  return recordViolation(QStringLiteral("Refused CalDAV ") + operation +
                         QStringLiteral(" outside approved test hrefs: ") + key + QLatin1Char('.'));
}

bool CalDAVLiveSyncMutationAuthority::isApprovedSchedulingHrefLocked(const QString& key) const {
  if (approvedSchedulingURLs_.contains(key)) return true;
  for (const QString& calendar : approvedCalendarURLs_) {
    if (key == calendar || (key.startsWith(calendar) && key.size() > calendar.size())) return true;
  }
  return false;
}

bool CalDAVLiveSyncMutationAuthority::mkcalendarBodyHasReservedDisplayName(
    const std::optional<QByteArray>& body) const {
  if (!body) return false;
  const auto names = caldavpayloads::parseDisplayNames(*body);
  if (!names) return false;
  for (const QString& name : *names) {
    if (name.startsWith(requiredCalendarTitlePrefix_)) return true;
  }
  return false;
}

std::optional<int> CalDAVLiveSyncMutationAuthority::exactEventPermitRefusal(
    const net::URLRequest& request, const CalDAVLiveSyncExactEventResourcePermit& permit) const {
  const QString method = request.httpMethod().toUpper();
  if (method == QStringLiteral("DELETE")) return std::nullopt;
  if (method != QStringLiteral("PUT")) return 2;
  if (!hasCalendarContentType(request)) return 3;
  if (!request.httpBody() || !caldavpayloads::isExactEventPayload(*request.httpBody(), permit.uid))
    return 4;
  return std::nullopt;
}

std::optional<int> CalDAVLiveSyncMutationAuthority::standingPermitRefusal(
    const net::URLRequest& request, const CalDAVLiveSyncStandingResourcePermit& permit) const {
  if (request.httpMethod().toUpper() != QStringLiteral("PUT")) return 5;
  const auto noneMatch = request.valueForHTTPHeaderField(QStringLiteral("If-None-Match"));
  if (!noneMatch || noneMatch->trimmed() != QStringLiteral("*")) return 6;
  if (request.valueForHTTPHeaderField(QStringLiteral("If-Match"))) return 6;
  if (!hasCalendarContentType(request)) return 7;
  if (!request.httpBody() ||
      !caldavpayloads::isStandingTaskPayload(*request.httpBody(), permit.uid, permit.summary)) {
    return 8;
  }
  return std::nullopt;
}

std::optional<int> CalDAVLiveSyncMutationAuthority::exactCounterPermitRefusal(
    const net::URLRequest& request, const CalDAVLiveSyncExactCounterPermit& permit) const {
  if (request.httpMethod().toUpper() != QStringLiteral("POST")) return 9;
  if (!hasCalendarContentType(request)) return 10;
  if (!headerIsMailto(request, QStringLiteral("Originator"), permit.originator) ||
      !headerIsMailto(request, QStringLiteral("Recipient"), permit.recipient)) {
    return 11;
  }
  if (!request.httpBody() ||
      !caldavpayloads::isExactCounterPayload(*request.httpBody(), permit.uid, permit.recipient,
                                             permit.originator)) {
    return 12;
  }
  return std::nullopt;
}

std::optional<basis::Error> CalDAVLiveSyncMutationAuthority::testOnlyValidationError(
    const net::URLRequest& request) {
  const QString method = request.httpMethod().toUpper();
  if (readOnlyMethods().contains(method)) return std::nullopt;
  const basis::Url& url = request.url();
  const QString key = calendarResourceKey(url);
  const auto refuse = [&](std::optional<int> refusal) -> std::optional<basis::Error> {
    if (!refusal) return std::nullopt;
    return recordViolation(kRefusals[*refusal]);
  };

  std::optional<CalDAVLiveSyncExactEventResourcePermit> event;
  std::optional<CalDAVLiveSyncStandingResourcePermit> standing;
  std::optional<CalDAVLiveSyncExactCounterPermit> counter;
  {
    std::lock_guard lock(mutex_);
    if (const auto it = exactEventResourcePermits_.constFind(key);
        it != exactEventResourcePermits_.cend())
      event = *it;
    standing = standingResourcePermit_;
    if (const auto it = exactCounterPermits_.constFind(key); it != exactCounterPermits_.cend())
      counter = *it;
  }
  if (event) return refuse(exactEventPermitRefusal(request, *event));
  if (standing && GoogleLiveSyncRESTMutationAuthority::resourceKey(url) ==
                      GoogleLiveSyncRESTMutationAuthority::resourceKey(standing->resourceURL)) {
    return refuse(standingPermitRefusal(request, *standing));
  }
  if (counter) return refuse(exactCounterPermitRefusal(request, *counter));

  if (method == QStringLiteral("MKCALENDAR")) {
    const QString collection = withFinalSlash(key);
    if (isDirectChildOfApprovedHomeSet(collection) &&
        mkcalendarBodyHasReservedDisplayName(request.httpBody())) {
      return std::nullopt;
    }
    return recordViolation(QStringLiteral("Refused CalDAV MKCALENDAR outside the approved home-set "
                                          "or reserved display-name prefix: ") +
                           collection + QLatin1Char('.'));
  }
  if (method == QStringLiteral("PROPPATCH"))
    return approvedHrefError(url, QStringLiteral("PROPPATCH"), true);
  if (method == QStringLiteral("PUT")) return approvedHrefError(url, QStringLiteral("PUT"), false);
  if (method == QStringLiteral("DELETE"))
    return approvedHrefError(url, QStringLiteral("DELETE"), true);
  if (method == QStringLiteral("MOVE")) {
    if (auto error = approvedHrefError(url, QStringLiteral("MOVE"), false)) return error;
    const auto header = request.valueForHTTPHeaderField(QStringLiteral("Destination"));
    const auto destination = header ? basis::Url::fromString(*header, url) : std::nullopt;
    if (!destination) {
      return recordViolation(
          QStringLiteral("Refused CalDAV MOVE without an absolute resolvable Destination header."));
    }
    return approvedHrefError(destination->absoluteUrl(), QStringLiteral("MOVE destination"), false);
  }
  if (method == QStringLiteral("POST")) {
    bool approved;
    {
      std::lock_guard lock(mutex_);
      approved = isApprovedSchedulingHrefLocked(key);
    }
    if (approved) return std::nullopt;
    return recordViolation(QStringLiteral("Refused CalDAV POST outside approved test hrefs: ") +
                           key + QLatin1Char('.'));
  }
  return recordViolation(QStringLiteral("Refused unclassified CalDAV write method ") +
                         (method.isEmpty() ? QStringLiteral("UNKNOWN") : method) +
                         QLatin1Char('.'));
}

void CalDAVLiveSyncMutationAuthority::testOnlyRecordSuccessfulMutation(
    const net::URLRequest& request) {
  if (request.httpMethod().toUpper() != QStringLiteral("MKCALENDAR")) return;
  if (testOnlyValidationError(request)) return;
  const QString collection = withFinalSlash(calendarResourceKey(request.url()));
  std::lock_guard lock(mutex_);
  approvedCalendarURLs_.insert(collection);
}

} // namespace zentact
