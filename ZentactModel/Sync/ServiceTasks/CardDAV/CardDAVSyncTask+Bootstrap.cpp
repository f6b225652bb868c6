// Discovery: from what the user typed (an address, a host with a port, or only a login)
// to the server's base URL and the user's principal, by probing known paths, following
// redirects and scanning ports.

#include "CardDAVSyncTask.h"

#include "ZentactModel/Accounts/AccountServices.h"
#include "ZentactModel/Accounts/RemoteServiceDuplicates.h"

#include "CardDAVSyncTaskSupport.h"
#include "VantoCore/Utilities/MiscCategories+Links.h"
#include "VantoCore/Utilities/MiscCategories+Strings.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"
#include "basis/url/Url.h"

#include <QUrl>

namespace zentact {

namespace {

constexpr std::array<quint16, 16> kPortScanOrder = {
    0, 443, 80, 8443, 8843, 8800, 8080, 8081, 8008, 5000, 5001, 5006, 5005, 5232, 38008, 38443};

bool isTLSPort(quint16 port) {
  switch (port) {
    case 443:
    case 5001:
    case 5006:
    case 8081:
    case 8181:
    case 8443:
    case 8843:
    case 38443:
      return true;
    default:
      return false;
  }
}

// The path probes after the server root, with whether they ask for the home set too; "%1"
// is the login.
struct PathProbe {
  const char* path;
  bool withHomeSet;
};
constexpr std::array<PathProbe, 17> kPathProbes = {{
    {"/", false},
    {"/addressbooks/", true},
    {"/addressbooks/dav/%1/user/", true},
    {"/addressbooks/users/%1/", false},
    {"/addressbooks/users/%1/contacts", false},
    {"/addressbooks/users/%1/addressbook", false},
    {"/addressbook/dav/%1/user/", false},
    {"/principals/", false},
    {"/principals/users/%1/", false},
    {"/carddav/", false},
    {"/carddav/v2", false},
    {"/remote.php/dav/addressbooks/users/%1/", false},
    {"/remote.php/nextcloud/dav/addressbooks/users/%1/", false},
    {"/remote.php/dav/principals/users/%1", false},
    {"/sabre/carddav.php/addressbooks/%1/", false},
    {"/carddav.php/addressbooks/%1/", false},
    {"/SOGo/dav/%1/", false},
}};

QString iCloudContactsHost(const QString& domain) {
  return cardDAVServiceHosts().iCloudContactsHostLabel + domain;
}

} // namespace

QString CardDAVSyncTask::serverDomain() {
  auto service = taskRemoteService();
  if (!service) return QString();
  if (auto typed = service->urlAlternate(); typed && !typed->isEmpty()) {
    const QUrl parsed(*typed);
    if (!parsed.host().isEmpty()) return parsed.host();
    const auto parts = parsed.path().split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? *typed : parts.first();
  }
  const QString login = service->maskedLogin().value_or(QString());
  const auto at = login.indexOf(u'@');
  if (at < 0) return QString();
  QString domain = login.mid(at + 1);
  if (domain.compare(kICloudLegacyMailDomain, Qt::CaseInsensitive) == 0) domain = kICloudDomain;
  return domain;
}

void CardDAVSyncTask::markResolving(bool on) {
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  basis::DispatchQueue::main().async([weak, on] {
    if (auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock()))
      task->setIsResolving(on);
  });
}

