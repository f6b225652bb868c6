#include "OAuthCredentialStore.h"

#include "VantoCore/Keychain/OAuthKeychainStorage.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/TaskManager/TaskManagerDelegate.h"

#include <mutex>

namespace zentact {

namespace {

std::mutex g_mutex;
std::shared_ptr<OAuthClient> g_client;

OAuthClient& client() {
  std::shared_ptr<OAuthClient> found;
  {
    std::lock_guard lock(g_mutex);
    found = g_client;
  }
  if (!found) throw basis::Exception(QStringLiteral("No OAuth client installed"));
  return *found; // installed for the life of the process
}

const QString kStandardLabel = QStringLiteral("standard keychain");
const QString kSerializedLabel = QStringLiteral("serialized keychain");
const QString kMirrorLabel = QStringLiteral("database mirror");
const QString kLegacyLabel = QStringLiteral("legacy keychain");

// The acceptance test of every source: the expected client and a usable token.
std::shared_ptr<OAuthAuthorization> accepted(std::shared_ptr<OAuthAuthorization> found,
                                             const QString& clientID, const QString& label,
                                             const QString& name) {
  if (!found) return nullptr;
  if (found->clientID() != clientID) {
    logWarn([&] {
      return QStringLiteral("OAuth credential load ignored ") + label +
             QStringLiteral(" with a client ID mismatch for keychain: ") + name;
    });
    return nullptr;
  }
  if (!found->canAuthorize()) {
    logWarn([&] {
      return QStringLiteral("OAuth credential load ignored unusable ") + label +
             QStringLiteral(" for keychain: ") + name;
    });
    return nullptr;
  }
  return found;
}

void warnStandardWriteFailed(const QString& name) {
  logWarn([&] {
    return QStringLiteral("OAuth credential standard keychain write failed for: ") + name;
  });
}

// Writes the serialized copy under the plain name; the will-save step (the database
// mirror) runs at once on this thread, before the keychain write.
void writeSerialized(const OAuthAuthorization& authorization, RemoteServiceMO* mirrorInto,
                     const QString& name, std::function<void()> completion) {
  const auto bytes = client().archive(authorization);
  if (bytes && mirrorInto) mirrorInto->setEncryptedPassword(QString::fromLatin1(bytes->toBase64()));
  std::function<std::optional<QByteArray>()> archive;
  if (bytes) archive = [bytes] { return bytes; };
  oauth::DidSaveCallback didSave;
  if (completion || !bytes) {
    didSave = [name, completion](bool saved) {
      if (!saved)
        logWarn([&] {
          return QStringLiteral("OAuth credential serialized keychain write failed for: ") + name;
        });
      if (completion) completion();
    };
  }
  oauth::storeAuthorizationArchive(std::move(archive), name, {}, std::move(didSave));
}

} // namespace

std::optional<OAuthCredentialProvider> oauthCredentialProviderFromInt(long long value) {
  if (value < 0 || value > 5) return std::nullopt;
  return static_cast<OAuthCredentialProvider>(value);
}

void OAuthCredentialStore::installClient(std::shared_ptr<OAuthClient> installed) {
  std::lock_guard lock(g_mutex);
  g_client = std::move(installed);
}

OAuthCredentialProvider OAuthCredentialStore::providerFor(const RemoteServiceMO& service) {
  return service.isGoogleCardDAV() ? OAuthCredentialProvider::google
                                   : OAuthCredentialProvider::unsupported;
}

QStringList OAuthCredentialStore::serializedKeychainItemNamesFor(const QString& keychainItemName) {
  return {keychainItemName, keychainItemName + QLatin1Char(' ') + kSerializedItemSuffix};
}

std::shared_ptr<OAuthAuthorization> OAuthCredentialStore::loadAuthorization(
    OAuthCredentialProvider provider, RemoteServiceMO& service, const QString& clientID,
    const QString& clientSecret, const QString& name, bool mirrorsInDatabase,
    OAuthCredentialLoadPrecedence precedence) {
  if (provider == OAuthCredentialProvider::unsupported) {
    logWarn([&] {
      return QStringLiteral(
                 "OAuth credential load skipped for unsupported provider and keychain: ") +
             name;
    });
    return nullptr;
  }
  OAuthClient& oauthClient = client();
  const auto standard = [&] {
    return accepted(oauthClient.readFromKeychain(name), clientID, kStandardLabel, name);
  };
  const auto serialized = [&]() -> std::shared_ptr<OAuthAuthorization> {
    for (const QString& itemName : serializedKeychainItemNamesFor(name)) {
      const auto data = oauth::authorizationData(itemName, {});
      if (!data) continue;
      if (auto found = accepted(oauthClient.unarchive(*data), clientID, kSerializedLabel, itemName))
        return found;
    }
    return nullptr;
  };
  const auto mirror = [&]() -> std::shared_ptr<OAuthAuthorization> {
    if (!mirrorsInDatabase) return nullptr;
    const auto text = service.encryptedPassword();
    if (!text) return nullptr;
    const auto decoded =
        QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return nullptr;
    return accepted(oauthClient.unarchive(decoded.decoded), clientID, kMirrorLabel, name);
  };
  const auto legacy = [&]() -> std::shared_ptr<OAuthAuthorization> {
    if (provider != OAuthCredentialProvider::google) return nullptr;
    auto found = accepted(oauthClient.readLegacy(name, clientID, clientSecret), clientID,
                          kLegacyLabel, name);
    if (!found) return nullptr;
    logInfo([&] {
      return QStringLiteral("OAuth credential load migrated legacy Google state for keychain: ") +
             name;
    });
    if (mirrorsInDatabase)
      writeSerialized(*found, &service, name, {});
    else if (!oauthClient.saveToKeychain(*found, name))
      warnStandardWriteFailed(name);
    return found;
  };
  using Source = std::function<std::shared_ptr<OAuthAuthorization>()>;
  const QList<Source> sources = precedence == OAuthCredentialLoadPrecedence::serializedFirst
                                    ? QList<Source>{serialized, standard, mirror, legacy}
                                    : QList<Source>{legacy, standard, serialized, mirror};
  for (const Source& source : sources) {
    if (auto found = source()) return found;
  }
  logWarn([&] {
    return QStringLiteral("OAuth credential load found no valid state for keychain: ") + name;
  });
  return nullptr;
}

void OAuthCredentialStore::saveAuthorization(OAuthCredentialProvider provider,
                                             RemoteServiceMO& service, const QString& clientID,
                                             const QString& name,
                                             std::shared_ptr<OAuthAuthorization> authorization,
                                             bool mirrorsInDatabase,
                                             std::function<void()> completion) {
  const auto finish = [&] {
    if (completion) completion();
  };
  if (provider == OAuthCredentialProvider::unsupported) {
    logWarn([&] {
      return QStringLiteral("OAuth credential update skipped for unsupported client ID: ") +
             clientID;
    });
    return finish();
  }
  if (!authorization) return finish();
  const bool google = provider == OAuthCredentialProvider::google;
  if (google) {
    const auto refresh = authorization->refreshToken();
    if (!refresh || refresh->isEmpty()) {
      logWarn([&] {
        return QStringLiteral(
                   "OAuth credential update skipped Google state without a refresh token for "
                   "keychain: ") +
               name;
      });
      return finish();
    }
    const QString recorded = authorization->clientID();
    if (!recorded.isEmpty() && recorded != clientID) {
      logWarn([&] {
        return QStringLiteral("OAuth credential update skipped Google client ID mismatch (") +
               recorded + QStringLiteral(" != ") + clientID + QStringLiteral(") for keychain: ") +
               name;
      });
      return finish();
    }
  }
  logDetailed([&] {
    return QStringLiteral("OAuth credential save for provider ") +
           QString::number(static_cast<long long>(provider)) + QStringLiteral(", keychain: ") +
           name;
  });
  if (google && !mirrorsInDatabase) {
    if (!client().saveToKeychain(*authorization, name)) warnStandardWriteFailed(name);
    return finish();
  }
  writeSerialized(*authorization, mirrorsInDatabase ? &service : nullptr, name,
                  completion ? std::move(completion) : std::function<void()>([] {}));
}

void OAuthCredentialStore::updateAuthorization(OAuthCredentialProvider provider,
                                               RemoteServiceMO& service, const QString& clientID,
                                               const QString& name,
                                               const OAuthRequestWrapper* wrapper,
                                               bool mirrorsInDatabase,
                                               std::function<void()> completion) {
  saveAuthorization(provider, service, clientID, name,
                    wrapper ? wrapper->oauthAuthorization() : nullptr, mirrorsInDatabase,
                    std::move(completion));
}

void OAuthCredentialStore::updateAuthorization(OAuthCredentialProvider provider,
                                               RemoteServiceMO& service, const QString& clientID,
                                               const QString& name,
                                               const OAuthRequestWrapper* wrapper,
                                               TaskManagerDelegate* taskManagerDelegate,
                                               std::function<void()> completion) {
  const bool mirrors =
      taskManagerDelegate &&
      taskManagerDelegate->oauthCredentialStoreShouldMirrorStateForRemoteService(service).value_or(
          false);
  updateAuthorization(provider, service, clientID, name, wrapper, mirrors, std::move(completion));
}

void OAuthCredentialStore::removeKeychainAuthorizations(const QString& name) {
  logDetailed([&] { return QStringLiteral("OAuth credential delete for keychain: ") + name; });
  OAuthClient& oauthClient = client();
  oauthClient.removeLegacy(name);
  oauthClient.removeFromKeychain(name);
  for (const QString& itemName : serializedKeychainItemNamesFor(name))
    oauth::deleteSerializedAuthFromKeychain(itemName);
}

void OAuthCredentialStore::deleteCredentials(const QString& name) {
  removeKeychainAuthorizations(name);
}

QString OAuthCredentialStore::pairDescription(const RemoteServiceMO& deleting,
                                              const RemoteServiceMO& surviving) {
  const auto shown = [](const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("-");
  };
  const auto uid = [](const RemoteServiceMO& s) {
    const auto value = stringValue(s, RemoteServiceAttribute::uid());
    return value ? *value : QStringLiteral("-");
  };
  return QStringLiteral("deletingUID=") + uid(deleting) + QStringLiteral(", deletingLogin=") +
         shown(deleting.maskedLogin()) + QStringLiteral(", deletingMSALIdentifier=") +
         shown(deleting.msalAccountIdentifier()) + QStringLiteral(", survivingUID=") +
         uid(surviving) + QStringLiteral(", survivingLogin=") + shown(surviving.maskedLogin()) +
         QStringLiteral(", survivingMSALIdentifier=") + shown(surviving.msalAccountIdentifier());
}

void OAuthCredentialStore::deleteCredentials(RemoteServiceMO& service, const QString& name) {
  if (const auto survivor = service.survivingServiceSharingCredentials()) {
    logInfo([&] {
      return QStringLiteral(
                 "OAuth credential deletion skipped because a surviving service shares the "
                 "login: ") +
             pairDescription(service, *survivor) + QStringLiteral(", keychain=") + name;
    });
    return;
  }
  removeKeychainAuthorizations(name);
}

} // namespace zentact
