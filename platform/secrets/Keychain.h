#pragma once
// secrets::Keychain: generic-password items, each identified by a service and an account,
// holding bytes. The keychain stand-in of the system: SecretServiceKeychain keeps items
// in the user's Secret Service (never in a clear-text file); MemoryKeychain is the fake
// that other libraries' tests install.
//
// A keychain is either the application-group one (shared with the extension and the
// helper programs) or the application's own; the two keep separate items even for the
// same service and account.
//
// Thread-safety: every member may be called from any thread; each call is one blocking
// request to the store. Values are never logged.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace secrets {

// Outcomes with the platform's keychain status codes, so callers can log them as before.
enum class Status : int {
  success = 0,
  itemNotFound = -25300,
  interactionNotAllowed = -25308, // the store is locked and may not prompt
  authFailed = -25293,
  ioError = -36, // the store could not be reached
};

struct ReadResult {
  std::optional<QByteArray> value;
  Status status = Status::itemNotFound;
};

struct ItemIdentity {
  QString service;
  QString account;
  bool operator==(const ItemIdentity&) const = default;
};

class Keychain {
public:
  virtual ~Keychain() = default;
  virtual ReadResult read(const QString& service, const QString& account) const = 0;
  // Adds the item or replaces its value.
  virtual Status write(const QString& service, const QString& account, const QByteArray& value) = 0;
  // itemNotFound when there was no such item.
  virtual Status remove(const QString& service, const QString& account) = 0;
  // Every item of this keychain.
  virtual QList<ItemIdentity> items() const = 0;
};

// The two keychains of the system.
enum class KeychainKind { applicationGroup, application };

// Items in the Secret Service's default collection, tagged with the keychain they belong to.
std::shared_ptr<Keychain> makeSecretServiceKeychain(KeychainKind kind);

// Items in memory, for tests of code above the keychain.
class MemoryKeychain : public Keychain {
public:
  MemoryKeychain();
  ~MemoryKeychain() override;
  ReadResult read(const QString& service, const QString& account) const override;
  Status write(const QString& service, const QString& account, const QByteArray& value) override;
  Status remove(const QString& service, const QString& account) override;
  QList<ItemIdentity> items() const override;
  // Every later call answers this status (success restores normal behaviour).
  void failWith(Status status);

private:
  struct State;
  std::unique_ptr<State> state_;
};

// The keychains the system uses: the application-group one first, then the
// application's own. Tests install two MemoryKeychains; by default both are Secret
// Service keychains, made on first use.
struct KeychainPair {
  std::shared_ptr<Keychain> group;
  std::shared_ptr<Keychain> application;
};
KeychainPair installedKeychains();
void installKeychains(KeychainPair pair);

} // namespace secrets