void CardDAVSyncTask::lookupService() {
  markResolving(true);
  inContext("lookupService", [this] {
    m_finishedDiscoveringAllOptions = false;
    m_serviceSSL = m_userSuppliedServiceSSL = m_useUserSuppliedPort = m_portScanning = false;
    m_skipWellKnownURL = m_bootstrapFoundRedirects = false;
    m_servicePort = m_userSuppliedServicePort = 0;
    m_portScan = 0;
    m_serviceDomain.reset();
    m_userSuppliedPrincipalPath.reset();
    m_bootstrapLastRedirectURL.reset();
    m_arrBootstrapCheckedRedirects.clear();
    auto service = taskRemoteService();
    if (!service) return;
    const auto address = CardDAVSyncTaskSupport::serverAddress(*service);
    auto hardWiredICloud = [&](const QString& domain) {
      m_serviceDomain = iCloudContactsHost(domain);
      m_serviceSSL = true;
      m_servicePort = 443;
      m_skipWellKnownURL = true;
      client_->alwaysUseCredentialsForTrustChallenges = true;
    };
    if (address && address->startsWith(QStringLiteral("http"))) {
      const bool tls = address->startsWith(QStringLiteral("https"));
      const QUrl parsed(*address);
      if (parsed.host().isEmpty() || parsed.path().isEmpty()) {
        service->setValue(QStringLiteral("urlAlternate"), basis::Value());
        next(&CardDAVSyncTask::lookupServiceResponse);
        return;
      }
      const auto domain = RemoteServiceMO::iCloudDomainForHost(parsed.host());
      if (domain) {
        hardWiredICloud(*domain);
        m_useUserSuppliedPort = true;
        next(&CardDAVSyncTask::lookupServiceResponse);
        return;
      }
      m_serviceDomain = parsed.host();
      m_servicePort = m_userSuppliedServicePort = static_cast<quint16>(std::max(0, parsed.port()));
      m_serviceSSL = m_userSuppliedServiceSSL = tls;
      if (m_servicePort != 0)
        m_useUserSuppliedPort = true;
      else
        m_servicePort = tls ? 443 : 80;
      QString path = parsed.path().trimmed();
      if (!path.endsWith(u'/')) path += u'/';
      if (path == u"/") {
        logDetailed([&] {
          return prefix() + QStringLiteral("bootstrap ignoring bogus user-entered principal path");
        });
        if (m_userSuppliedServicePort != 0)
          next(&CardDAVSyncTask::bootstrapFromWellKnownURL);
        else
          next(&CardDAVSyncTask::lookupServiceResponse);
        return;
      }
      m_userSuppliedPrincipalPath = path;
      logDetailed([&] {
        return prefix() +
               QStringLiteral("bootstrap taking user-entered principal path: %1").arg(path);
      });
      next(&CardDAVSyncTask::bootstrapFromUserProvidedPath);
      return;
    }
    if (address && (address->compare(kICloudDomain, Qt::CaseInsensitive) == 0 ||
                    address->compare(kICloudChinaDomain, Qt::CaseInsensitive) == 0)) {
      hardWiredICloud(address->toLower());
      next(&CardDAVSyncTask::lookupServiceResponse);
      return;
    }
    if (address && address->indexOf(u':') > 0) {
      const auto colon = address->indexOf(u':');
      m_serviceDomain = address->left(colon);
      m_servicePort = static_cast<quint16>(address->mid(colon + 1).toUInt());
      if (m_servicePort != 0)
        m_useUserSuppliedPort = true;
      else
        m_servicePort = address->toLower().startsWith(QStringLiteral("https")) ? 443 : 80;
      m_serviceSSL = isTLSPort(m_servicePort);
      m_portScan = 20;
      next(&CardDAVSyncTask::bootstrapFromWellKnownURL);
      return;
    }
    next(&CardDAVSyncTask::lookupServiceResponse);
  });
}

void CardDAVSyncTask::lookupServiceResponse() {
  inContext("lookupServiceResponse", [this] {
    // The request client's service lookup reports no host: the domain found so far stands.
    const QString domain = serverDomain();
    auto service = taskRemoteService();
    const auto iCloud = RemoteServiceMO::iCloudDomainForHost(domain);
    if (iCloud && (domain.compare(*iCloud, Qt::CaseInsensitive) == 0 ||
                   domain.compare(iCloudContactsHost(*iCloud), Qt::CaseInsensitive) == 0)) {
      m_serviceDomain = iCloudContactsHost(*iCloud);
      m_serviceSSL = true;
      m_servicePort = 443;
      m_portScan = 0;
      m_skipWellKnownURL = true;
    } else if (service && service->isFastDoviCardDAV()) {
      m_serviceDomain = cardDAVServiceHosts().fastDoviHost;
      m_serviceSSL = true;
      m_servicePort = 443;
      m_portScan = 0;
      m_useUserSuppliedPort = false;
    } else {
      if (!m_serviceDomain) m_serviceDomain = domain;
      logDetailed([&] {
        return prefix() +
               QStringLiteral("bootstrap lookup response, found domain: %1").arg(*m_serviceDomain);
      });
      m_portScan = 1;
      m_servicePort = kPortScanOrder[1];
      m_serviceSSL = isTLSPort(m_servicePort);
    }
    const auto& hosts = cardDAVServiceHosts();
    if (m_serviceDomain &&
        (m_serviceDomain->compare(hosts.googleDomain, Qt::CaseInsensitive) == 0 ||
         m_serviceDomain->compare(hosts.googleAPIHost, Qt::CaseInsensitive) == 0)) {
      m_serviceDomain = hosts.googleAPIHost;
      m_serviceSSL = true;
      m_servicePort = 443;
      m_portScan = 0;
      logDetailed([&] {
        return prefix() + QStringLiteral("bootstrap lookup using Google, no bootstrap needed");
      });
      const QString login = service ? service->maskedLogin().value_or(QString()) : QString();
      setServiceURL(QStringLiteral("/carddav/v1/principals/") +
                    stringByAddingPercentEscapes(login).value_or(login));
      return;
    }
    if (!m_serviceDomain || m_serviceDomain->isEmpty()) {
      giveupBootstrapping();
      return;
    }
    next(&CardDAVSyncTask::bootstrapFromWellKnownURL);
  });
}

