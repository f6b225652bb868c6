#pragma once
// CommonServiceMO: a party that books are synced with or published to (entity
// "CommonService"): an account (RemoteServiceMO) or this Mac as the local-network
// publisher (BonjourPublisherMO). Carries the service's uid, its SSL choice, the
// withdrawn books and two in-memory value caches.
//
// Used on the queue of the record's context.

#include "RecordCaches.h"
#include "RecordValues.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

namespace zentact {

class SyncableBookMO;

struct CommonServiceAttribute {
  static QString uid() { return QStringLiteral("uid"); }
};

// Provider identifiers of accounts.
inline const QString kProviderICloud = QStringLiteral("iCloud");
inline const QString kProviderICloudChina = QStringLiteral("iCloudChina");
inline const QString kProviderGoogle = QStringLiteral("Google");
inline const QString kProviderYahoo = QStringLiteral("Yahoo");
inline const QString kProviderFruux = QStringLiteral("fruux");
inline const QString kProviderFastDovi = QStringLiteral("FastDovi");
inline const QString kProviderPelmorra = QStringLiteral("Pelmorra");
inline const QString kProviderFullContact = QStringLiteral("FullContact");
inline const QString kProviderOffice365 = QStringLiteral("Office365");
inline const QString kProviderOutlook = QStringLiteral("Outlook");

class CommonServiceMO : public store::ManagedObject, public RecordCaches {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("CommonService"));
  }
  QString uid() const { return stringValueOrEmpty(*this, QStringLiteral("uid")); }
  bool useSSLBool() const;
  void setUseSSLBool(bool on);

  // A local-network subscription without an alternate address cannot be configured or
  // refreshed by hand; every other service can.
  bool serviceSupportsManualConfiguration() const;
  bool serviceSupportsManualRefresh() const { return serviceSupportsManualConfiguration(); }
  // "LAN" for the publisher, a trimmed title, else the kind name with detail.
  QString nameForService(const store::ManagedObjectContextPtr& context = nullptr) const;
  // The kind name without detail.
  QString providerName() const;
  // "Last synced: …"; none for a service that is no account.
  std::optional<QString> lastSyncString() const;

  void didChangeValueForKey(const QString& key) override;
  void didTurnIntoFault() override;

private:
  QString kindName(bool withDetail) const;
};

// This Mac as the publisher of address books on the local network; the store holds at
// most one.
class BonjourPublisherMO : public CommonServiceMO {
public:
  using CommonServiceMO::CommonServiceMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("BonjourPublisher"));
  }
  long long portInt() const;
  // Writes only when the value differs.
  void setPortInt(long long port);
  void setLastUpdatedTime(basis::Date time) { setValue(QStringLiteral("lastUpdatedTime"), time); }
  void setLastListUpdatedTime(basis::Date time) {
    setValue(QStringLiteral("lastListUpdatedTime"), time);
  }

  // Without a date: the published mirrors whose book exists. With one: the mirrors
  // changed after it, then one unsaved mirror without a book for each book withdrawn
  // after it (it tells the subscriber the book is gone).
  QList<std::shared_ptr<SyncableBookMO>> publicContainersReceivedSince(
      const std::optional<basis::Date>& since, const store::ManagedObjectContextPtr& context);
  QList<std::shared_ptr<SyncableBookMO>> publicContainersUsingContext(
      const store::ManagedObjectContextPtr& context) {
    return publicContainersReceivedSince(std::nullopt, context);
  }
  // An absent uid matches a mirror without uid.
  std::shared_ptr<SyncableBookMO> publicContainerWithUID(const std::optional<QString>& uid) const;
};

class CommonGroupMO : public store::ManagedObject {
public:
  using ManagedObject::ManagedObject;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("CommonGroup"));
  }
  long long sortOrderInt() const;
  void setSortOrderInt(long long order);
};

// A group of books.
class BookGroupMO : public CommonGroupMO {
public:
  using CommonGroupMO::CommonGroupMO;
  static store::FetchRequest fetchRequest() {
    return store::FetchRequest(QStringLiteral("BookGroup"));
  }
};

} // namespace zentact
