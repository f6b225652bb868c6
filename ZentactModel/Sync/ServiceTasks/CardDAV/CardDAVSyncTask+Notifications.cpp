// Server notifications both ways: the end of the push sends what the user decided
// (dismissed notifications, sharing changes, invitation replies) and the account's me
// card; the end of the pull reads the server's notification collection into notices.

#include "CardDAVSyncTask.h"

#include "CardDAVSyncTaskSupport.h"
#include "GoogleLabelOptions.h"
#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/ValueEquality.h"
#include "basis/url/Url.h"

namespace zentact {

namespace {

constexpr long long kURLErrorTimedOut = -1001;
constexpr long long kURLErrorNetworkConnectionLost = -1005;

const QString kMeCardOption = QStringLiteral("meCard");

QList<std::shared_ptr<NotificationMO>> notificationsOf(const RemoteServiceMO& service) {
  QList<std::shared_ptr<NotificationMO>> found;
  for (const auto& object : service.objects(QStringLiteral("notifications")))
    if (auto notice = std::dynamic_pointer_cast<NotificationMO>(object);
        notice && !notice->isDeleted())
      found.append(notice);
  return found;
}

std::optional<QString> remoteURLOf(const NotificationMO& notice) {
  auto url = notice.value(QStringLiteral("remoteURL")).toString();
  if (url && url->isEmpty()) return std::nullopt;
  return url;
}

QString pathExtension(const QString& href) {
  const QString last = href.section(u'/', -1);
  const auto dot = last.lastIndexOf(u'.');
  return dot < 0 ? QString() : last.mid(dot + 1);
}

} // namespace

// ---- Sending notifications and the me card

QList<std::shared_ptr<NotificationMO>> CardDAVSyncTask::modifiedNotifications() {
  QList<std::shared_ptr<NotificationMO>> result;
  auto service = taskRemoteService();
  if (!service) return result;
  for (const auto& notice : notificationsOf(*service)) {
    const long long type = notice->typeInt();
    if (type > 9) continue;
    if (type == 0)
      result.prepend(notice);
    else if (!remoteURLOf(*notice))
      result.append(notice);
  }
  return result;
}

void CardDAVSyncTask::findChangedNotificationsToPush() {
  inContext("findChangedNotificationsToPush", [this] {
    logDetailed([&] { return prefix() + QStringLiteral("findChangedNotificationsToPush"); });
    m_changedNotifications = modifiedNotifications();
    if (m_changedNotifications.isEmpty())
      logDetailed([&] { return prefix() + QStringLiteral("no notifications to send"); });
    else
      logDetailed([&] {
        return prefix() +
               QStringLiteral("notifications to send = %1").arg(m_changedNotifications.size());
      });
    next(&CardDAVSyncTask::sendChangedNotification);
  });
}

void CardDAVSyncTask::dropLastNotification(bool deleteLocally) {
  auto notice = m_changedNotifications.takeLast();
  auto context = taskContext();
  if (deleteLocally && notice && !notice->isDeleted() && context) {
    context->deleteObject(notice);
    context->processPendingChanges();
  }
}

void CardDAVSyncTask::sendChangedNotification() {
  inContext("sendChangedNotification", [this] {
    if (!taskContext()) return;
    while (!m_changedNotifications.isEmpty()) {
      auto notice = m_changedNotifications.last();
      if (!notice || notice->isDeleted()) {
        m_changedNotifications.removeLast();
        continue;
      }
      changesSent = true;
      const long long type = notice->typeInt();
      if (type == static_cast<long long>(NotificationType::serverNotification)) {
        if (sendSharingInviteOrReply(notice)) return;
        continue;
      }
      if (type == 0 && remoteURLOf(*notice)) {
        if (sendNotificationDelete(notice)) return;
        continue;
      }
      logWarn([&] {
        return prefix() +
               QStringLiteral("discarding unknown notification: %1")
                   .arg(notice->value(QStringLiteral("uid")).toString().value_or(QString()));
      });
      dropLastNotification(true);
    }
    m_changedNotifications.clear();
    setMeCard();
  });
}

bool CardDAVSyncTask::sendNotificationDelete(const std::shared_ptr<NotificationMO>& notice) {
  const auto url = remoteURLOf(*notice);
  if (!url) {
    m_changedNotifications.removeLast();
    return false;
  }
  logInfo([&] { return prefix() + QStringLiteral("delete notification (%1)").arg(*url); });
  client_->deleteResource(URLFromPath(*url, false), std::nullopt,
                          then(&CardDAVSyncTask::sendNotificationResponseAndGotoNext), onFailure());
  return true;
}

bool CardDAVSyncTask::sendSharingInviteOrReply(const std::shared_ptr<NotificationMO>& notice) {
  m_fastAddressBookSyncOK = false;
  const auto payload = notice->getArchivedData().value_or(basis::Value::Dictionary());
  logInfo([&] {
    return prefix() + QStringLiteral("post sharing notification (%1)")
                          .arg(basis::Value(payload).debugDescription());
  });
  const QString url =
      URLFromPath(payload.value(QStringLiteral("href")).toString().value_or(QString()), true);
  const auto message = payload.value(QStringLiteral("message")).toString();
  const auto arrayOf = [&](const char* key) {
    return payload.value(QString::fromUtf8(key)).toArray().value_or(basis::Value::Array());
  };
  auto done = then(&CardDAVSyncTask::sendNotificationResponseAndGotoNext);
  if (message == u"reply") {
    const auto invite =
        payload.value(QStringLiteral("invite")).toDictionary().value_or(basis::Value::Dictionary());
    const bool accept = payload.value(QStringLiteral("accept")).toBool().value_or(false);
    if (client_->replyToInvitation(url, invite, accept, done, onFailure())) return true;
    // An invitation without its identity can never be answered: keeping it would fail
    // every run.
    logWarn([&] {
      return prefix() + QStringLiteral("discarding invitation reply without uid, href or host");
    });
  } else if (message == u"share") {
    client_->shareAddressBook(url, arrayOf("set"), arrayOf("remove"), done, onFailure());
    return true;
  } else if (message == u"stop") {
    client_->stopSharingAddressBook(url, done, onFailure());
    return true;
  }
  dropLastNotification(true);
  return false;
}

void CardDAVSyncTask::sendNotificationResponseAndGotoNext() {
  inContext("sendNotificationResponseAndGotoNext", [this] {
    std::optional<QString> etag;
    const long long status =
        resultStatus(&etag, nullptr, nullptr, false, true, false, false, false);
    if (status == 0 || m_changedNotifications.isEmpty()) return;
    processNotification(m_changedNotifications.last(), status, etag);
    m_changedNotifications.removeLast();
    if (status > 299)
      logWarn([&] {
        return prefix() + QStringLiteral("notification add/delete/change error %1").arg(status);
      });
    next(&CardDAVSyncTask::sendChangedNotification);
  });
}

void CardDAVSyncTask::processNotification(const std::shared_ptr<NotificationMO>& notice, long long,
                                          const std::optional<QString>&) {
  // Whatever the answer, a sent notification is done with: a refused sharing action is
  // not retried.
  auto context = taskContext();
  if (notice && !notice->isDeleted() && context) {
    context->deleteObject(notice);
    context->processPendingChanges();
    checkInChangeToDBIfNeeded();
  }
}

void CardDAVSyncTask::setMeCard() {
  inContext("setMeCard", [this] {
    if (!m_syncOptions.contains(kMeCardOption)) {
      next(&CardDAVSyncTask::doneSendingChanges);
      return;
    }
    changesSent = true;
    const auto uid = m_syncOptions.value(kMeCardOption).toString().value_or(QString());
    std::optional<QString> href;
    if (!uid.isEmpty()) {
      if (const auto records = Queries::syncableChildenForUID(uid, nullptr, true, taskContext()))
        for (const auto& record : *records)
          if (record && record->remoteObject()) {
            href = hrefForSyncableContact(record, QStringLiteral("vcf"), std::nullopt);
            break;
          }
    }
    auto& data = syncData();
    if (href) {
      data.insert(calendarServerName("me-card"), *href);
      data.insert(cardDAVName("principal-address"), *href);
    } else {
      data.remove(calendarServerName("me-card"));
      data.remove(cardDAVName("principal-address"));
    }
    m_meCardChanges = false;
    m_submittedMeCard = uid;
    logInfo([&] {
      return prefix() +
             QStringLiteral("setting me card to %1").arg(href.value_or(QStringLiteral("(null)")));
    });
    const auto homes = homeSetPaths();
    client_->setPrincipalAddress(URLFromPath(homes.isEmpty() ? QString() : homes.first(), true),
                                 href, then(&CardDAVSyncTask::setMeCardResponse), onFailure());
  });
}

void CardDAVSyncTask::setMeCardResponse() {
  inContext("setMeCardResponse", [this] {
    const long long status =
        resultStatus(nullptr, nullptr, nullptr, false, true, false, false, false);
    if (status == 0) return;
    if (auto service = taskRemoteService()) {
      // On Google the choice is cleared on the account the application sees, and only while
      // it still holds the card just sent.
      if (service->isGoogleCardDAV())
        acknowledgeGoogleMeCardAfterSave(*service, m_submittedMeCard);
      else
        service->removeSyncOptionValueForKey(kMeCardOption);
    }
    if (status > 299)
      logWarn([&] { return prefix() + QStringLiteral("set me card error %1").arg(status); });
    next(&CardDAVSyncTask::doneSendingChanges);
  });
}

// ---- Reading the server's notification collection

std::optional<basis::Value::Dictionary> CardDAVSyncTask::collectionDictOfType(
    const QString& type, const basis::Value::Dictionary& user) {
  for (const auto& entry :
       user.value(QStringLiteral("collections")).toArray().value_or(basis::Value::Array()))
    if (const auto* dict = entry.dictionaryIf();
        dict && dict->value(QStringLiteral("resourcetype")).toString() == type)
      return *dict;
  if (type == calendarServerName("notification"))
    if (auto href = user.value(calendarServerName("notification-URL")).toString())
      return basis::Value::Dictionary{{QStringLiteral("resourcetype"), type},
                                      {QStringLiteral("href"), *href}};
  return std::nullopt;
}

QString CardDAVSyncTask::ownerIDForNotificationDict(const basis::Value::Dictionary& dict) {
  return dict.value(QStringLiteral("href")).toString().value_or(QString());
}

void CardDAVSyncTask::fetchNotificationsFromServer() {
  inContext("fetchNotificationsFromServer", [this] {
    logDetailed([&] { return prefix() + QStringLiteral("fetchNotificationsFromServer"); });
    m_notificationCollectionDictsToFetch.clear();
    if (auto service = taskRemoteService())
      for (const auto& notice : notificationsOf(*service)) notice->setTransMarkBool(true);
    processNotificationCollectionsInUserDict(syncData(), previousSyncData());
    next(&CardDAVSyncTask::fetchNotificationCollection);
  });
}

void CardDAVSyncTask::processNotificationCollectionsInUserDict(
    const basis::Value::Dictionary& user, const basis::Value::Dictionary& oldUser) {
  const QString type = calendarServerName("notification");
  const auto collection = collectionDictOfType(type, user);
  if (!collection) return;
  const auto old = collectionDictOfType(type, oldUser);
  const QString key = collection->contains(calendarServerName("getctag"))
                          ? calendarServerName("getctag")
                          : QStringLiteral("sync-token");
  const auto tag = collection->value(key).toString();
  if (tag && stringsEqual(*tag, old ? old->value(key).toString().value_or(QString()) : QString())) {
    const QString owner = ownerIDForNotificationDict(*collection);
    if (auto service = taskRemoteService())
      for (const auto& notice : notificationsOf(*service))
        if (notice->value(QStringLiteral("ownerID")).toString() == owner)
          notice->setTransMarkBool(false);
    return;
  }
  m_notificationCollectionDictsToFetch.append(*collection);
}

void CardDAVSyncTask::fetchNotificationCollection() {
  inContext("fetchNotificationCollection", [this] {
    logDetailed([&] {
      return prefix() + QStringLiteral("fetchNotificationCollection: %1, groups changed? %2")
                            .arg(m_notificationCollectionDictsToFetch.size())
                            .arg(int(groupMembershipsChanged));
    });
    if (m_notificationCollectionDictsToFetch.isEmpty()) {
      sweepGarbageFromNotifications();
      auto service = taskRemoteService();
      if (service && CardDAVSyncTaskSupport::tagsSyncAsGroupVCardsForService(service.get()) &&
          !googleContactGroupsNeedReseed(*service) &&
          (groupMembershipsChanged || !lastSuccessfulSyncCompletionTime()))
        next(&CardDAVSyncTask::processGroupChanges);
      else
        next(&CardDAVSyncTask::endOfSync);
      return;
    }
    const QString href = ownerIDForNotificationDict(m_notificationCollectionDictsToFetch.last());
    logDetailed([&] { return prefix() + QStringLiteral("fetch etags for \"%1\"").arg(href); });
    std::weak_ptr<ServiceTask> weak = weak_from_this();
    client_->propfindXML(URLFromPath(href, true), 0, 1,
                         {QStringLiteral("getetag"), calendarServerName("notificationtype")},
                         then(&CardDAVSyncTask::fetchNotificationCollectionResponseAndGotoNext),
                         [weak](WebDAVRequestClient*, const std::optional<net::URLRequest>&,
                                const std::optional<basis::Error>& error) {
                           auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
                           if (!task) return;
                           if (error && (error->code() == kURLErrorTimedOut ||
                                         error->code() == kURLErrorNetworkConnectionLost))
                             task->fetchNotificationCollectionResponseAndGotoNext();
                           else
                             task->handleFailure(error, [](bool) {});
                         });
  });
}

void CardDAVSyncTask::fetchNotificationCollectionResponseAndGotoNext() {
  inContext("fetchNotificationCollectionResponseAndGotoNext", [this] {
    auto service = taskRemoteService();
    const bool strict = service && (service->isICloudCardDAV() || service->isOracleCardDAV() ||
                                    isICalServerCardDAV() || service->isFruuxCardDAV());
    auto result = strict ? multiStatusResultsDict(true, false, false, false)
                         : multiStatusResultsDict(true, true, false, true);
    if (!result) return;
    const bool fruux = service && service->isFruuxCardDAV();
    const QStringList accepted = fruux ? QStringList{fruuxName("addressbook-invite-notification"),
                                                     fruuxName("addressbook-invite-reply")}
                                       : QStringList{calendarServerName("invite-notification"),
                                                     calendarServerName("invite-reply")};
    m_notificationsToFetch.clear();
    for (const auto& entry :
         result->value(QStringLiteral("multistatus")).toArray().value_or(basis::Value::Array())) {
      const auto* row = entry.dictionaryIf();
      if (!row) continue;
      const QString href = row->value(QStringLiteral("href")).toString().value_or(QString());
      if (pathExtension(href) != u"xml") continue;
      basis::Value kind;
      basis::Value etag;
      if (CardDAVSyncTaskSupport::getPropertyStatusAndValue(
              &kind, calendarServerName("notificationtype"), *row) != 200 ||
          !accepted.contains(kind.toString().value_or(QString())) ||
          CardDAVSyncTaskSupport::getPropertyStatusAndValue(&etag, QStringLiteral("getetag"),
                                                            *row) != 200)
        continue;
      auto existing = getExistingNotificationWithRemoteURL(href);
      if (!existing ||
          !stringsEqual(
              existing->value(QStringLiteral("remoteETag")).toString().value_or(QString()),
              etag.toString().value_or(QString())))
        m_notificationsToFetch.append(href);
      if (existing) existing->setTransMarkBool(false);
    }
    next(&CardDAVSyncTask::getNotificationsAndGotoNextCollection);
  });
}

void CardDAVSyncTask::getNotificationsAndGotoNextCollection() {
  inContext("getNotificationsAndGotoNextCollection", [this] {
    if (m_notificationsToFetch.isEmpty()) {
      if (!m_notificationCollectionDictsToFetch.isEmpty())
        m_notificationCollectionDictsToFetch.removeLast();
      next(&CardDAVSyncTask::fetchNotificationCollection);
      return;
    }
    const QString href = m_notificationsToFetch.last();
    logDetailed([&] { return prefix() + QStringLiteral("get notification %1").arg(href); });
    client_->detailedLogging = true;
    client_->get(URLFromPath(href, false), std::nullopt,
                 then(&CardDAVSyncTask::getNotificationResponseAndGotoNext), onFailure());
  });
}

void CardDAVSyncTask::getNotificationResponseAndGotoNext() {
  inContext("getNotificationResponseAndGotoNext", [this] {
    std::optional<QString> etag;
    const long long status =
        resultStatus(&etag, nullptr, nullptr, false, true, false, false, false);
    if (status == 0 || m_notificationsToFetch.isEmpty()) return;
    if (status == 200 && !m_notificationCollectionDictsToFetch.isEmpty())
      processNotificationChange(m_notificationsToFetch.last(),
                                client_->responseData().value_or(QByteArray()), etag,
                                m_notificationCollectionDictsToFetch.last());
    m_notificationsToFetch.removeLast();
    next(&CardDAVSyncTask::getNotificationsAndGotoNextCollection);
  });
}

void CardDAVSyncTask::processNotificationChange(const QString& href, const QByteArray& data,
                                                const std::optional<QString>& etag,
                                                const basis::Value::Dictionary& collection) {
  logDetailed([&] { return prefix() + QStringLiteral("processNotificationChange: %1").arg(href); });
  const auto parsed = client_->notificationDictFromXMLData(data).toDictionary();
  if (!parsed) return;
  const QString stamp = calendarServerName("dtstamp");
  auto notice = getExistingNotificationWithRemoteURL(href);
  if (notice) {
    const auto stored = notice->getArchivedData().value_or(basis::Value::Dictionary());
    const auto newTime =
        WebDAVRequestClient::dateFromiCalendarString(parsed->value(stamp).toString());
    const auto storedTime =
        WebDAVRequestClient::dateFromiCalendarString(stored.value(stamp).toString());
    if (storedTime && (!newTime || *storedTime > *newTime)) return;
    notice->setValue(QStringLiteral("createTime"), now());
  } else {
    notice = makeNotificationWithRemoteURL(href, ownerIDForNotificationDict(collection),
                                           NotificationType::serverNotification);
    if (!notice) return;
  }
  notice->setValue(QStringLiteral("remoteETag"), etag ? basis::Value(*etag) : basis::Value());
  notice->setArchivedData(*parsed);
  if (auto context = taskContext()) context->processPendingChanges();
  checkInChangeToDBIfNeeded();
  m_notificationChanges = true;
}

std::shared_ptr<NotificationMO> CardDAVSyncTask::makeNotificationWithRemoteURL(
    const QString& href, const QString& owner, NotificationType type) {
  auto context = taskContext();
  auto service = taskRemoteService();
  if (!context || !service) return nullptr;
  auto notice =
      NotificationMO::makeNotificationOfType(static_cast<long long>(type), service, context);
  if (!notice) return nullptr;
  notice->setValue(QStringLiteral("remoteURL"), href);
  notice->setValue(QStringLiteral("ownerID"), owner);
  context->processPendingChanges();
  return notice;
}

void CardDAVSyncTask::sweepGarbageFromNotifications() {
  auto service = taskRemoteService();
  auto context = taskContext();
  if (!service || !context) return;
  bool deleted = false;
  for (const auto& notice : notificationsOf(*service)) {
    const auto url = remoteURLOf(*notice);
    if (!notice->transMarkBool() || !url || notice->typeInt() > 9) continue;
    logDetailed([&] {
      return prefix() + QStringLiteral("garbage collecting notification (%1)").arg(*url);
    });
    context->deleteObject(notice);
    m_notificationChanges = true;
    deleted = true;
  }
  if (deleted) context->processPendingChanges();
}

} // namespace zentact