QString CardDAVSyncTask::getCheckedServerRoot() {
  if (!m_serverRoot) m_serverRoot = QString();
  const QString scheme = m_serviceSSL ? QStringLiteral("https") : QStringLiteral("http");
  if (m_useUserSuppliedPort || m_portScanning)
    return QStringLiteral("%1:%2 %3").arg(scheme).arg(m_servicePort).arg(*m_serverRoot);
  return QStringLiteral("%1 %2").arg(scheme, *m_serverRoot);
}

void CardDAVSyncTask::bootstrapProbe(const QString& path, bool withHomeSet, StepMethod successor,
                                     bool keyed, double timeout) {
  m_serverRoot = path;
  if (keyed) {
    const QString key = getCheckedServerRoot();
    if (m_arrBootstrapCheckedRedirects.contains(key)) {
      logDetailed([&] { return prefix() + QStringLiteral("bootstrap skipping %1").arg(key); });
      next(successor);
      return;
    }
    m_arrBootstrapCheckedRedirects.append(key);
  }
  const QString url =
      CardDAVSyncTaskSupport::urlForDomain(m_serviceDomain.value_or(QString()), path, m_servicePort,
                                           m_useUserSuppliedPort || m_portScanning, m_serviceSSL);
  logDetailed(
      [&] { return prefix() + QStringLiteral("bootstrap %1 (%2)").arg(url).arg(m_servicePort); });
  m_nextBootstrapToTryState = successor;
  QStringList properties = {QStringLiteral("current-user-principal")};
  if (withHomeSet) properties.append(cardDAVName("addressbook-home-set"));
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  auto response = then(&CardDAVSyncTask::bootstrapResponse);
  client_->propfindXML(url, m_portScanning ? 1 : timeout, 0, properties, response,
                       onFailure(response));
}

void CardDAVSyncTask::bootstrapFromUserProvidedPath() {
  inContext("bootstrapFromUserProvidedPath", [this] {
    bootstrapProbe(m_userSuppliedPrincipalPath.value_or(QStringLiteral("/")), true,
                   &CardDAVSyncTask::lookupServiceResponse, false, 0);
  });
}

void CardDAVSyncTask::bootstrapFromWellKnownURL() {
  inContext("bootstrapFromWellKnownURL", [this] {
    if (m_skipWellKnownURL) {
      m_bootstrapPathIndex = 0;
      next(&CardDAVSyncTask::bootstrapFromPathIndex);
      return;
    }
    logDetailed([&] { return prefix() + QStringLiteral("bootstrap from well-known URL"); });
    const auto root = m_serverRoot;
    m_bootstrapPathIndex = 0;
    bootstrapProbe(QStringLiteral("/.well-known/carddav"), false,
                   &CardDAVSyncTask::bootstrapFromPathIndex, false, 8);
    m_serverRoot = root;
  });
}

