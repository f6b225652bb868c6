#pragma once
// The MCP profile: the endpoint's port, its access key and the optional public
// reverse-proxy address, kept as one item of the application-group keychain so the
// application and its command-line instance reach the same one. The key is a secret:
// it lives only in the keychain and in memory, never in a file or a log.
//
// Threads: no state besides the service name; every call is one complete keychain
// transaction and may run on any thread.

#include "secrets/Keychain.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace zentact {

struct ContactsMCPProfile {
  quint16 port = 0;          // 0 only while being created ("let the system choose")
  QString key;               // 64 lower-case hexadecimal characters
  std::optional<QUrl> proxy; // normalised public HTTPS address ending in /mcp
  bool operator==(const ContactsMCPProfile&) const = default;
};

inline const QString kContactsMCPKeychainService = QStringLiteral("com.ostrel.zentact.mcp.http");

class ContactsMCPProfileStoring {
public:
  virtual ~ContactsMCPProfileStoring() = default;
  // The stored profile, validated; none when nothing is stored. Throws
  // basis::ErrorException.
  virtual std::optional<ContactsMCPProfile> load() const = 0;
  // Stores the profile, or with none deletes it (deleting nothing succeeds).
  virtual void save(const std::optional<ContactsMCPProfile>& profile) = 0;
};

// Errors: keychain failures in "NSOSStatusErrorDomain" with the status as code; data that
// does not decode or validate in "NSCocoaErrorDomain" 4864 (damaged item); a stored proxy
// that no longer validates as ContactsMCPError::invalidProxy.
class ContactsMCPKeychain final : public ContactsMCPProfileStoring {
public:
  // The application-group keychain installed in the process.
  explicit ContactsMCPKeychain(QString service);
  ContactsMCPKeychain(QString service, std::shared_ptr<secrets::Keychain> keychain);

  std::optional<ContactsMCPProfile> load() const override;
  void save(const std::optional<ContactsMCPProfile>& profile) override;

  const QString& service() const { return service_; }
  // The stored form: compact JSON {"port", "key"[, "proxy"]}.
  static QByteArray encode(const ContactsMCPProfile& profile);

private:
  QString service_;
  std::shared_ptr<secrets::Keychain> keychain_;
};

// A new access key from the system's cryptographic random source: 32 bytes as 64
// lower-case hexadecimal characters. Throws basis::ErrorException when the source fails.
QString generateContactsMCPAccessKey();

} // namespace zentact
