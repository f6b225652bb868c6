#pragma once
// An account's OAuth authorization kept in the keychain as one archived item: service =
// the account's keychain item name, account = "OAuth", value = the authorization as the
// root object of a keyed archive (its class registered with basis::ArchiveRegistry).
// Nothing is cached; every call goes to the keychain (SSLUtilities).
//
// Threads: reading and deleting run on the caller's thread. Writing without a did-save
// callback runs on the caller's thread; with one it returns at once: archiving and both
// callbacks run on the main queue, the keychain write on the global queue.

#include "VantoCore/Utilities/SSLUtilities.h"

#include "basis/archive/ArchiveRegistry.h"
#include "basis/archive/KeyedArchiver.h"
#include "basis/archive/KeyedUnarchiver.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentact::oauth {

inline const QString kOAuthKeychainAccount = QStringLiteral("OAuth");

using WillSaveCallback = std::function<void(const QByteArray& archive)>;
using DidSaveCallback = std::function<void(bool saved)>;

// The item's bytes (the fallback's Base64 answer is stored and answered when there is none).
std::optional<QByteArray> authorizationData(const QString& name,
                                            const SSLUtilities::FallbackHandler& fallback);
// True when an item was removed from the group or the application keychain.
bool deleteSerializedAuthFromKeychain(const QString& name);
// Stores archived bytes as the item, by the rules of serializeAuthIntoKeychain.
void storeAuthorizationArchive(std::function<std::optional<QByteArray>()> archive,
                               const QString& name, WillSaveCallback willSave,
                               DidSaveCallback didSave);

// The authorization, or none when there is no item, the bytes are no archive, or the
// archive holds another class.
template <class Authorization>
std::shared_ptr<Authorization> deserializeAuthFromKeychain(
    const QString& name, const QString& className,
    const SSLUtilities::FallbackHandler& fallback = {}) {
  const auto data = authorizationData(name, fallback);
  if (!data) return nullptr;
  try {
    return basis::KeyedUnarchiver::unarchivedObject<Authorization>(*data, {className});
  } catch (const basis::Exception&) {
    return nullptr; // a damaged archive reads as no authorization
  }
}

// With no authorization: nothing, or did-save(false) on the main queue (a stored item
// stays). With one: archived, will-save gets the bytes, then they are stored.
template <class Authorization>
void serializeAuthIntoKeychain(std::shared_ptr<Authorization> authorization, const QString& name,
                               WillSaveCallback willSave = {}, DidSaveCallback didSave = {}) {
  std::function<std::optional<QByteArray>()> archive;
  if (authorization)
    archive = [authorization]() -> std::optional<QByteArray> {
      try {
        return basis::KeyedArchiver::archivedData(authorization);
      } catch (const basis::Exception&) {
        return std::nullopt; // a class without archiving: nothing to store
      }
    };
  storeAuthorizationArchive(std::move(archive), name, std::move(willSave), std::move(didSave));
}

} // namespace zentact::oauth