void CardDAVSyncTask::bootstrapFromRedirect() {
  inContext("bootstrapFromRedirect", [this] {
    const QString key = getCheckedServerRoot();
    m_bootstrapPathIndex = 0;
    if (m_arrBootstrapCheckedRedirects.contains(key)) {
      next(&CardDAVSyncTask::bootstrapFromPathIndex);
      return;
    }
    m_arrBootstrapCheckedRedirects.append(key);
    const QString url = CardDAVSyncTaskSupport::urlForDomain(
        m_serviceDomain.value_or(QString()), *m_serverRoot, m_servicePort,
        m_useUserSuppliedPort || m_portScanning, m_serviceSSL);
    if (const QUrl parsed(url);
        parsed.isValid() && parsed.port(0) != m_servicePort && parsed.port(0) != 0)
      m_servicePort = static_cast<quint16>(parsed.port());
    m_bootstrapLastRedirectURL = m_serverRoot;
    logDetailed([&] { return prefix() + QStringLiteral("bootstrap from redirect: %1").arg(url); });
    m_nextBootstrapToTryState = &CardDAVSyncTask::bootstrapFromPathIndex;
    auto response = then(&CardDAVSyncTask::bootstrapResponse);
    client_->propfindXML(url, m_portScanning ? 1 : 8, 0, {QStringLiteral("current-user-principal")},
                         response, onFailure(response));
  });
}

void CardDAVSyncTask::bootstrapFromPathIndex() {
  inContext("bootstrapFromPathIndex", [this] {
    if (m_bootstrapPathIndex >= int(kPathProbes.size())) {
      bootstrapContinuePortScanOrFail();
      return;
    }
    const auto& probe = kPathProbes[m_bootstrapPathIndex++];
    QString path = QString::fromUtf8(probe.path);
    if (path.contains(QStringLiteral("%1"))) {
      auto service = taskRemoteService();
      QString login = service ? service->maskedLogin().value_or(QString()) : QString();
      if (m_stripDomainFromLogin && login.contains(u'@')) login = login.left(login.indexOf(u'@'));
      path = path.arg(login);
    }
    const StepMethod successor = m_bootstrapPathIndex >= int(kPathProbes.size())
                                     ? &CardDAVSyncTask::bootstrapContinuePortScanOrFail
                                     : &CardDAVSyncTask::bootstrapFromPathIndex;
    bootstrapProbe(path, probe.withHomeSet, successor, true, 8);
  });
}

void CardDAVSyncTask::appendBootstrapHomeSets(const basis::Value& value) {
  const auto* list = value.arrayIf();
  if (!list || list->isEmpty()) return;
  for (const auto& entry : *list)
    if (const auto* text = entry.stringIf())
      if (auto path = normalizedHomeSetPathFromString(*text);
          path && !m_bootstrapHomeSetPaths.contains(*path))
        m_bootstrapHomeSetPaths.append(*path);
  if (!m_bootstrapHomeSetPaths.isEmpty()) {
    basis::Value::Array array;
    for (const auto& path : m_bootstrapHomeSetPaths) array.append(path);
    syncData().insert(cardDAVName("addressbook-home-set"), array);
  }
}

