#include "CardDAVSyncTaskSupport.h"

#include "GoogleLabelOptions.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/ServiceTasks/NetworkClients/CardDAV/CardDAVRequestClient.h"
#include "ZentactModel/Sync/ServiceTasks/RemoteServiceTask.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"
#include "ZentactModel/live-sync-guard/DAVLiveSyncResourceIdentity.h"
#include "basis/time/Clock.h"
#include "basis/url/Url.h"

#include <QUrl>
#include <QUuid>

#include <mutex>

namespace zentact {

namespace {

std::mutex hostsMutex;
CardDAVServiceHosts& hostsStorage() {
  static CardDAVServiceHosts hosts;
  return hosts;
}

bool isEmptyValue(const basis::Value& v) {
  if (const auto* s = v.stringIf()) return s->isEmpty();
  if (const auto* a = v.arrayIf()) return a->isEmpty();
  if (const auto* d = v.dictionaryIf()) return d->isEmpty();
  return false;
}

std::optional<basis::Url> absoluteHREF(const QString& href, const RemoteServiceMO& service) {
  auto parsed = basis::Url::fromString(href);
  if (parsed && parsed->scheme() && !parsed->scheme()->isEmpty()) return parsed->absoluteUrl();
  const auto baseText = service.url() ? service.url() : service.urlAlternate();
  if (!baseText) return std::nullopt;
  const auto base = basis::Url::fromString(*baseText);
  if (!base) return std::nullopt;
  auto resolved = basis::Url::fromString(href, base);
  if (!resolved) return std::nullopt;
  return resolved->absoluteUrl();
}

} // namespace

const CardDAVServiceHosts& cardDAVServiceHosts() {
  std::lock_guard lock(hostsMutex);
  return hostsStorage();
}

void setCardDAVServiceHosts(const CardDAVServiceHosts& hosts) {
  std::lock_guard lock(hostsMutex);
  hostsStorage() = hosts;
}

std::optional<QString> CardDAVSyncTaskSupport::serverAddress(const RemoteServiceMO& service) {
  if (auto typed = service.urlAlternate(); typed && !typed->isEmpty()) {
    if (!typed->startsWith(QStringLiteral("http")) && typed->contains(u'/'))
      return QStringLiteral("https://") + *typed;
    return typed;
  }
  if (auto url = service.url()) {
    const QUrl parsed(*url);
    if (parsed.isValid() && !parsed.host().isEmpty()) return parsed.host();
  }
  return std::nullopt;
}

QString CardDAVSyncTaskSupport::urlForDomain(const QString& domain,
                                             const std::optional<QString>& path, quint16 port,
                                             bool userSuppliedPort, bool ssl) {
  if (path && path->startsWith(QStringLiteral("http"), Qt::CaseInsensitive) &&
      (port == 0 || port == 80 || port == 443))
    return *path;
  QString portText;
  if (port != 0 && (userSuppliedPort || port != (ssl ? 443 : 80)))
    portText = u':' + QString::number(port);
  QString host = domain.trimmed();
  const QUrl asURL(host);
  if (asURL.isValid() && !asURL.host().isEmpty()) host = asURL.host();
  return (ssl ? QStringLiteral("https") : QStringLiteral("http")) + QStringLiteral("://") + host +
         portText + path.value_or(QString());
}

bool CardDAVSyncTaskSupport::supportsColor(const RemoteServiceMO& service) {
  return service.url().value_or(QString()).contains(cardDAVServiceHosts().fruuxDAVHost,
                                                    Qt::CaseInsensitive);
}

bool CardDAVSyncTaskSupport::tagsSyncAsGroupVCards(const basis::Value& explicitOverride,
                                                   const std::optional<QString>& davHeader,
                                                   bool isICloud, bool isGoogle, bool isFastDovi) {
  if (isICloud || isGoogle || isFastDovi) return true;
  if (!explicitOverride.isNull()) {
    const auto on = explicitOverride.toBool();
    const auto number = explicitOverride.toInt64();
    return !(on ? *on : number && *number != 0);
  }
  const QString dav = davHeader.value_or(QString()).toLower();
  if (dav.isEmpty()) return true;
  for (const char* marker : {"nextcloud-checksum-update", "nc-paginate", "oc-resource-sharing"})
    if (dav.contains(QString::fromUtf8(marker))) return false;
  return true;
}

bool CardDAVSyncTaskSupport::tagsSyncAsGroupVCardsForService(RemoteServiceMO* service) {
  if (!service || googleContactLabelsEnabled(*service)) return false;
  const auto data = RemoteServiceTask::appropriateSyncDataForService(*service, true);
  const auto dav = data.value(QStringLiteral("dav")).toString();
  return tagsSyncAsGroupVCards(
      service->readSyncOptionValueAsNumberForKey(QStringLiteral("ignoreMapTagsToGroups")), dav,
      service->isICloudCardDAV(), service->isGoogleCardDAV(), service->isFastDoviCardDAV());
}

bool CardDAVSyncTaskSupport::requiresStableCursorMemberReconciliation(
    const RemoteServiceMO& service) {
  for (const auto& address : {service.urlAlternate(), service.url()}) {
    if (!address) continue;
    const QUrl parsed(*address);
    const auto segments =
        QString::fromUtf8(parsed.path(QUrl::FullyEncoded).toUtf8()).split(u'/', Qt::SkipEmptyParts);
    if (segments.size() >= 2 &&
        segments[0].compare(QStringLiteral("SOGo"), Qt::CaseInsensitive) == 0 &&
        segments[1].compare(QStringLiteral("dav"), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

bool CardDAVSyncTaskSupport::pathIsEqualToPath(const QString& a, const QString& b) {
  const auto first = basis::Url::fromString(a);
  const auto second = basis::Url::fromString(b);
  if (!first || !second || !first->host() || !second->host()) return false;
  auto trimmed = [](QString path) {
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
  };
  return *first->host() == *second->host() && trimmed(first->path()) == trimmed(second->path());
}

bool CardDAVSyncTaskSupport::collectionHREFIsEquivalent(const QString& a, const QString& b,
                                                        const RemoteServiceMO& service) {
  const auto first = absoluteHREF(a, service);
  const auto second = absoluteHREF(b, service);
  if (!first || !second) return false;
  const auto one = DAVLiveSyncResourceIdentity::make(*first, true);
  const auto two = DAVLiveSyncResourceIdentity::make(*second, true);
  if (!one || !two) return false;
  return one->origin() == two->origin() && one->path() == two->path() &&
         one->query() == two->query();
}

std::optional<QString> CardDAVSyncTaskSupport::canonicalResourceIdentityForURLString(
    const QString& url) {
  const auto parsed = basis::Url::fromString(url);
  if (!parsed) return std::nullopt;
  const auto identity = DAVLiveSyncResourceIdentity::make(*parsed, false);
  if (!identity) return std::nullopt;
  return identity->canonicalValue();
}

bool CardDAVSyncTaskSupport::shouldRewriteAddMemberUIDFromLocationForService(
    const RemoteServiceMO& service) {
  return service.isGoogleCardDAV();
}

QString CardDAVSyncTaskSupport::remoteIDForContactHREF(const QString& href) {
  QString path = href;
  while (path.endsWith(u'/')) path.chop(1);
  return path.mid(path.lastIndexOf(u'/') + 1);
}

long long CardDAVSyncTaskSupport::getPropertyStatusAndValue(
    basis::Value* value, const QString& key, const basis::Value::Dictionary& response) {
  const long long status = response.value(QStringLiteral("status")).toInt64().value_or(0);
  const auto* propstats = response.value(QStringLiteral("propstat")).arrayIf();
  if (!propstats) return status;
  for (const auto& propstat : *propstats) {
    const auto* dict = propstat.dictionaryIf();
    if (!dict || !dict->contains(key)) continue;
    const auto& found = (*dict)[key];
    if (isEmptyValue(found)) return 0;
    if (value) *value = found;
    const long long own = dict->value(QStringLiteral("property status")).toInt64().value_or(0);
    return own != 0 ? own : status;
  }
  return status;
}

long long CardDAVSyncTaskSupport::getPropertyStatusAndValueFromResults(
    basis::Value* value, const QString& key, const basis::Value::Dictionary& results) {
  const auto* responses = results.value(QStringLiteral("multistatus")).arrayIf();
  if (!responses || responses->isEmpty()) return 0;
  const auto* first = responses->first().dictionaryIf();
  return first ? getPropertyStatusAndValue(value, key, *first) : 0;
}

std::optional<QString> CardDAVSyncTaskSupport::valueForHeader(
    const QString& name, const basis::Value::Dictionary& results) {
  const auto* headers = results.value(QStringLiteral("headers")).dictionaryIf();
  if (!headers) return std::nullopt;
  for (auto it = headers->begin(); it != headers->end(); ++it)
    if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value().toString();
  return std::nullopt;
}

QString CardDAVSyncTaskSupport::colorStringFromColor(const std::optional<QColor>& color) {
  const QColor c = color.value_or(QColor(Qt::black)).toRgb();
  return QStringLiteral("#%1%2%3FF")
      .arg(c.red(), 2, 16, QLatin1Char('0'))
      .arg(c.green(), 2, 16, QLatin1Char('0'))
      .arg(c.blue(), 2, 16, QLatin1Char('0'))
      .toUpper();
}

long long CardDAVSyncTaskSupport::sortOrderFromAccess(long long access) {
  switch (access) {
    case 4:
      return 1;
    case 3:
      return 2;
    case 2:
      return 3;
    default:
      return 0;
  }
}

bool CardDAVSyncTaskSupport::canChangeAddressBookProperties(long long access,
                                                            const std::optional<QString>& sharing) {
  return access == 4 || sharing == calendarServerName("shared");
}

bool CardDAVSyncTaskSupport::supportsAddressBookCreation(RemoteServiceMO* service,
                                                         long long* sortOrder) {
  if (!service) return false;
  if (sortOrder) *sortOrder = 1;
  if (service->isICloudCardDAV()) return false;
  const auto data = RemoteServiceTask::appropriateSyncDataForService(*service, true);
  const auto server = data.value(QStringLiteral("server")).toString();
  if (server == QStringLiteral("iCalServer") || server == QStringLiteral("LionServer"))
    return false;
  const auto* dav = data.value(QStringLiteral("dav")).stringIf();
  return dav && dav->contains(QStringLiteral("extended-mkcol"));
}

std::shared_ptr<RemoteServiceMO> CardDAVSyncTaskSupport::addService(
    const std::optional<QString>& login, const std::optional<QString>& password,
    const std::optional<QString>& serverAddress, long long serviceType,
    const std::optional<QString>& title, bool ssl, double syncInterval,
    const basis::Value& syncOptions) {
  const auto& hosts = cardDAVServiceHosts();
  std::optional<QString> address = serverAddress;
  if (address &&
      (address->contains(hosts.posteoNetHost) || address->contains(hosts.posteoWWWPrefix)))
    address = hosts.posteoMainHost;
  logInfo([&] {
    return QStringLiteral("CardDAV service added with URL %1 (login: %2)")
        .arg(address.value_or(QString()), login.value_or(QString()));
  });
  auto manager = TaskManager::sharedManager();
  auto context = manager ? manager->mainContext() : nullptr;
  if (!context) throw basis::Exception(QStringLiteral("no main context for a new CardDAV account"));
  auto service = std::dynamic_pointer_cast<RemoteServiceMO>(
      context->insertNewObject(QStringLiteral("RemoteService")));
  service->setValue(QStringLiteral("uid"),
                    QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  service->setValue(QStringLiteral("serviceName"), kCardDAVServiceName);
  service->setLastSyncAttemptStartTime(basis::Clock::current().now());
  service->setValue(QStringLiteral("creationTime"), basis::Clock::current().now());
  service->setServiceTypeInt(serviceType);
  if (address) service->setValue(QStringLiteral("urlAlternate"), address->trimmed());
  if (login) service->setMaskedLogin(login->trimmed());
  if (title) service->setValue(QStringLiteral("title"), *title);
  service->setUseSSLBool(ssl);
  std::optional<basis::Value::Dictionary> options = syncOptions.toDictionary();
  service->replaceSyncOptionsWith(options);
  service->setSyncIntervalDouble(syncInterval);
  service->setServiceEnabledBool(true);
  // The password goes to the keychain, never into the store.
  RemoteServiceTask::setPassword(password, *service, std::nullopt);
  if (!context->save())
    throw basis::Exception(QStringLiteral("the new CardDAV account could not be saved"));
  if (!manager->preferences() || !manager->preferences()->isAppOffline)
    manager->restartSyncTaskForRemoteService(service);
  manager->informDelegateRemoteServiceDidFinishConfiguringNewService(service);
  return service;
}

} // namespace zentact
