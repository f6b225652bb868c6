// Account passwords and their keychain entry names, host names derived from what the user
// typed, and the User-Agent of the sync clients. Passwords reach the log only as lengths.

#include "RemoteServiceTask.h"

#include "VantoCore/Utilities/ApplicationInformation.h"
#include "VantoCore/Utilities/SSLUtilities.h"
#include "ZentactModel/Entities/RecordServices.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Store/ContextExtras.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"

namespace zentact {

namespace {

QString withScheme(const QString& text) {
  if (text.startsWith(QStringLiteral("http://")) || text.startsWith(QStringLiteral("https://")))
    return text;
  return QStringLiteral("https://") + text;
}

std::optional<QUrl> parsed(const QString& text) {
  QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.isEmpty()) return std::nullopt;
  return url;
}

QString trimmed(const std::optional<QString>& text) {
  return text ? text->trimmed() : QString();
}

std::optional<QString> iCloudDomain(const RemoteServiceMO& service, const QString& host) {
  if (auto domain = RemoteServiceMO::iCloudDomainForHost(host)) return domain;
  return service.iCloudDAVDomain();
}

QString serviceLabel(const RemoteServiceMO& service) {
  const QString title = service.title().value_or(QString());
  return title.isEmpty() ? service.serviceName().value_or(QString()) : title;
}

} // namespace

QString RemoteServiceTask::usernameFromEmailAddress(const QString& text) {
  const QString trimmedText = text.trimmed();
  const auto at = trimmedText.indexOf(u'@');
  return at < 0 ? trimmedText : trimmedText.left(at);
}

std::optional<QString> RemoteServiceTask::hostNameForService(const RemoteServiceMO& service,
                                                             const std::optional<QUrl>& url,
                                                             bool useLegacy) {
  std::optional<QUrl> candidate;
  std::optional<QString> lastText;
  const QString address = service.url().value_or(QString());
  bool fallback = false;
  if (!address.isEmpty()) {
    lastText = address;
    candidate = parsed(withScheme(address));
    if (!candidate) fallback = true;
  } else if (!url) {
    fallback = true;
  } else {
    const QString text = url->toString();
    lastText = text;
    if (text.startsWith(QStringLiteral("http://")) || text.startsWith(QStringLiteral("https://")))
      candidate = url;
    else
      candidate = parsed(withScheme(text)).value_or(*url);
  }
  if (fallback) {
    candidate.reset();
    const QString alternate = service.urlAlternate().value_or(QString());
    if (!alternate.isEmpty()) {
      lastText = alternate;
      candidate = parsed(withScheme(alternate));
    }
  }
  const QString host = candidate ? candidate->host() : QString();
  if (host.isEmpty()) return lastText;
  if (!useLegacy)
    if (auto domain = iCloudDomain(service, host)) return QStringLiteral("contacts.") + *domain;
  return host;
}

std::optional<QString> RemoteServiceTask::hostnameFromServerAddress(
    const std::optional<QString>& address, const std::optional<QString>& login) {
  for (const auto& candidate : {address, login}) {
    if (!candidate || candidate->isEmpty()) continue;
    QString host = QUrl(*candidate).host();
    if (host.isEmpty()) {
      logDetailed([&] {
        return QStringLiteral("domain NOT found from, checking URL: %1").arg(*candidate);
      });
      QString text = *candidate;
      text.remove(QStringLiteral("https://")).remove(QStringLiteral("http://"));
      text = text.trimmed();
      const auto scheme = text.indexOf(QStringLiteral("://"));
      if (scheme >= 0) text = text.mid(scheme + 3).trimmed();
      host = QUrl(QStringLiteral("https://") + text).host();
      if (host.isEmpty()) {
        logDetailed([&] { return QStringLiteral("still failed: %1").arg(*candidate); });
        const auto at = candidate->indexOf(u'@');
        if (at < 0) continue;
        host = QUrl(QStringLiteral("https://") + candidate->mid(at + 1)).host();
      }
    }
    if (host.size() > 1) return host;
  }
  return std::nullopt;
}

std::optional<QString> RemoteServiceTask::keychainEntryNameForService(
    const RemoteServiceMO& service, std::optional<QString>* login, bool useLegacy) {
  QString address = trimmed(service.url());
  if (address.isEmpty()) address = trimmed(service.urlAlternate());
  const auto host = hostNameForService(service, parsed(address), useLegacy);
  const auto account = service.maskedLogin();
  if (login) *login = account;
  if (!account) return std::nullopt;
  if (service.isGoogleCardDAV()) {
    QString name = QStringLiteral("%1 - Google (%2)").arg(appName(), *account);
    if (useLegacy) name += QStringLiteral(" ") + legacyGoogleEntrySuffix();
    return name;
  }
  return QStringLiteral("%1 - %2 (%3)").arg(appName(), host.value_or(QString()), *account);
}

std::optional<QString> RemoteServiceTask::passwordForService(RemoteServiceMO& service,
                                                             const std::optional<QUrl>& url,
                                                             bool ignoringEncrypted) {
  auto legacy = passwordForService(service, url, ignoringEncrypted, true);
  if (legacy && !legacy->isEmpty()) return legacy;
  return passwordForService(service, url, ignoringEncrypted, false);
}

