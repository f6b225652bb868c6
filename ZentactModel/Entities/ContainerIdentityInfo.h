#pragma once
// ContainerIdentityInfo: the remembered identity of one address book of one account
// (service name, type, uid and login; book name, uid, supported type, access and remote
// ID), and the scored search that finds a remembered identity again among the books
// that exist now, even when the book was re-created or its account added again under an
// alias mail domain.
//
// A plain value; any thread. fromContainer reads the book on its context's queue.

#include "basis/core/Error.h"
#include "store/ManagedObjectContext.h"

#include <QByteArray>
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
  // The identity of the book whose mirror has that uid; none when there is none.
  static std::optional<ContainerIdentityInfo> fromContainerUID(
      const std::optional<QString>& uid, const store::ManagedObjectContextPtr& context);
  // Every text empty (the remote ID too), numbers 0, isEmptyInfo set.
  static ContainerIdentityInfo emptyIdentity();
  static const ContainerIdentityInfo& EmptyIdentity();

  // Consistent with isEqualToIdentity.
  std::size_t hash() const;
  QString description() const;

  // The JSON form (nine keys; "containerRemoteID" only when present). Decoding fails
  // for a missing or mistyped required key, or a negative access type.
  QByteArray toJSONData() const;
  static std::optional<ContainerIdentityInfo> fromJSONData(const QByteArray& data);
  // The cloud mirror's form: the JSON bytes; a decoding failure comes with its error.
  QByteArray toCloudKitData() const { return toJSONData(); }
  static std::optional<ContainerIdentityInfo> fromCloudKitData(const QByteArray& data,
                                                               basis::Error* error);
  std::optional<QString> encodeToJSON() const;
  static std::optional<ContainerIdentityInfo> decodedFromString(const std::optional<QString>& text);
  static std::optional<QByteArray> arrayToData(const QList<ContainerIdentityInfo>& identities);
  // Empty for none or data that does not decode.
  static QList<ContainerIdentityInfo> arrayFromData(const std::optional<QByteArray>& data);
  static std::optional<QList<ContainerIdentityInfo>> arrayFromString(const QString& text);
  // The keyed-archive class, registered once (any name of the class decodes).
  static void registerArchiveClass();

  // The books, in order, whose identity has a best match among the identities.
  static QList<std::shared_ptr<BookMO>> filterCalendars(
      const std::optional<QList<ContainerIdentityInfo>>& identities,
      const QList<std::shared_ptr<BookMO>>& books);
  // Same length, and every identity of each list matches one of the other.
  static bool haveMatchingContainers(const QList<ContainerIdentityInfo>& a,
                                     const QList<ContainerIdentityInfo>& b);
  // The book whose mirror has this identity's container uid.
  std::shared_ptr<BookMO> getLocalContainer(const store::ManagedObjectContextPtr& context) const;
  std::shared_ptr<BookMO> getBestMatchingLocalCalendar(
      const QList<std::shared_ptr<BookMO>>& books) const;

  // Container UIDs and service UIDs equal ignoring case, service types and names equal,
  // logins equal after lower-casing.
  bool isEqualToIdentity(const ContainerIdentityInfo& other) const;
  bool operator==(const ContainerIdentityInfo& other) const { return isEqualToIdentity(other); }

  // The best-scored candidate, or none (see the .cpp for the rules).
  std::optional<ContainerIdentityInfo> findBestMatchInRememberedIdentities(
      const std::optional<QList<ContainerIdentityInfo>>& remembered) const;
  // The position of the best-scored candidate, or none.
  std::optional<qsizetype> bestMatchIndex(const QList<ContainerIdentityInfo>& remembered) const;
  std::optional<QString> normalizedRemoteIDForComparison() const;

  // Lower-cased local part and domain (none without "@" or with an empty domain).
  static std::pair<QString, std::optional<QString>> splitLogin(const QString& login);
  // Alias domains of the large mail providers folded onto one.
  static QString canonicalLoginDomain(const QString& domain);
};

} // namespace zentact
