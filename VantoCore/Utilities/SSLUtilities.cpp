#include "VantoCore/Utilities/SSLUtilities.h"

#include "VantoCore/Logging/Logging.h"
#include "VantoCore/Utilities/ApplicationInformation.h"
#include "secrets/Keychain.h"

namespace zentact {

namespace {

QString itemText(const QString& account, const QString& service) {
  return u"'"_qs + account + u"' ("_qs + service + u')';
}

void logReadFailure(secrets::Status a, secrets::Status b, const QString& account,
                    const QString& service) {
  const auto either = [&](secrets::Status s) { return a == s || b == s; };
  if (either(secrets::Status::itemNotFound))
    logDetailed("keyChain: item not found in keychain [2]");
  else if (either(secrets::Status::interactionNotAllowed))
    logInfo([&] {
      return u"keyChain: cannot get item, device is locked, interaction not allowed for "_qs +
             itemText(account, service);
    });
  else if (either(secrets::Status::authFailed))
    logWarn([&] {
      return u"keyChain: cannot get item, authentication failed for "_qs +
             itemText(account, service);
    });
}

} // namespace

std::optional<QByteArray> SSLUtilities::genericPasswordDataInKeychain(
    const QString& service, const QString& account, const FallbackHandler& fallback) {
  logDetailed(
      [&] { return u"keyChain: get from keychain as data: "_qs + itemText(account, service); });
  const auto keychains = secrets::installedKeychains();
  const auto group = keychains.group->read(service, account);
  if (group.value) {
    logDetailed([&] {
      return u"keyChain: item found in group keychain: "_qs + itemText(account, service);
    });
    return group.value;
  }
  const auto legacy = keychains.application->read(service, account);
  if (legacy.value) {
    logDetailed([&] {
      return u"keyChain: item found in legacy keychain: "_qs + itemText(account, service);
    });
    return legacy.value;
  }
  logReadFailure(group.status, legacy.status, account, service);
  if (!fallback) return std::nullopt;
  const QString answer = fallback();
  if (answer.isEmpty()) return std::nullopt;
  const auto decoded =
      QByteArray::fromBase64Encoding(answer.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) {
    logDetailed("keyChain: nothing in fallback...");
    return std::nullopt;
  }
  logDetailed("keyChain: fallback found, saving...");
  addGenericPasswordDataToKeychain(service, account, decoded.decoded);
  return decoded.decoded;
}

std::optional<QString> SSLUtilities::genericPasswordInKeychain(const QString& service,
                                                               const QString& account,
                                                               const FallbackHandler& fallback) {
  const auto data = genericPasswordDataInKeychain(service, account, fallback);
  if (!data) return std::nullopt;
  return QString::fromUtf8(*data);
}

bool SSLUtilities::addGenericPasswordDataToKeychain(const QString& service, const QString& account,
                                                    const QByteArray& password) {
  logDetailed([&] { return u"keyChain: add to keychain entry: "_qs + itemText(account, service); });
  const auto status = secrets::installedKeychains().group->write(service, account, password);
  if (status == secrets::Status::success) {
    logInfo([&] {
      return u"keyChain: added to keychain successfully: "_qs + itemText(account, service);
    });
    return true;
  }
  logError([&] {
    return u"keyChain: could not add to keychain for "_qs + itemText(account, service) +
           u" => status "_qs + QString::number(static_cast<int>(status));
  });
  return false;
}

bool SSLUtilities::addGenericPasswordToKeychain(const QString& service, const QString& account,
                                                const QString& password) {
  return addGenericPasswordDataToKeychain(service, account, password.toUtf8());
}

bool SSLUtilities::removeGenericPasswordFromKeychain(const QString& service,
                                                     const QString& account) {
  logDetailed(
      [&] { return u"keyChain: remove from keychain for: "_qs + itemText(account, service); });
  const auto keychains = secrets::installedKeychains();
  if (keychains.group->remove(service, account) == secrets::Status::success) {
    logDetailed("keyChain: removed from keychain successfully");
    return true;
  }
  const auto status = keychains.application->remove(service, account);
  if (status == secrets::Status::success) {
    logDetailed("keyChain: removed from legacy keychain successfully");
    return true;
  }
  logError([&] {
    return u"keyChain: could not delete password for "_qs + itemText(account, service) +
           u" => status "_qs + QString::number(static_cast<int>(status));
  });
  return false;
}

bool SSLUtilities::removeAllPasswordItemsOwnedByApp() {
  logDetailed("keyChain: removeAllPasswords");
  const QString prefix = appName();
  const auto keychains = secrets::installedKeychains();
  QList<secrets::ItemIdentity> items = keychains.group->items() + keychains.application->items();
  for (const auto& item : items)
    if (!prefix.isEmpty() && item.service.startsWith(prefix))
      removeGenericPasswordFromKeychain(item.service, item.account);
  return true;
}

} // namespace zentact

namespace zentact {

void SSLUtilities::handleTrustedProtectionSpace(
    const std::optional<net::ProtectionSpace>& protectionSpace, bool,
    const std::optional<net::Credential>& credential, const TrustCompletion& completion) {
  using net::ChallengeDisposition;
  if (!protectionSpace) {
    logWarn("WebDAVClient: No protection space found");
    completion(ChallengeDisposition::PerformDefaultHandling, std::nullopt);
    return;
  }
  if (!protectionSpace->serverTrust) {
    logWarn("WebDAVClient: No server trust information is available");
    completion(ChallengeDisposition::PerformDefaultHandling, std::nullopt);
    return;
  }
  const net::ServerTrust& trust = *protectionSpace->serverTrust;
  if (!trust.evaluationError.isEmpty())
    logWarn(
        [&] { return u"WebDAVClient: Error %1 evaluating trust"_qs.arg(trust.evaluationError); });
  if (!trust.trustedBySystem || trust.certificateChain.isEmpty()) {
    completion(ChallengeDisposition::PerformDefaultHandling, std::nullopt);
    return;
  }
  if (credential) {
    logDetailed("WebDAVClient: trusted server, using overriden credentials");
    completion(ChallengeDisposition::UseCredential, credential);
    return;
  }
  logDetailed([&] {
    return u"WebDAVClient: trusted server: %1, default credentials"_qs.arg(protectionSpace->host);
  });
  completion(ChallengeDisposition::UseCredential,
             net::Credential::trustCertificate(trust.leafCertificateSha256()));
}

} // namespace zentact
