#pragma once
// Where the OAuth authorization state of an account lives, in which order its copies
// are read back, what a token refresh writes, and when an account's copies may be
// deleted. Every copy is addressed by the account's keychain item name, which the
// caller forms:
//
//   standard keychain    the OAuth client's own keychain storage under the name
//   serialized keychain  a generic-password item (service = the name, or the name with
//                        kSerializedItemSuffix, account "OAuth") holding the keyed
//                        archive of the authorization
//   database mirror      the account's encryptedPassword: Base64 of the same archive
//   legacy keychain      the older Google sign-in format, read and migrated, never
//                        written
//
// Nothing is written under the suffixed name; it is read and deleted so that items
// that earlier versions left there are found and removed.
//
// Threads: runs on the caller's thread and touches the account there (its context's
// queue). Save and update complete on the main queue on the serialized path and on the
// caller's thread on every other path.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

class RemoteServiceMO;

// The authorization object of the OAuth client: what the store reads of it.
class OAuthAuthorization {
public:
  virtual ~OAuthAuthorization() = default;
  virtual std::optional<QString> refreshToken() const = 0;
  // The client ID recorded in the request of the last authorization response; absent
  // reads as empty.
  virtual QString clientID() const = 0;
  // It holds a usable token.
  virtual bool canAuthorize() const = 0;
};

// What the store uses of the OAuth client.
class OAuthClient {
public:
  virtual ~OAuthClient() = default;
  // The keyed archive of an authorization; none when it cannot be archived.
  virtual std::optional<QByteArray> archive(const OAuthAuthorization& authorization) = 0;
  // None for a damaged archive or one of another class.
  virtual std::shared_ptr<OAuthAuthorization> unarchive(const QByteArray& data) = 0;
  // Its own keychain storage.
  virtual std::shared_ptr<OAuthAuthorization> readFromKeychain(const QString& name) = 0;
  virtual bool saveToKeychain(const OAuthAuthorization& authorization, const QString& name) = 0;
  virtual void removeFromKeychain(const QString& name) = 0;
  // Its reader of the older Google sign-in keychain format.
  virtual std::shared_ptr<OAuthAuthorization> readLegacy(const QString& name,
                                                         const QString& clientID,
                                                         const QString& clientSecret) = 0;
  virtual void removeLegacy(const QString& name) = 0;
};

// A request wrapper of the WebDAV client that holds the client's authorization.
class OAuthRequestWrapper {
public:
  virtual ~OAuthRequestWrapper() = default;
  virtual std::shared_ptr<OAuthAuthorization> oauthAuthorization() const = 0;
};

// The task manager's delegate (the application); the store asks it whether an
// account's authorization is mirrored in the database.
class TaskManagerDelegate;

enum class OAuthCredentialProvider : long long {
  unsupported = 0,
  google = 1,
  // Valid values that nothing produces; handled like any provider other than Google.
  other2 = 2,
  other3 = 3,
  other4 = 4,
  other5 = 5
};
std::optional<OAuthCredentialProvider> oauthCredentialProviderFromInt(long long value);

enum class OAuthCredentialLoadPrecedence : long long { serializedFirst = 0, legacyFirst = 1 };

class OAuthCredentialStore {
public:
  inline static const QString kSerializedItemSuffix = QStringLiteral("OAuthState");

  // Installed by the application at launch; tests install a fake.
  static void installClient(std::shared_ptr<OAuthClient> client);

  static OAuthCredentialProvider providerFor(const RemoteServiceMO& service);

  static std::shared_ptr<OAuthAuthorization> loadAuthorization(
      OAuthCredentialProvider provider, RemoteServiceMO& service, const QString& clientID,
      const QString& clientSecret, const QString& keychainItemName, bool mirrorsInDatabase,
      OAuthCredentialLoadPrecedence precedence);

  // The completion is called exactly once, on every path.
  static void saveAuthorization(OAuthCredentialProvider provider, RemoteServiceMO& service,
                                const QString& clientID, const QString& keychainItemName,
                                std::shared_ptr<OAuthAuthorization> authorization,
                                bool mirrorsInDatabase, std::function<void()> completion);
  static void updateAuthorization(OAuthCredentialProvider provider, RemoteServiceMO& service,
                                  const QString& clientID, const QString& keychainItemName,
                                  const OAuthRequestWrapper* wrapper, bool mirrorsInDatabase,
                                  std::function<void()> completion);
  // Mirrors only when the delegate exists and answers true for this account.
  static void updateAuthorization(OAuthCredentialProvider provider, RemoteServiceMO& service,
                                  const QString& clientID, const QString& keychainItemName,
                                  const OAuthRequestWrapper* wrapper,
                                  TaskManagerDelegate* taskManagerDelegate,
                                  std::function<void()> completion);

  // Deletes every keychain copy unless another live account shares the login. The
  // database mirror is the caller's to clear.
  static void deleteCredentials(RemoteServiceMO& service, const QString& keychainItemName);
  static void deleteCredentials(const QString& keychainItemName);
  // The item name, then the suffixed name.
  static QStringList serializedKeychainItemNamesFor(const QString& keychainItemName);
  static void removeKeychainAuthorizations(const QString& keychainItemName);

  // The pair description of log lines about a removed account and its survivor.
  static QString pairDescription(const RemoteServiceMO& deleting, const RemoteServiceMO& surviving);
};

} // namespace zentact
