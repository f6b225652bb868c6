#include "ZentactModel/live-sync-guard/GoogleLiveSyncRESTMutationAuthority.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncNetworkBoundary.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncRequestTrace.h"
#include "basis/values/Json.h"

#include <nlohmann/json.hpp>

#include <QSet>

namespace zentact {

namespace {

// The body as a JSON object, or none.
std::optional<basis::Json> jsonObjectBody(const std::optional<QByteArray>& body) {
  if (!body || body->isEmpty()) return std::nullopt;
  try {
    basis::Json json = basis::parseJson(*body);
    if (json.is_object()) return json;
  } catch (const basis::JsonException&) {}
  return std::nullopt;
}

bool keySetEquals(const std::optional<basis::Json>& object, const QSet<QString>& keys) {
  if (!object || object->size() != static_cast<size_t>(keys.size())) return false;
  for (auto it = object->begin(); it != object->end(); ++it) {
    if (!keys.contains(QString::fromStdString(it.key()))) return false;
  }
  return true;
}

std::optional<QString> text(const basis::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

} // namespace

GoogleLiveSyncRESTMutationAuthority::GoogleLiveSyncRESTMutationAuthority(
    QString standingCalendarTitle, QString standingCalendarDescription, QString googleRESTHost)
    : standingCalendarTitle_(std::move(standingCalendarTitle)),
      standingCalendarDescription_(std::move(standingCalendarDescription)),
      googleRESTHost_(std::move(googleRESTHost)) {}

QStringList GoogleLiveSyncRESTMutationAuthority::testOnlyScopeViolations() const {
  std::lock_guard lock(mutex_);
  return violations_;
}

basis::Error GoogleLiveSyncRESTMutationAuthority::refusal(const QString& message) {
  {
    std::lock_guard lock(mutex_);
    violations_.append(message);
  }
  logError([&] { return QStringLiteral("Google live REST mutation authority: ") + message; });
  return basis::Error::withDescription(kErrorDomain, 1, message);
}

QString GoogleLiveSyncRESTMutationAuthority::resourceKey(const basis::Url& url) {
  return DAVLiveSyncRequestTrace::canonicalURLString(url);
}

QString GoogleLiveSyncRESTMutationAuthority::redactedDescription(const basis::Url& url) {
  return DAVLiveSyncNetworkBoundary::diagnosticDescription(url);
}

bool GoogleLiveSyncRESTMutationAuthority::isAPIURL(const basis::Url& url) const {
  const basis::UrlComponents c = basis::UrlComponents::fromUrl(url, true);
  return c.scheme() && c.scheme()->toLower() == QStringLiteral("https") && c.host() &&
         c.host()->toLower() == googleRESTHost_ && (!c.port() || *c.port() == 443) && !c.user() &&
         !c.password() && !c.fragment();
}

std::optional<basis::Error> GoogleLiveSyncRESTMutationAuthority::testOnlyValidationError(
    const net::URLRequest& request) {
  const QString method = request.httpMethod().toUpper();
  if (method == QStringLiteral("GET") || method == QStringLiteral("HEAD") ||
      method == QStringLiteral("OPTIONS")) {
    return std::nullopt;
  }
  const basis::Url& url = request.url();
  const QString resource = resourceKey(url);
  const QString origin = QStringLiteral("https://") + googleRESTHost_;
  const std::optional<basis::Json> body = jsonObjectBody(request.httpBody());
  const bool apiURL = isAPIURL(url);
  const QStringList segments = apiURL ? basis::UrlComponents::fromUrl(url, true).path().split(
                                            QLatin1Char('/'), Qt::SkipEmptyParts)
                                      : QStringList();

  if (method == QStringLiteral("POST")) {
    if (resource == origin + QStringLiteral("/calendar/v3/freeBusy")) return std::nullopt;
    if (resource == origin + QStringLiteral("/calendar/v3/calendars")) {
      const bool standing =
          keySetEquals(body, {QStringLiteral("summary"), QStringLiteral("description")}) &&
          text(*body, "summary") == standingCalendarTitle_ &&
          text(*body, "description") == standingCalendarDescription_;
      if (standing) return std::nullopt;
      return refusal(QStringLiteral(
          "Refused Google standing-calendar creation with changed or unreadable identity fields."));
    }
    const bool taskListCollection =
        apiURL && !url.query() &&
        segments == QStringList{QStringLiteral("tasks"), QStringLiteral("v1"),
                                QStringLiteral("users"), QStringLiteral("@me"),
                                QStringLiteral("lists")};
    if (taskListCollection) {
      const std::optional<QString> title = body ? text(*body, "title") : std::nullopt;
      if (keySetEquals(body, {QStringLiteral("title")}) && title &&
          title->startsWith(kReservedTaskTitlePrefix) &&
          title->size() > kReservedTaskTitlePrefix.size()) {
        return std::nullopt;
      }
      return refusal(QStringLiteral(
          "Refused Google Tasks list creation with changed or unreadable reserved identity."));
    }
  }
  if (method == QStringLiteral("PATCH")) {
    if (keySetEquals(body, {QStringLiteral("guestsCanModify")})) {
      return refusal(
          QStringLiteral("Refused fixture guest-edit PATCH because its resource, policy, or "
                         "version was not approved."));
    }
    if (keySetEquals(body, {QStringLiteral("location")})) {
      return refusal(
          QStringLiteral("Refused Google location PATCH because its resource, value, or version "
                         "was not approved."));
    }
    if (keySetEquals(body, {QStringLiteral("transparency")})) {
      return refusal(
          QStringLiteral("Refused Google transparency PATCH because its resource, value, or "
                         "version was not approved."));
    }
    if (keySetEquals(body, {QStringLiteral("colorId")}) ||
        keySetEquals(body, {QStringLiteral("eventLabelId")})) {
      return refusal(QStringLiteral("Refused Google event color PATCH without an exact approval."));
    }
  }
  if (method == QStringLiteral("POST") && apiURL) {
    const QString path = QLatin1Char('/') + segments.join(QLatin1Char('/'));
    if (path.endsWith(QStringLiteral("/events/watch")) ||
        path == QStringLiteral("/calendar/v3/channels/stop")) {
      return refusal(QStringLiteral(
          "Refused Google WebSub mutation; live tests do not create or alter push channels."));
    }
  }
  return refusal(QStringLiteral("Refused unapproved Google REST ") +
                 (method.isEmpty() ? QStringLiteral("UNKNOWN") : method) +
                 QStringLiteral(" mutation at ") + redactedDescription(url) + QLatin1Char('.'));
}

} // namespace zentact
