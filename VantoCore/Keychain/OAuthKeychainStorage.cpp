#include "VantoCore/Keychain/OAuthKeychainStorage.h"

#include "basis/dispatch/DispatchQueue.h"

namespace zentact::oauth {

std::optional<QByteArray> authorizationData(const QString& name,
                                            const SSLUtilities::FallbackHandler& fallback) {
  return SSLUtilities::genericPasswordDataInKeychain(name, kOAuthKeychainAccount, fallback);
}

bool deleteSerializedAuthFromKeychain(const QString& name) {
  return SSLUtilities::removeGenericPasswordFromKeychain(name, kOAuthKeychainAccount);
}

void storeAuthorizationArchive(std::function<std::optional<QByteArray>()> archive,
                               const QString& name, WillSaveCallback willSave,
                               DidSaveCallback didSave) {
  if (!archive) {
    if (didSave) basis::DispatchQueue::main().async([didSave] { didSave(false); });
    return;
  }
  if (!didSave) {
    const auto bytes = archive();
    if (!bytes) return;
    if (willSave) willSave(*bytes);
    SSLUtilities::addGenericPasswordDataToKeychain(name, kOAuthKeychainAccount, *bytes);
    return;
  }
  basis::DispatchQueue::main().async([archive, name, willSave, didSave] {
    const auto bytes = archive();
    if (!bytes) {
      didSave(false);
      return;
    }
    if (willSave) willSave(*bytes);
    basis::DispatchQueue::global().async([bytes = *bytes, name, didSave] {
      const bool saved =
          SSLUtilities::addGenericPasswordDataToKeychain(name, kOAuthKeychainAccount, bytes);
      basis::DispatchQueue::main().async([didSave, saved] { didSave(saved); });
    });
  });
}

} // namespace zentact::oauth
