#pragma once
// ContainerIdentityInfo: the remembered identity of one address book of one account
// (service name, type, uid and login; book name, uid, supported type, access and remote
// ID), and the scored search that finds a remembered identity again among the books
// that exist now, even when the book was re-created or its account added again under an
// alias mail domain.
//
// A plain value; any thread. fromContainer reads the book on its context's queue.

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace zentact {

class BookMO;

struct ContainerIdentityInfo {
  QString serviceName;
  long long serviceType = 0;
  QString serviceUID;
  QString serviceLogin;
  QString containerName;
  QString containerUID;
  long long containerSupportedType = 0;
  std::uint64_t containerAccessType = 0;
  std::optional<QString> containerRemoteID;
  bool isEmptyInfo = false;

  // "local" service name and uid for a book without an account.
  static ContainerIdentityInfo fromContainer(BookMO& book);

  // Container UIDs and service UIDs equal ignoring case, service types and names equal,
  // logins equal after lower-casing.
  bool isEqualToIdentity(const ContainerIdentityInfo& other) const;
  bool operator==(const ContainerIdentityInfo& other) const { return isEqualToIdentity(other); }

  // The best-scored candidate, or none (see the .cpp for the rules).
  std::optional<ContainerIdentityInfo> findBestMatchInRememberedIdentities(
      const std::optional<QList<ContainerIdentityInfo>>& remembered) const;
  std::optional<QString> normalizedRemoteIDForComparison() const;

  // Lower-cased local part and domain (none without "@" or with an empty domain).
  static std::pair<QString, std::optional<QString>> splitLogin(const QString& login);
  // Alias domains of the large mail providers folded onto one.
  static QString canonicalLoginDomain(const QString& domain);
};

} // namespace zentact
