// Change notices: what the pull tells the user about cards the server deleted and cards
// that someone else changed.

#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"

#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Sync/ServiceTasks/NetworkClients/CardDAV/CardDAVRequestClient.h"

#include <mutex>

namespace zentact {

namespace {

std::mutex providerMutex;
std::function<std::optional<QString>()>& userNameProvider() {
  static std::function<std::optional<QString>()> provider;
  return provider;
}

basis::Value::Dictionary noticePayload(const std::shared_ptr<SyncableContactMO>& record,
                                       long long change) {
  basis::Value::Dictionary payload;
  payload.insert(QStringLiteral("uid"), record->uid());
  if (auto book = record->parentContainer()) {
    if (auto container = book->realSyncableInfo())
      payload.insert(QStringLiteral("cuid"), container->uid());
    payload.insert(QStringLiteral("cpathuid"), record->containerPathToServiceUID());
  }
  payload.insert(QStringLiteral("change"), change);
  if (auto card = record->realObjectData())
    if (auto title = card->titleStr()) payload.insert(QStringLiteral("title"), *title);
  return payload;
}

} // namespace

void CardDAVSyncTask::setMeCardUserNameProvider(std::function<std::optional<QString>()> provider) {
  std::lock_guard lock(providerMutex);
  userNameProvider() = std::move(provider);
}

bool CardDAVSyncTask::makeDeleteNotificationForSyncableObject(
    const std::shared_ptr<SyncableContactMO>& record, bool propagateChanges) {
  auto service = taskRemoteService();
  auto context = taskContext();
  if (!service || !context || !record) return false;
  for (const auto& notice :
       service->notificationsForOwnerID(record->uid(), NotificationType::cardDAVChange)) {
    context->deleteObject(notice);
    if (propagateChanges) context->processPendingChanges();
  }
  auto notice = NotificationMO::makeNotificationOfType(15, service, context);
  notice->setValue(QStringLiteral("ownerID"), record->uid());
  notice->setArchivedData(noticePayload(record, 2));
  return true;
}

bool CardDAVSyncTask::makeChangeNotificationForSyncableChild(
    const std::shared_ptr<SyncableContactMO>& record, std::uint64_t changeType,
    const basis::Date& lastModTime, const std::optional<QString>& lastModBy,
    const QSet<QString>& changedKeys) {
  auto service = taskRemoteService();
  auto context = taskContext();
  if (!service || !context || !record) return false;
  auto book = record->parentContainer();
  if (book && book->subscriptionSyncStatusInt() == SubscriptionSyncStatus::initialSync)
    return false;
  if (changeType == 3 || changeType == 0)
    if (auto last = service->lastSuccessfulSyncStartTime();
        last && last->timeIntervalSince(lastModTime) >= 0)
      return false;
  if (changedKeys.isEmpty()) return false;
  // A change the user made here (or on another of the user's devices) is no news.
  const QString who = lastModBy.value_or(QString());
  QStringList mine;
  {
    std::lock_guard lock(providerMutex);
    if (userNameProvider())
      if (auto name = userNameProvider()()) mine.append(*name);
  }
  if (auto name = syncData().value(QStringLiteral("displayname")).toString()) mine.append(*name);
  const auto addresses = syncData().value(calendarServerName("email-address-set"));
  if (const auto* list = addresses.arrayIf()) {
    for (const auto& address : *list)
      if (auto text = address.toString()) mine.append(*text);
  } else if (auto address = syncData().value(sabreDAVName("email-address")).toString()) {
    mine.append(*address);
  }
  if (auto login = service->maskedLogin()) mine.append(*login);
  for (const auto& name : mine)
    if (!who.isEmpty() && name.compare(who, Qt::CaseInsensitive) == 0) return false;
  const auto existing =
      service->notificationsForOwnerID(record->uid(), NotificationType::cardDAVChange);
  std::shared_ptr<NotificationMO> notice = existing.isEmpty() ? nullptr : existing.first();
  long long change = static_cast<long long>(changeType);
  if (notice) {
    if (auto payload = notice->getArchivedData();
        payload && payload->value(QStringLiteral("change")).toInt64() == 0)
      change = 0;
  } else {
    notice = NotificationMO::makeNotificationOfType(15, service, context);
    notice->setValue(QStringLiteral("ownerID"), record->uid());
  }
  auto payload = noticePayload(record, change);
  if (lastModBy) payload.insert(QStringLiteral("who"), *lastModBy);
  basis::Value::Array keys;
  for (const auto& key : changedKeys) keys.append(key);
  payload.insert(QStringLiteral("keys"), keys);
  notice->setArchivedData(payload);
  return true;
}

} // namespace zentact