void CardDAVSyncTask::bootstrapResponse() {
  inContext("bootstrapResponse", [this] {
    client_->logResponseDict = true;
    auto result = client_->unprocessedResultFromLastRequest();
    const StepMethod successor = m_nextBootstrapToTryState;
    auto goOn = [&] {
      if (successor)
        next(successor);
      else
        bootstrapContinuePortScanOrFail();
    };
    if (!result || !result->contains(QStringLiteral("status"))) {
      logDetailed([&] {
        return prefix() + QStringLiteral("bootstrap response nil, continue, scan or fail");
      });
      goOn();
      return;
    }
    const long long status = result->value(QStringLiteral("status")).toInt64().value_or(0);
    if (status == 301 || status == 302 || status == 303 || status == 307) {
      m_bootstrapFoundRedirects = true;
      const QString location =
          CardDAVSyncTaskSupport::valueForHeader(QStringLiteral("Location"), *result)
              .value_or(QString());
      QUrl parsed(location);
      QString target = location;
      if (parsed.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 &&
          m_serviceDomain) {
        parsed.setHost(*m_serviceDomain);
        target = parsed.toString();
      }
      m_serverRoot = target;
      logDetailed(
          [&] { return prefix() + QStringLiteral("bootstrap redirection to: %1").arg(target); });
      next(&CardDAVSyncTask::bootstrapFromRedirect);
      return;
    }
    if (status == 207) {
      basis::Value homes;
      const bool haveHomes = CardDAVSyncTaskSupport::getPropertyStatusAndValueFromResults(
                                 &homes, cardDAVName("addressbook-home-set"), *result) == 200;
      if (haveHomes) appendBootstrapHomeSets(homes);
      basis::Value principal;
      if (CardDAVSyncTaskSupport::getPropertyStatusAndValueFromResults(
              &principal, QStringLiteral("current-user-principal"), *result) == 200 &&
          principal.toString().value_or(QString()) != u"unauthenticated") {
        logDetailed([&] {
          return prefix() +
                 QStringLiteral("bootstrap current user pricipal: %1").arg(*principal.toString());
        });
        setServiceURL(principal.toString());
        return;
      }
      const auto first = homes.toArray()
                             .value_or(basis::Value::Array())
                             .value(0)
                             .toString()
                             .value_or(QString())
                             .trimmed();
      const auto url = result->value(QStringLiteral("url")).toString().value_or(QString());
      if (haveHomes && !first.isEmpty() && !url.isEmpty()) {
        logDetailed([&] {
          return prefix() +
                 QStringLiteral("bootstrap will end, found calendar home set: %1 from URL: %2")
                     .arg(first, url);
        });
        setServiceURL(url);
        return;
      }
      logDetailed([&] {
        return prefix() + QStringLiteral("bootstrap continue, user principal not found");
      });
      goOn();
      return;
    }
    if (status == 401 && !m_stripDomainFromLogin &&
        successor == &CardDAVSyncTask::bootstrapContinuePortScanOrFail) {
      logDetailed([&] { return prefix() + QStringLiteral("bootstrap .wellknown retry"); });
      m_stripDomainFromLogin = true;
      next(&CardDAVSyncTask::bootstrapFromWellKnownURL);
      return;
    }
    m_bootstrapLastRedirectURL.reset();
    logDetailed([&] {
      return prefix() + QStringLiteral("bootstrap continue, not multi status: %1").arg(status);
    });
    goOn();
  });
}

void CardDAVSyncTask::bootstrapContinuePortScanOrFail() {
  inContext("bootstrapContinuePortScanOrFail", [this] {
    if (client_->userAborted()) {
      logDetailed([&] { return prefix() + QStringLiteral("bootstrap port scanning aborted"); });
      giveupBootstrapping();
      return;
    }
    if (m_portScan >= 1 && m_portScan <= 14 &&
        m_bootstrapLastRedirectURL.value_or(QString()).isEmpty()) {
      m_stripDomainFromLogin = false;
      ++m_portScan;
      m_portScanning = m_useUserSuppliedPort = true;
      m_servicePort = kPortScanOrder[m_portScan];
      m_serviceSSL = isTLSPort(m_servicePort);
      logDetailed([&] {
        return prefix() + QStringLiteral("bootstrap continue port scanning: %1").arg(m_servicePort);
      });
      next(&CardDAVSyncTask::bootstrapFromWellKnownURL);
      return;
    }
    if (m_portScan == 20 && !m_serviceSSL) {
      logDetailed(
          [&] { return prefix() + QStringLiteral("bootstrap custom port, will check SSL"); });
      m_serviceSSL = true;
      next(&CardDAVSyncTask::bootstrapFromWellKnownURL);
      return;
    }
    auto restoreTyped = [&] {
      if (m_userSuppliedServicePort != 0) {
        m_servicePort = m_userSuppliedServicePort;
        m_serviceSSL = m_userSuppliedServiceSSL;
      }
    };
    if (!m_userSuppliedPrincipalPath.value_or(QString()).isEmpty()) {
      restoreTyped();
      logDetailed([&] {
        return prefix() + QStringLiteral(
                              "bootstrap automatic detection failed; resorting to using the user "
                              "supplied path: %1")
                              .arg(*m_userSuppliedPrincipalPath);
      });
      setServiceURL(m_userSuppliedPrincipalPath);
      return;
    }
    if (!m_bootstrapLastRedirectURL.value_or(QString()).isEmpty()) {
      restoreTyped();
      const QUrl parsed(*m_bootstrapLastRedirectURL);
      QString path = parsed.path().trimmed();
      if (parsed.isValid() && !path.isEmpty()) {
        if (!path.endsWith(u'/')) path += u'/';
        logDetailed([&] {
          return prefix() +
                 QStringLiteral(
                     "bootstrap automatic detection failed; resorting to last redirect: %1")
                     .arg(path);
        });
        setServiceURL(path);
        return;
      }
      logDetailed([&] {
        return prefix() +
               QStringLiteral("bootstrap automatic detection failed; last redirect wasn't valid");
      });
    }
    auto service = taskRemoteService();
    if (service && !service->urlAlternate()) {
      logDetailed(
          [&] { return prefix() + QStringLiteral("automatic bootstrap failed; trying iCloud"); });
      m_serviceDomain.reset();
      service->setValue(QStringLiteral("urlAlternate"), kICloudDomain);
      next(&CardDAVSyncTask::lookupServiceResponse);
      return;
    }
    giveupBootstrapping();
  });
}

