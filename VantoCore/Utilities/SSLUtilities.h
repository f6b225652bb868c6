#pragma once
// Account passwords and other secrets as generic-password items of the keychain: read
// from the application-group keychain first and then the application's own (items kept
// there by earlier versions stay where they are), always written to the group keychain.
//
// Any thread; every call goes to the keychains installed in platform/secrets (tests
// install in-memory ones). Values never reach the log.

#include "net/http/Authentication.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace zentact {

class SSLUtilities {
public:
  // Answers the Base64 text of a password kept elsewhere, or an empty text.
  using FallbackHandler = std::function<QString()>;

  // The stored bytes; when there are none and a fallback is given, its Base64 answer is
  // decoded, stored in the group keychain and answered.
  static std::optional<QByteArray> genericPasswordDataInKeychain(
      const QString& service, const QString& account, const FallbackHandler& fallback = {});
  // The same, decoded as UTF-8.
  static std::optional<QString> genericPasswordInKeychain(const QString& service,
                                                          const QString& account,
                                                          const FallbackHandler& fallback = {});
  static bool addGenericPasswordDataToKeychain(const QString& service, const QString& account,
                                               const QByteArray& password);
  static bool addGenericPasswordToKeychain(const QString& service, const QString& account,
                                           const QString& password);
  // Deletes from the group keychain, or else from the application's own; true when one did.
  static bool removeGenericPasswordFromKeychain(const QString& service, const QString& account);
  // Deletes every item whose service starts with the application name; always true.
  static bool removeAllPasswordItemsOwnedByApp();

  using TrustCompletion =
      std::function<void(net::ChallengeDisposition, std::optional<net::Credential>)>;
  // Answers a server-trust challenge: a chain the system trusts is used with the given
  // credential, or else with the server's own certificate pinned by its SHA-256; any
  // other chain gets default handling, so an untrusted server is refused. There is no
  // answer that accepts any certificate. rememberAnswer has no effect.
  static void handleTrustedProtectionSpace(
      const std::optional<net::ProtectionSpace>& protectionSpace, bool rememberAnswer,
      const std::optional<net::Credential>& credential, const TrustCompletion& completion);
};

} // namespace zentact
