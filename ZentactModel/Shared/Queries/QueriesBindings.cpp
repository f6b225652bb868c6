#include "QueriesBindings.h"

#include "Queries.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ExtraDataMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"

namespace zentact {

namespace {

std::shared_ptr<BookMO> shared(BookMO* book) {
  return book ? std::static_pointer_cast<BookMO>(book->shared_from_this()) : nullptr;
}

class QueriesForRecords final : public RecordQueries {
public:
  std::shared_ptr<BonjourPublisherMO> bonjourPublisher(
      const store::ManagedObjectContextPtr& context) override {
    return Queries::bonjourPublisher(context);
  }
  QList<std::shared_ptr<SyncableBookMO>> syncableContainersForUID(
      const QString& uid, const store::ManagedObjectContextPtr& context) override {
    return Queries::syncableContainersForUID(uid, context);
  }
  QList<std::shared_ptr<SyncableContactMO>> syncableChildrenForUID(
      const QString& uid, BookMO* container, bool caseInsensitive, bool prefetch,
      const store::ManagedObjectContextPtr& context) override {
    return Queries::syncableChildenForUID(uid, shared(container), caseInsensitive, prefetch,
                                          context)
        .value_or(QList<std::shared_ptr<SyncableContactMO>>{});
  }
  QList<std::shared_ptr<SyncableContactMO>> allSyncableObjectsInContainer(
      BookMO& book, bool withDeletedObjects,
      const store::ManagedObjectContextPtr& context) override {
    return Queries::allSyncableObjectsInContainer(shared(&book), withDeletedObjects, context)
        .value_or(QList<std::shared_ptr<SyncableContactMO>>{});
  }
  QList<std::shared_ptr<SyncableContactMO>> syncableObjectsInContainer(
      BookMO& book, const std::optional<basis::Date>& internallyModifiedSince,
      const store::ManagedObjectContextPtr& context) override {
    return Queries::syncableObjectsInContainer(shared(&book), internallyModifiedSince, context)
        .value_or(QList<std::shared_ptr<SyncableContactMO>>{});
  }
  QList<std::shared_ptr<SyncableContactMO>> modifiedSyncableObjectsInContainer(
      BookMO& book, const store::ManagedObjectContextPtr& context) override {
    return Queries::modifiedSyncableObjectsInContainer(shared(&book), false, context)
        .value_or(QList<std::shared_ptr<SyncableContactMO>>{});
  }
  QList<std::shared_ptr<RemoteServiceMO>> remoteServices(
      const store::ManagedObjectContextPtr& context) override {
    return Queries::remoteServices(context);
  }
};

class QueriesForAccounts final : public AccountQueries {
public:
  QList<std::shared_ptr<RemoteServiceMO>> remoteServicesForName(
      const QString& serviceName, const store::ManagedObjectContextPtr& context) override {
    return Queries::remoteServicesForName(serviceName, context);
  }
  QList<std::shared_ptr<ContactAttachmentExtraMO>> allFileAttachments(
      const store::ManagedObjectContextPtr& context) override {
    return Queries::allFileAttachments(context).value_or(
        QList<std::shared_ptr<ContactAttachmentExtraMO>>{});
  }
};

} // namespace

std::shared_ptr<RecordQueries> makeRecordQueries() {
  return std::make_shared<QueriesForRecords>();
}
std::shared_ptr<AccountQueries> makeAccountQueries() {
  return std::make_shared<QueriesForAccounts>();
}

} // namespace zentact
