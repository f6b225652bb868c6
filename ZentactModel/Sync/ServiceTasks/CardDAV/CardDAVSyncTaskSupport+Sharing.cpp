// Address-book kinds, sharing and the me card of CardDAV accounts, answered from what
// the last discovery stored in the account's sync data; the sharing decisions of the
// user are queued as notices that the account's sync task sends.

#include "CardDAVSyncTaskSupport.h"

#include "CardDAVSyncTask.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/ValueEquality.h"
#include "ZentactModel/Sync/ServiceTasks/NetworkClients/CardDAV/CardDAVRequestClient.h"
#include "ZentactModel/Sync/ServiceTasks/RemoteServiceTask.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"

#include <QUrl>

namespace zentact {

namespace {

const QString kCollections = QStringLiteral("collections");
const QString kHref = QStringLiteral("href");
const QString kInvite = calendarServerName("invite");

QList<basis::Value::Dictionary> dictionariesIn(const basis::Value& value) {
  QList<basis::Value::Dictionary> found;
  for (const auto& entry : value.toArray().value_or(basis::Value::Array()))
    if (const auto* dict = entry.dictionaryIf()) found.append(*dict);
  return found;
}

std::optional<QString> remoteIDOfBook(const BookMO& book) {
  auto syncable = book.realSyncableInfo();
  auto remote = syncable ? syncable->remoteObject() : nullptr;
  return remote ? remote->remoteID() : std::nullopt;
}

bool isICloudURL(const std::optional<QString>& url) {
  const QString text = url.value_or(QString()).toLower();
  return text == kICloudDomain || text == kICloudChinaDomain || text.contains(u".icloud.");
}

// Queues a sharing request on the account and wakes its task, which sends it.
void postSharingNotice(const std::shared_ptr<RemoteServiceMO>& service,
                       const basis::Value::Dictionary& payload) {
  auto* context = service->managedObjectContext();
  if (!context) {
    logError(
        [] { return QStringLiteral("CardDAV sharing request of an account without context"); });
    return;
  }
  auto notice = NotificationMO::makeNotificationOfType(
      static_cast<long long>(NotificationType::serverNotification), service,
      context->shared_from_this());
  notice->setArchivedData(payload);
  if (auto task = TaskManager::taskForRemoteService(service.get())) task->tickle();
}

} // namespace

// ---- Kinds of servers

std::optional<QString> CardDAVSyncTaskSupport::serverType(const RemoteServiceMO& service) {
  if (auto domain = service.iCloudDAVDomain()) return domain;
  auto url = service.url();
  if (!url) url = service.urlAlternate();
  if (!url || url->isEmpty()) return std::nullopt;
  const auto& hosts = cardDAVServiceHosts();
  if (url->contains(QStringLiteral("google"), Qt::CaseInsensitive)) return hosts.googleDomain;
  for (const QString& key : {hosts.yahooDomain, hosts.fruuxDAVHost, hosts.fastDoviHost,
                             hosts.pelmorraHost, hosts.fullContactHost})
    if (url->contains(key, Qt::CaseInsensitive)) return key;
  return std::nullopt;
}

std::optional<QString> CardDAVSyncTaskSupport::hashForService(const RemoteServiceMO& service) {
  return service.maskedLogin();
}

bool CardDAVSyncTaskSupport::isPrimaryAddressBook(const RemoteServiceMO* service) {
  if (!service) return false;
  const QString url = service->url().value_or(QString());
  return url.contains(QStringLiteral("google"), Qt::CaseInsensitive) || isICloudURL(url) ||
         url.contains(cardDAVServiceHosts().fullContactHost, Qt::CaseInsensitive);
}

bool CardDAVSyncTaskSupport::supportsSharing(RemoteServiceMO* service) {
  if (!service) return false;
  const auto data = RemoteServiceTask::appropriateSyncDataForService(*service, false);
  const auto dav = data.value(QStringLiteral("dav")).toString();
  if (!dav || (!dav->contains(QStringLiteral("calendarserver-sharing")) &&
               !dav->contains(QStringLiteral("fruux-carddav-sharing"))))
    return false;
  return data.value(QStringLiteral("server")).toString() != u"Kerio";
}

// ---- Kinds of books

CarddavAddressBookType CardDAVSyncTaskSupport::typeOfAddressBookDict(
    const std::optional<basis::Value::Dictionary>& dict) {
  if (!dict) return CarddavAddressBookType::notShared;
  const auto sharing = dict->value(QStringLiteral("sharing")).toString();
  if (sharing == calendarServerName("shared") || sharing == fruuxName("shared-addressbook"))
    return CarddavAddressBookType::sharedWithUser;
  if (sharing == calendarServerName("shared-owner")) return CarddavAddressBookType::sharedByUser;
  return CarddavAddressBookType::notShared;
}

std::optional<basis::Value::Dictionary> CardDAVSyncTaskSupport::addressBookDictForAddressBook(
    const BookMO& book, RemoteServiceMO& service, bool isSyncing,
    basis::Value::Dictionary* ownerInfo) {
  const auto remoteID = remoteIDOfBook(book);
  const auto data = RemoteServiceTask::appropriateSyncDataForService(service, isSyncing);
  std::optional<basis::Value::Dictionary> found;
  if (remoteID)
    for (const auto& dict : dictionariesIn(data.value(kCollections)))
      if (dict.value(kHref).toString() == *remoteID) {
        found = dict;
        break;
      }
  if (ownerInfo) {
    const QString owner =
        found ? found->value(QStringLiteral("owner")).toString().value_or(QString()) : QString();
    const auto info = data.value(QStringLiteral("owners"))
                          .toDictionary()
                          .value_or(basis::Value::Dictionary())
                          .value(owner)
                          .toDictionary();
    *ownerInfo = info && !info->isEmpty() ? *info : data;
  }
  return found;
}

std::optional<basis::Value::Dictionary> CardDAVSyncTaskSupport::addressBookDictForHREF(
    const QString& href, RemoteServiceMO& service) {
  // Escaping does not matter: the names compare unescaped.
  const auto plain = [](const QString& text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
  };
  const auto data = RemoteServiceTask::appropriateSyncDataForService(service, true);
  for (const auto& dict : dictionariesIn(data.value(kCollections)))
    if (auto own = dict.value(kHref).toString();
        own && WebDAVRequestClient::isEqualToHREF(plain(*own), plain(href)))
      return dict;
  return std::nullopt;
}

CarddavAddressBookType CardDAVSyncTaskSupport::typeOfAddressBook(const BookMO& book,
                                                                 RemoteServiceMO& service) {
  return typeOfAddressBookDict(addressBookDictForAddressBook(book, service, false));
}

bool CardDAVSyncTaskSupport::isFamilySharedAddressBook(const BookMO& book,
                                                       RemoteServiceMO& service) {
  const auto dict = addressBookDictForAddressBook(book, service, false);
  return dict && dict->contains(QStringLiteral("family-sharing"));
}

std::optional<basis::Value::Array> CardDAVSyncTaskSupport::getSharingForAddressBook(
    const BookMO& book, RemoteServiceMO& service) {
  const auto dict = addressBookDictForAddressBook(book, service, false);
  if (!dict) return std::nullopt;
  return dict->value(kInvite).toArray();
}

std::optional<QString> CardDAVSyncTaskSupport::bestUserAddressForAddressBook(
    const BookMO& book, std::optional<QString>* userName, RemoteServiceMO& service,
    bool preferEmail) {
  std::optional<QString> hint;
  if (service.url() && isICloudURL(service.url()))
    hint = service.maskedLogin();
  else if (preferEmail)
    hint = QString();
  basis::Value::Dictionary owner;
  addressBookDictForAddressBook(book, service, false, &owner);
  if (userName) *userName = owner.value(QStringLiteral("displayname")).toString();
  QStringList candidates;
  if (const auto* set = owner.value(calendarServerName("email-address-set")).arrayIf()) {
    for (const auto& entry : *set)
      if (auto text = entry.toString()) candidates.append(*text);
  } else if (auto one = owner.value(sabreDAVName("email-address")).toString()) {
    candidates.append(*one);
  }
  return CardDAVSyncTask::bestUserAddressFromSet(candidates, {}, hint);
}

// ---- Sharing decisions

void CardDAVSyncTaskSupport::postSharingForAddressBook(
    const BookMO& book, const basis::Value::Array& users,
    const std::shared_ptr<RemoteServiceMO>& service) {
  if (!service) return;
  const auto dict = addressBookDictForAddressBook(book, *service, false);
  const auto current =
      dict ? dictionariesIn(dict->value(kInvite)) : QList<basis::Value::Dictionary>();
  const auto href = dict ? dict->value(kHref).toString() : std::nullopt;
  auto wanted = dictionariesIn(users);
  if (!wanted.isEmpty()) {
    const auto modes =
        dict ? dict->value(calendarServerName("allowed-sharing-modes")).toArray() : std::nullopt;
    bool canShare = false;
    for (const auto& mode : modes.value_or(basis::Value::Array()))
      if (mode.toString().value_or(QString()).compare(calendarServerName("can-be-shared"),
                                                      Qt::CaseInsensitive) == 0)
        canShare = true;
    if (!canShare) wanted.clear();
  }
  QMap<QString, basis::Value::Dictionary> index;
  for (const auto& invite : current)
    if (auto h = invite.value(kHref).toString()) index.insert(*h, invite);
  basis::Value::Array set;
  const QString access = calendarServerName("access");
  for (const auto& user : wanted) {
    const auto h = user.value(kHref).toString();
    if (!h) continue;
    const auto old = index.value(*h);
    const bool same = stringsEqual(user.value(access).toString().value_or(QString()),
                                   old.value(access).toString().value_or(QString()));
    if (same && index.contains(*h))
      index.remove(*h);
    else if (!same)
      set.append(user);
  }
  basis::Value::Array remove;
  for (const auto& invite : index) remove.append(invite);
  if (set.isEmpty() && remove.isEmpty()) return;
  postSharingNotice(service, {{QStringLiteral("message"), QStringLiteral("share")},
                              {kHref, href.value_or(QString())},
                              {QStringLiteral("set"), set},
                              {QStringLiteral("remove"), remove}});
}

void CardDAVSyncTaskSupport::postReplyToSharingInvitation(
    const basis::Value::Dictionary& invite, bool accepted,
    const std::shared_ptr<RemoteServiceMO>& service) {
  if (!service) return;
  const auto data = RemoteServiceTask::appropriateSyncDataForService(*service, false);
  const auto homes = data.value(cardDAVName("addressbook-home-set")).toArray();
  QString home;
  if (homes && !homes->isEmpty()) home = homes->first().toString().value_or(QString());
  postSharingNotice(service, {{QStringLiteral("message"), QStringLiteral("reply")},
                              {kHref, home},
                              {QStringLiteral("invite"), invite},
                              {QStringLiteral("accept"), accepted}});
}

// ---- The me card

std::optional<QString> CardDAVSyncTaskSupport::meCardRemoteIDForCardDAVService(
    RemoteServiceMO& service) {
  const auto data = RemoteServiceTask::appropriateSyncDataForService(service, false);
  auto href = data.value(calendarServerName("me-card")).toString();
  if (!href) href = data.value(cardDAVName("principal-address")).toString();
  if (!href) return std::nullopt;
  QString path = *href;
  while (path.endsWith(u'/')) path.chop(1);
  return path.section(u'/', -1);
}

void CardDAVSyncTaskSupport::setMeCard(const std::optional<QString>& cardUID,
                                       RemoteServiceMO& service) {
  auto options = service.unarchivedSyncOptionsDict();
  options.insert(QStringLiteral("meCard"), cardUID.value_or(QString()));
  service.updateSyncOptionsDictWith(options);
  if (auto task = TaskManager::taskForRemoteService(&service)) task->noteSyncNeededWithDelay(0);
}

} // namespace zentact