void CardDAVSyncTask::giveupBootstrapping() {
  m_finishedDiscoveringAllOptions = true;
  m_haveNotSyncedInALongTime = true;
  endRun(client_ && client_->userAborted() ? RemoteServiceState::authError
                                           : RemoteServiceState::networkError);
}

void CardDAVSyncTask::setServiceURL(const std::optional<QString>& principal) {
  auto service = taskRemoteService();
  if (!service) return;
  markResolving(false);
  if (m_userSuppliedPrincipalPath && principal && *principal != *m_userSuppliedPrincipalPath)
    logDetailed([&] {
      return prefix() +
             QStringLiteral(
                 "bootstrap user-entered principal path (%1) does not match resolved path: (%2)")
                 .arg(*m_userSuppliedPrincipalPath, *principal);
    });
  const QString base = CardDAVSyncTaskSupport::urlForDomain(
      m_serviceDomain.value_or(QString()), std::nullopt, m_servicePort,
      m_useUserSuppliedPort || m_portScanning, m_serviceSSL);
  logDetailed(
      [&] { return prefix() + QStringLiteral("bootstrap setting resolved URL: %1").arg(base); });
  service->setValue(QStringLiteral("url"), base);
  service->setValue(QStringLiteral("useSSL"), m_serviceSSL);
  m_portScanning = false;
  m_portScan = 0;
  logDetailed([&] {
    return prefix() + QStringLiteral("bootstrap setting principal path: %1")
                          .arg(principal.value_or(QString()));
  });
  if (principal) syncData().insert(QStringLiteral("current-user-principal"), *principal);
  saveSyncData();
  if (m_stripDomainFromLogin) {
    const QString login = service->maskedLogin().value_or(QString());
    if (login.contains(u'@')) service->setMaskedLogin(login.left(login.indexOf(u'@')));
    m_stripDomainFromLogin = false;
  }
  if (auto parsed = basis::Url::fromString(base))
    client_->authorizationDomain = authorizationDomainForURL(*parsed);
  postPendingObjectsToUIForRefreshImmediately(true);
  m_serviceDomain.reset();
  m_userSuppliedPrincipalPath.reset();
  m_finishedDiscoveringAllOptions = false;
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  TaskManager::performBlockAsync([weak] {
    auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
    if (!task) return;
    task->presentDuplicateAccountIfAny();
    task->startOfSync();
  });
}

void CardDAVSyncTask::presentDuplicateAccountIfAny() {
  auto service = mainRemoteService();
  if (!service) return;
  std::optional<RemoteServiceDuplicateMatch> match;
  // The check is advice to the user: without the account queries (a model run without the
  // application) discovery goes on unchecked.
  try {
    match = RemoteServiceDuplicateDetector::match(
        service, RemoteServiceDuplicateFamily::cardDAV, [](const RemoteServiceMO& candidate) {
          return CardDAVSyncTaskSupport::hashForService(candidate);
        });
  } catch (const AccountServiceMissing& missing) {
    logWarn(
        [&] { return prefix() + QStringLiteral("no duplicate check: %1").arg(missing.message()); });
    return;
  }
  if (!match) return;
  logInfo([&] {
    return prefix() + QStringLiteral("account duplicates %1").arg(match->existingService()->uid());
  });
  if (auto owner = manager(); owner && owner->delegate())
    owner->delegate()->taskManagerPresentRemoteServiceDuplicate(*match);
}

} // namespace zentact
