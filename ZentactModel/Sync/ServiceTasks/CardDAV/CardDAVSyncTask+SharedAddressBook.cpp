// Owners of the address books other users share with the account: their names and
// addresses are read once and kept in the sync data, so that the book list can name the
// group of an owner's books and the application can address the owner.

#include "CardDAVSyncTask.h"

#include "CardDAVSyncTaskSupport.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/CommonServiceMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"

namespace zentact {

namespace {

const QString kOwnersKey = QStringLiteral("owners");

const QStringList& ownerProperties() {
  static const QStringList list = {QStringLiteral("displayname"), sabreDAVName("email-address"),
                                   calendarServerName("email-address-set")};
  return list;
}

} // namespace

bool CardDAVSyncTask::isSharedWithUser(const std::optional<QString>& sharing) {
  return sharing == calendarServerName("shared") || sharing == fruuxName("shared-addressbook");
}

QStringList CardDAVSyncTask::getSharedOwnersInUserDict(const basis::Value::Dictionary& user) {
  QStringList owners;
  for (const auto& entry : addressBookDictsFromUserDict(user)) {
    const auto* dict = entry.dictionaryIf();
    if (!dict || !isSharedWithUser(dict->value(QStringLiteral("sharing")).toString())) continue;
    if (auto owner = dict->value(QStringLiteral("owner")).toString()) owners.append(*owner);
  }
  return owners;
}

void CardDAVSyncTask::processSharedAddressBooks() {
  inContext("processSharedAddressBooks", [this] {
    logDetailed([&] { return prefix() + QStringLiteral("processSharedAddressBooks"); });
    const auto owners = getSharedOwnersInUserDict(syncData());
    const auto known =
        previousSyncData().value(kOwnersKey).toDictionary().value_or(basis::Value::Dictionary());
    m_ownersToFetch = QStringList();
    basis::Value::Dictionary records;
    for (const auto& owner : owners) {
      if (known.contains(owner))
        records.insert(owner, known.value(owner));
      else
        m_ownersToFetch->append(owner);
    }
    syncData().insert(kOwnersKey, records);
    next(&CardDAVSyncTask::fetchSharedOwnerInfo);
  });
}

void CardDAVSyncTask::fetchSharedOwnerInfo() {
  inContext("fetchSharedOwnerInfo", [this] {
    if (!m_ownersToFetch || m_ownersToFetch->isEmpty()) {
      m_ownersToFetch.reset();
      next(&CardDAVSyncTask::processAddressBookList);
      return;
    }
    const QString url = URLFromPath(m_ownersToFetch->last(), true);
    logDetailed([&] { return prefix() + QStringLiteral("fetchSharedOwnerInfo: %1").arg(url); });
    client_->propfindXML(url, 0, 0, ownerProperties(),
                         then(&CardDAVSyncTask::fetchSharedOwnerInfoResponseAndGotoNext),
                         onFailure());
  });
}

void CardDAVSyncTask::fetchSharedOwnerInfoResponseAndGotoNext() {
  inContext("fetchSharedOwnerInfoResponseAndGotoNext", [this] {
    auto result = multiStatusResultsDict(true, true, true, false);
    if (!result || !m_ownersToFetch || m_ownersToFetch->isEmpty()) return;
    const long long status = result->value(QStringLiteral("status")).toInt64().value_or(0);
    const QString owner = m_ownersToFetch->last();
    if (status != 500 && status != 503) {
      basis::Value::Dictionary record;
      for (const auto& property : client_->foundProperties()) {
        basis::Value value;
        if (CardDAVSyncTaskSupport::getPropertyStatusAndValueFromResults(&value, property,
                                                                         *result) == 200 &&
            !value.isNull())
          record.insert(property, value);
      }
      auto owners =
          syncData().value(kOwnersKey).toDictionary().value_or(basis::Value::Dictionary());
      owners.insert(owner, record);
      syncData().insert(kOwnersKey, owners);
    } else {
      logDetailed([&] {
        return prefix() + QStringLiteral("owner %1 not read (%2), asking again next time")
                              .arg(owner)
                              .arg(status);
      });
    }
    m_ownersToFetch->removeLast();
    next(&CardDAVSyncTask::fetchSharedOwnerInfo);
  });
}

basis::Value::Dictionary CardDAVSyncTask::ownerInfoForSyncableAddressBook(
    const std::shared_ptr<SyncableBookMO>& book) {
  const auto dict = addressBookDictForSyncableAddressBook(book);
  const QString owner =
      dict ? dict->value(QStringLiteral("owner")).toString().value_or(QString()) : QString();
  const auto info = syncData()
                        .value(kOwnersKey)
                        .toDictionary()
                        .value_or(basis::Value::Dictionary())
                        .value(owner)
                        .toDictionary();
  if (info && !info->isEmpty()) return *info;
  return syncData();
}

CarddavAddressBookType CardDAVSyncTask::typeOfSyncableAddressBook(
    const std::shared_ptr<SyncableBookMO>& book) {
  return CardDAVSyncTaskSupport::typeOfAddressBookDict(addressBookDictForSyncableAddressBook(book));
}

QHash<QString, std::shared_ptr<RemoteObjectMO>> CardDAVSyncTask::newAddressbookRemoteIDDict() {
  QHash<QString, std::shared_ptr<RemoteObjectMO>> found;
  auto service = taskRemoteService();
  if (!service) return found;
  for (const auto& container :
       service->ownedContainersWithFilter(ContainerSubscriptionFilterType::all)) {
    if (!container || container->isDeleted()) continue;
    auto remote = container->remoteObject();
    if (!remote || remote->isDeleted()) continue;
    if (auto id = remote->remoteID()) found.insert(*id, remote);
  }
  return found;
}

std::shared_ptr<BookGroupMO> CardDAVSyncTask::addressBookGroupForOwnerID(const QString& owner) {
  auto context = taskContext();
  auto service = taskRemoteService();
  if (!context || !service) return nullptr;
  if (const auto groups = Queries::groupsFromService(service, context))
    for (const auto& group : *groups)
      if (group && !group->isDeleted() && group->value(QStringLiteral("uid")).toString() == owner)
        return group;
  auto group =
      std::dynamic_pointer_cast<BookGroupMO>(context->insertNewObject(QStringLiteral("BookGroup")));
  if (!group) return nullptr;
  group->setValue(QStringLiteral("ownerID"), service->uid());
  const auto name = syncData()
                        .value(kOwnersKey)
                        .toDictionary()
                        .value_or(basis::Value::Dictionary())
                        .value(owner)
                        .toDictionary()
                        .value_or(basis::Value::Dictionary())
                        .value(QStringLiteral("displayname"))
                        .toString();
  group->setValue(QStringLiteral("title"), name.value_or(QStringLiteral("Shared")));
  group->setValue(QStringLiteral("uid"), owner);
  return group;
}

} // namespace zentact