std::optional<QString> RemoteServiceTask::passwordForService(RemoteServiceMO& service,
                                                             const std::optional<QUrl>&,
                                                             bool ignoringEncrypted,
                                                             bool useLegacy) {
  if (auto transient = service.maskedTransientPassword(); transient && !transient->isEmpty()) {
    logDetailed([&] {
      return QStringLiteral("RemoteServiceTask: got transient password for service (%1): %2 length")
          .arg(serviceLabel(service), QString::number(transient->size()));
    });
    return transient;
  }
  if (!ignoringEncrypted)
    if (auto stored = service.encryptedPassword(); stored && !stored->isEmpty()) {
      logDetailed([&] {
        return QStringLiteral(
                   "RemoteServiceTask: got encrypted password for service (%1): %2 length")
            .arg(serviceLabel(service), QString::number(stored->size()));
      });
      return stored;
    }
  std::optional<QString> login;
  const auto entry = keychainEntryNameForService(service, &login, useLegacy);
  if (!entry || !login) return std::nullopt;
  // The record's stored copy was found empty above, so the fallback has nothing to offer.
  return SSLUtilities::genericPasswordInKeychain(*entry, *login);
}

std::shared_ptr<RemoteServiceMO> RemoteServiceTask::survivingPasswordCredentialOwnerForService(
    const RemoteServiceMO& service, const std::optional<QString>& login,
    const QStringList& removingEntryNames) {
  auto* context = service.managedObjectContext();
  if (!context || !login || login->isEmpty() || removingEntryNames.isEmpty()) return nullptr;
  const auto contains = [&](const std::optional<QString>& name) {
    return name && removingEntryNames.contains(*name, Qt::CaseInsensitive);
  };
  for (const auto& other : recordQueries().remoteServices(context->shared_from_this())) {
    if (!other || other.get() == &service || retainedObjectHasBeenDeleted(*other)) continue;
    if (auto task = remoteServiceTaskFor(other.get()); task && task->isServiceDeleting()) continue;
    std::optional<QString> otherLogin;
    const auto current = keychainEntryNameForService(*other, &otherLogin, false);
    const auto legacy = keychainEntryNameForService(*other, nullptr, true);
    if (otherLogin && otherLogin->compare(*login, Qt::CaseInsensitive) == 0 &&
        (contains(current) || contains(legacy)))
      return other;
  }
  return nullptr;
}

void RemoteServiceTask::setPassword(const std::optional<QString>& password,
                                    RemoteServiceMO& service, const std::optional<QUrl>& url) {
  std::optional<QString> login;
  const auto current = keychainEntryNameForService(service, &login, false);
  const auto legacy = keychainEntryNameForService(service, nullptr, true);
  const QString text = password.value_or(QString());
  logDetailed([&] {
    return QStringLiteral("Updating password (length: %1) for URL: %2 with Key: %3")
        .arg(QString::number(text.size()),
             hostNameForService(service, url, false).value_or(QString()),
             current.value_or(QString()));
  });
  // The keychain holds the password; the record keeps no copy of it, and an older copy is
  // dropped so that it cannot shadow the keychain's.
  if (service.encryptedPassword()) service.setEncryptedPassword(std::nullopt);
  if (!current || !login) {
    logDetailed([] { return QStringLiteral("Updated transient password as no URL present"); });
  } else if (!text.isEmpty()) {
    logDetailed([] { return QStringLiteral("RemoteServiceTask: adding password to keychain"); });
    SSLUtilities::addGenericPasswordToKeychain(*current, *login, text);
    if (legacy && *legacy != *current)
      SSLUtilities::removeGenericPasswordFromKeychain(*legacy, *login);
  } else {
    QStringList names{*current};
    if (legacy && *legacy != *current) names.append(*legacy);
    if (auto surviving = survivingPasswordCredentialOwnerForService(service, login, names)) {
      logInfo([&] {
        const QString deleting = service.uid().isEmpty() ? QStringLiteral("-") : service.uid();
        const QString survivor =
            surviving->uid().isEmpty() ? QStringLiteral("-") : surviving->uid();
        return QStringLiteral(
                   "RemoteServiceTask: password deletion skipped because a surviving "
                   "service shares the credential key: deletingUID=%1, survivingUID=%2")
            .arg(deleting, survivor);
      });
    } else {
      logInfo([] {
        return QStringLiteral("RemoteServiceTask: setting empty password, removing from keychain");
      });
      for (const auto& name : names) SSLUtilities::removeGenericPasswordFromKeychain(name, *login);
    }
  }
  if (auto task = TaskManager::taskForRemoteService(&service)) task->invalidateCache();
}

QString RemoteServiceTask::createUserAgentFor(const RemoteServiceMO*) {
  return QStringLiteral("%1-%2").arg(appName(), appVersion());
}

QString RemoteServiceTask::urlSummary(const RemoteServiceMO& service) {
  const QString url = service.url().value_or(QString());
  const QString alternate = service.urlAlternate().value_or(QString());
  QString address = url.isEmpty() ? alternate : url;
  if (!url.isEmpty() && !alternate.isEmpty()) address = url + u'+' + alternate;
  const QString title = service.title().value_or(QString());
  if (!title.isEmpty()) return QStringLiteral("(%1) %2").arg(title, address);
  return address;
}

bool RemoteServiceTask::updateDAVPassword(const std::optional<QString>& password,
                                          RemoteServiceMO& service,
                                          const std::optional<QUrl>& url) {
  const auto equal = [](const std::optional<QString>& a, const std::optional<QString>& b) {
    const QString x = a.value_or(QString());
    const QString y = b.value_or(QString());
    return (x.isEmpty() && y.isEmpty()) || x == y;
  };
  const auto first = passwordForService(service, url, false);
  if (equal(password, first) && equal(password, passwordForService(service, url, true)))
    return false;
  setPassword(password, service, url);
  return !equal(password, first);
}

} // namespace zentact
