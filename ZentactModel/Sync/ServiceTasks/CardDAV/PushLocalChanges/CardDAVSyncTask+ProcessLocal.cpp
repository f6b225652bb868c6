// The push: the server's collections against the local books, books created, changed and
// deleted locally, and cards changed, added, moved and deleted locally.

#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"

#include "VantoCore/Utilities/ColorValues.h"
#include "Vcardine/VCard.h"
#include "Vcardine/VCardDateFormatter.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncErrorReason.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTaskSupport.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/GoogleLabelOptions.h"
#include "ZentactModel/Utilities/VCardReader.h"

namespace zentact {

namespace {

bool stringsEqual(const std::optional<QString>& a, const std::optional<QString>& b) {
  return a.value_or(QString()) == b.value_or(QString());
}

const QString kDescriptionKey = cardDAVName("addressbook-description");
const QString kColorKey = fruuxName("addressbook-color");
const QString kAddressBookType = cardDAVName("addressbook");

QString lastPathComponent(QString href) {
  while (href.endsWith(u'/')) href.chop(1);
  return href.mid(href.lastIndexOf(u'/') + 1);
}

bool sameDate(const std::optional<basis::Date>& a, const std::optional<basis::Date>& b) {
  return a && b && *a == *b;
}

} // namespace

// ---- The address-book list

void CardDAVSyncTask::processAddressBookList() {
  inContext("processAddressBookList", [this] {
    logDetailed([&] { return prefix() + QStringLiteral("processAddressBookList"); });
    m_syncableAddressBooksToFetch.clear();
    m_changedSyncableAddressBooks.clear();
    auto service = taskRemoteService();
    if (!service) return;
    const auto since = lastSuccessfulSyncCompletionTime();
    for (const auto& container : getLocalContainers(service, false, false)) {
      if (!container || container->isDeleted()) continue;
      container->setTransMarkBool(true);
      const bool unchanged =
          since && container->syncedDateTime() &&
          sameDate(container->dateTimeUserModification(), container->syncedDateTime());
      if (!unchanged) {
        m_changedSyncableAddressBooks.append(container);
        if (!container->remoteObject()) container->setTransMarkBool(false);
      }
      auto book = container->realObjectData();
      if (book && book->subscriptionSyncStatusInt() == SubscriptionSyncStatus::initialSync) {
        logDetailed([&] {
          return prefix() + QStringLiteral("address book '%1' requires full sync")
                                .arg(book->titleStr().value_or(QString()));
        });
        m_syncableAddressBooksToFetch.append(container);
      }
    }
    next(&CardDAVSyncTask::processAddressBooks);
  });
}

void CardDAVSyncTask::processAddressBooks() {
  inContext("processAddressBooks", [this] {
    logDetailed([&] { return prefix() + QStringLiteral("process local address books"); });
    if (!processAddressBooksInUserDict(syncData(), previousSyncData())) return;
    auto service = taskRemoteService();
    auto context = taskContext();
    for (const auto& container : getLocalContainers(service, false, false)) {
      if (!container || container->isDeleted() || !container->transMarkBool()) continue;
      if (auto book = container->realObjectData(); book && !book->isDeleted()) {
        logInfo([&] {
          return prefix() +
                 QStringLiteral("garbage collecting address book %1 (%2)")
                     .arg(book->localOrRemoteTitle().value_or(QString()), container->uid());
        });
        CommonDataMO::deleteBook(book, context, true, false);
        const auto at = container->dateTimeAnyInternalModification().value_or(now());
        container->setSyncedDateTime(at);
        container->setDateTimeUserModification(at);
        container->setLastModBy(QStringLiteral("GC"));
      }
      if (auto remote = container->remoteObject()) deleteRemoteObject(remote, true, context);
      trackForPendingUIRefresh(container);
      m_changedSyncableAddressBooks.removeAll(container);
      m_syncableAddressBooksToFetch.removeAll(container);
    }
    postPendingObjectsToUIForRefreshImmediately(false);
    next(&CardDAVSyncTask::sendChangedAddressBooks);
  });
}

bool CardDAVSyncTask::processAddressBooksInUserDict(const basis::Value::Dictionary& user,
                                                    const basis::Value::Dictionary& oldUser) {
  auto context = taskContext();
  auto service = context ? taskRemoteService() : nullptr;
  if (!context || !service || service->isDeleted()) {
    logError([&] {
      return prefix() + QStringLiteral(
                            "aborting address-book processing because the task remote service is "
                            "unavailable on the task context");
    });
    endRun(RemoteServiceState::internalError,
           QStringLiteral("Zentact could not resolve the CardDAV account while processing address "
                          "books. Please try syncing again."));
    return false;
  }
  const auto dicts = addressBookDictsFromUserDict(user);
  const bool renaming =
      serverSupportsCollectionRenaming() || (dicts.size() >= 2 && !isICalServerCardDAV());
  const long long defaultAccess = renaming ? 4 : 3;
  for (const auto& entry : dicts) {
    const auto dict = entry.toDictionary().value_or(basis::Value::Dictionary());
    const QString remoteID = remoteIDForAddressBookDict(dict);
    const QString name = dict.value(QStringLiteral("displayname")).toString().value_or(QString());
    auto oldDict = addressBookDictWithRemoteID(remoteID, oldUser);
    auto remote = remoteObjectForID(remoteID, nullptr, false, context);
    if (remote && !std::dynamic_pointer_cast<SyncableBookMO>(remote->localObjectDirect()))
      remote = nullptr;
    if (!oldDict || !remote) {
      QList<basis::Value::Dictionary> oldMatches;
      for (const auto& old : addressBookDictsFromUserDict(oldUser)) {
        const auto d = old.toDictionary().value_or(basis::Value::Dictionary());
        if (CardDAVSyncTaskSupport::collectionHREFIsEquivalent(remoteIDForAddressBookDict(d),
                                                               remoteID, *service))
          oldMatches.append(d);
      }
      QList<std::shared_ptr<RemoteObjectMO>> remoteMatches;
      for (const auto& candidate : Queries::remoteObjectsFromService(service, context)
                                       .value_or(Queries::List<RemoteObjectMO>())) {
        if (!std::dynamic_pointer_cast<SyncableBookMO>(candidate->localObjectDirect())) continue;
        if (CardDAVSyncTaskSupport::collectionHREFIsEquivalent(
                candidate->remoteID().value_or(QString()), remoteID, *service))
          remoteMatches.append(candidate);
      }
      if (oldMatches.size() > 1 || remoteMatches.size() > 1) {
        logError([&] {
          return prefix() +
                 QStringLiteral("refusing ambiguous equivalent address-book mapping for %1")
                     .arg(remoteID);
        });
        endRun(RemoteServiceState::internalError,
               QStringLiteral("Zentact found conflicting CardDAV address-book identities. Please "
                              "try syncing again."));
        return false;
      }
      if (!oldDict && !oldMatches.isEmpty()) oldDict = oldMatches.first();
      if (!remote && !remoteMatches.isEmpty()) {
        remote = remoteMatches.first();
        logInfo([&] {
          return prefix() +
                 QStringLiteral("retaining address-book mapping across equivalent href %1 -> %2")
                     .arg(remote->remoteID().value_or(QString()), remoteID);
        });
        remote->setRemoteID(remoteID);
      }
    }
    std::shared_ptr<SyncableBookMO> container;
    std::shared_ptr<BookMO> book;
    bool created = false;
    if (remote) container = std::dynamic_pointer_cast<SyncableBookMO>(remote->localObjectDirect());
    if (container) {
      container->setTransMarkBool(false);
      book = container->realObjectData();
      if (!book || book->isDeleted()) {
        if (oldDict) {
          logDetailed([&] {
            return prefix() +
                   QStringLiteral("address book %1 scheduled for deletion; skipping").arg(name);
          });
          continue;
        }
        logInfo([&] {
          return prefix() +
                 QStringLiteral("reanimating address book %1 (%2)").arg(name, container->uid());
        });
        book = std::dynamic_pointer_cast<BookMO>(CommonDataMO::recreateDataForSyncableObject(
            container, QStringLiteral("Book"), context, true));
        if (book) book->setLocalColorAsColor(nextPrimaryColor());
        created = true;
      }
    } else {
      book = CommonDataMO::makeContainerOnService(service, context, true, false);
      book->setLocalColorAsColor(nextPrimaryColor());
      container = book->realSyncableInfo();
      logInfo([&] {
        return prefix() +
               QStringLiteral("creating address book %1 (%2)").arg(name, container->uid());
      });
      remote = makeRemoteObjectForAddressBookID(remoteID);
      remote->setLocalObjectDirect(container);
      created = true;
    }
    if (!book || !container) continue;
    long long access = defaultAccess;
    const auto privileges = dict.value(QStringLiteral("current-user-privilege-set"))
                                .toArray()
                                .value_or(basis::Value::Array());
    if (!privileges.isEmpty()) {
      bool write = false;
      for (const auto& p : privileges) {
        const auto text = p.toString().value_or(QString());
        if (text == u"write" || text == u"write-content" || text == u"all") write = true;
      }
      if (!write) access = 2;
    }
    const auto previousAccess = static_cast<long long>(remote->remoteAccessInt());
    remote->setRemoteAccessInt(static_cast<std::uint64_t>(access));
    const bool merged =
        updateAddressBook(book, container, dict, oldDict, access, created, renaming);
    const bool unchanged = !merged && access == previousAccess;
    if (!unchanged && !created)
      logInfo([&] {
        return prefix() +
               QStringLiteral("updating address book %1 (%2)").arg(name, container->uid());
      });
    const QString syncKey = dict.contains(QStringLiteral("sync-token"))
                                ? QStringLiteral("sync-token")
                                : calendarServerName("getctag");
    const auto newToken = dict.value(syncKey).toString();
    const auto oldToken = oldDict ? oldDict->value(syncKey).toString() : std::nullopt;
    const bool stable = CardDAVSyncTaskSupport::requiresStableCursorMemberReconciliation(*service);
    if (book->subscriptionSyncStatusInt() == SubscriptionSyncStatus::incremental &&
        (!stringsEqual(newToken, oldToken) || (!newToken && !oldToken) || stable ||
         container->pendingSyncBool())) {
      logDetailed([&] {
        return prefix() +
               QStringLiteral(
                   "addressbook '%1' has changes, will fetch as delta (sync property: %2, old "
                   "token: %3, new token: %4, pending sync: %5)")
                   .arg(name, syncKey, oldToken.value_or(QString()), newToken.value_or(QString()))
                   .arg(int(container->pendingSyncBool()));
      });
      if (!m_syncableAddressBooksToFetch.contains(container))
        m_syncableAddressBooksToFetch.append(container);
    }
    if (created) {
      logDetailed([&] {
        return prefix() +
               QStringLiteral("address book '%1' auto subscribed, will fetch changes").arg(name);
      });
      book->setSubscribedTo(true, context, true);
      if (!m_syncableAddressBooksToFetch.contains(container))
        m_syncableAddressBooksToFetch.append(container);
    }
    if (!unchanged) {
      const auto at = syncStartTime();
      container->setSyncedDateTime(at);
      container->updateModAndReceivedTimeTo(at, false, true, false, false);
      trackForPendingUIRefresh(container);
    }
  }
  return true;
}

bool CardDAVSyncTask::updateAddressBook(const std::shared_ptr<BookMO>& book,
                                        const std::shared_ptr<SyncableBookMO>& container,
                                        const basis::Value::Dictionary& dict,
                                        const std::optional<basis::Value::Dictionary>& oldDict,
                                        long long access, bool created, bool renaming) {
  auto service = taskRemoteService();
  const auto since = lastSuccessfulSyncCompletionTime();
  const auto internal = container->dateTimeAnyInternalModification();
  const bool editedSinceSync = since && internal && internal->timeIntervalSince(*since) > 0;
  const bool locallyModified =
      created || !container->syncedDateTime() ||
      !sameDate(container->dateTimeUserModification(), container->syncedDateTime());
  auto titleOf = [](const basis::Value::Dictionary& d) {
    auto title = d.value(QStringLiteral("displayname")).toString();
    if (!title)
      title = lastPathComponent(d.value(QStringLiteral("href")).toString().value_or(QString()));
    return title;
  };
  const auto newTitle = titleOf(dict);
  if (created) {
    logDetailed([&] { return prefix() + QStringLiteral("title changed"); });
    book->setTitleStr(newTitle);
  } else if (editedSinceSync) {
    logDetailed([&] {
      return prefix() +
             QStringLiteral("address book updated since last synced: %1, ignoring: %2")
                 .arg(book->effectiveTitleWhileSyncing(true), newTitle.value_or(QString()));
    });
  } else if (!stringsEqual(newTitle, oldDict ? titleOf(*oldDict) : std::nullopt)) {
    logDetailed([&] { return prefix() + QStringLiteral("title changed"); });
    book->setTitleStr(newTitle);
  }
  const auto sharing = dict.value(QStringLiteral("sharing")).toString();
  const bool mayChange = CardDAVSyncTaskSupport::canChangeAddressBookProperties(access, sharing);
  bool result = created;
  const auto description = dict.value(kDescriptionKey).toString();
  if (created) {
    book->setContentStr(description);
  } else if (!locallyModified && description) {
    const auto compared =
        mayChange ? book->contentStr()
                  : (oldDict ? oldDict->value(kDescriptionKey).toString() : std::nullopt);
    if (!stringsEqual(description, compared)) {
      logDetailed([&] { return prefix() + QStringLiteral("content changed"); });
      book->setContentStr(description);
      result = true;
    }
  }
  if (service && CardDAVSyncTaskSupport::supportsColor(*service)) {
    const auto color = dict.value(kColorKey).toString();
    const auto current = CardDAVSyncTaskSupport::colorStringFromColor(
        book->colorValueForKey(QStringLiteral("localColor")));
    const auto compared = mayChange
                              ? std::optional<QString>(current)
                              : (oldDict ? oldDict->value(kColorKey).toString() : std::nullopt);
    const bool take = created || (!locallyModified && color &&
                                  color->left(7).compare(compared.value_or(QString()).left(7),
                                                         Qt::CaseInsensitive) != 0);
    if (take && color) {
      logDetailed([&] {
        return prefix() + QStringLiteral("color changed to: %1, from: %2")
                              .arg(*color, compared.value_or(QString()));
      });
      book->setLocalColorAsColor(QColor(color->left(7)));
      result = true;
    } else if (take) {
      logDetailed([&] {
        return prefix() + QStringLiteral(
                              "ignoring color change to nil (black), possibly coming from an "
                              "unsupported addressbook");
      });
    }
  }
  if (created) {
    if (!renaming) {
      QString local = QStringLiteral("Address Book");
      if (service && service->isICloudCardDAV())
        local = QStringLiteral("iCloud");
      else if (service && service->isGoogleCardDAV())
        local = QStringLiteral("Google");
      else if (isFullContactCardDAV())
        local = QStringLiteral("FullContact");
      book->setLocalTitleStr(local);
    }
    book->setLocalSortOrderInt(CardDAVSyncTaskSupport::sortOrderFromAccess(access));
    const auto owner = dict.value(QStringLiteral("owner")).toString();
    if (isSharedWithUser(sharing) && owner)
      book->setObject(QStringLiteral("parentGroup"), addressBookGroupForOwnerID(*owner));
  }
  return result;
}

// ---- Pushing address books

void CardDAVSyncTask::sendChangedAddressBooks() {
  inContext("sendChangedAddressBooks", [this] {
    if (m_changedSyncableAddressBooks.isEmpty()) {
      next(&CardDAVSyncTask::doneWithAddressBooks);
      return;
    }
    auto container = m_changedSyncableAddressBooks.last();
    if (!container || container->isDeleted()) {
      m_changedSyncableAddressBooks.removeLast();
      next(&CardDAVSyncTask::sendChangedAddressBooks);
      return;
    }
    auto service = taskRemoteService();
    auto remote = container->remoteObject();
    auto book = container->realObjectData();
    if (book && book->isDeleted()) book = nullptr;
    m_changedProperties.clear();
    if (book && !remote) {
      if (book->titleStr())
        m_changedProperties.insert(QStringLiteral("displayname"), *book->titleStr());
      if (auto content = book->contentStr()) m_changedProperties.insert(kDescriptionKey, *content);
      if (service && CardDAVSyncTaskSupport::supportsColor(*service))
        m_changedProperties.insert(kColorKey,
                                   CardDAVSyncTaskSupport::colorStringFromColor(
                                       book->colorValueForKey(QStringLiteral("localColor"))));
      m_addedAddressBookHREF = hrefForAddressBook(book);
      m_fastAddressBookSyncOK = false;
      m_changeOp = CardDAVChangeOp::add;
      logInfo([&] {
        return prefix() + QStringLiteral("push add address book %1 (%2)")
                              .arg(book->titleStr().value_or(QString()), container->uid());
      });
      client_->mkcolXML(URLFromPath(*m_addedAddressBookHREF, true), {kAddressBookType},
                        m_changedProperties, then(&CardDAVSyncTask::sendChangedAddressBookResponse),
                        onFailure());
      return;
    }
    if (book && remote) {
      const auto dict =
          addressBookDictWithRemoteID(remote->remoteID().value_or(QString()), syncData());
      m_changeOp = CardDAVChangeOp::update;
      if (!dict) {
        logError([&] {
          return prefix() + QStringLiteral(
                                "refusing to mark address-book change successful without mapping "
                                "evidence for %1")
                                .arg(book->localOrRemoteTitle().value_or(QString()));
        });
        endRun(RemoteServiceState::internalError,
               QStringLiteral("Zentact could not verify the CardDAV address-book mapping before "
                              "saving its changes. Please try syncing again."));
        return;
      }
      const bool mayChange = CardDAVSyncTaskSupport::canChangeAddressBookProperties(
          static_cast<long long>(remote->remoteAccessInt()),
          dict->value(QStringLiteral("sharing")).toString());
      if (mayChange) {
        if (!stringsEqual(book->titleStr(), dict->value(QStringLiteral("displayname")).toString()))
          m_changedProperties.insert(
              QStringLiteral("displayname"),
              book->titleStr() ? basis::Value(*book->titleStr()) : basis::Value());
        if (!stringsEqual(book->contentStr(), dict->value(kDescriptionKey).toString()))
          m_changedProperties.insert(kDescriptionKey, book->contentStr()
                                                          ? basis::Value(*book->contentStr())
                                                          : basis::Value());
        if (service && CardDAVSyncTaskSupport::supportsColor(*service)) {
          const auto color = CardDAVSyncTaskSupport::colorStringFromColor(
              book->colorValueForKey(QStringLiteral("localColor")));
          if (!stringsEqual(color, dict->value(kColorKey).toString()))
            m_changedProperties.insert(kColorKey, color);
        }
      } else {
        logDetailed([&] {
          return prefix() + QStringLiteral(
                                "keeping address-book changes local because server properties "
                                "cannot be changed for %1")
                                .arg(book->localOrRemoteTitle().value_or(QString()));
        });
      }
      if (m_changedProperties.isEmpty()) {
        // Nothing the server keeps changed: the book is in step.
        container->setSyncedDateTime(container->dateTimeUserModification());
        m_changedSyncableAddressBooks.removeLast();
        next(&CardDAVSyncTask::sendChangedAddressBooks);
        return;
      }
      logInfo([&] {
        return prefix() +
               QStringLiteral("PUSH change address book %1 (%2)")
                   .arg(book->localOrRemoteTitle().value_or(QString()), container->uid());
      });
      client_->proppatchXML(URLFromPath(remoteIDForAddressBookDict(*dict), true),
                            m_changedProperties,
                            then(&CardDAVSyncTask::sendChangedAddressBookResponse), onFailure());
      return;
    }
    if (remote) {
      const auto dict =
          addressBookDictWithRemoteID(remote->remoteID().value_or(QString()), syncData());
      m_changeOp = CardDAVChangeOp::remove;
      const bool shared =
          dict && dict->value(QStringLiteral("sharing")).toString() == calendarServerName("shared");
      const bool family = dict && dict->contains(QStringLiteral("family-sharing"));
      if (dict && (remote->remoteAccessInt() > 3 || (shared && !family))) {
        logInfo([&] {
          return prefix() +
                 QStringLiteral("push delete address book %1 (%2)")
                     .arg(dict->value(QStringLiteral("displayname")).toString().value_or(QString()),
                          container->uid());
        });
        client_->deleteResource(URLFromPath(remoteIDForAddressBookDict(*dict), true), std::nullopt,
                                then(&CardDAVSyncTask::sendChangedAddressBookResponse),
                                onFailure());
        return;
      }
      logDetailed([&] {
        return prefix() + QStringLiteral("ignoring delete to unowned address book %1")
                              .arg(remote->remoteID().value_or(QString()));
      });
      m_fastAddressBookSyncOK = false;
      if (dict) {
        auto collections = syncData()
                               .value(QStringLiteral("collections"))
                               .toArray()
                               .value_or(basis::Value::Array());
        for (qsizetype i = 0; i < collections.size(); ++i)
          if (remoteIDForAddressBookDict(collections[i].toDictionary().value_or(
                  basis::Value::Dictionary())) == remote->remoteID().value_or(QString())) {
            collections.removeAt(i);
            break;
          }
        syncData().insert(QStringLiteral("collections"), collections);
      }
      deleteRemoteObject(remote, true, taskContext());
      container->setSyncedDateTime(container->dateTimeUserModification());
      m_changedSyncableAddressBooks.removeLast();
      next(&CardDAVSyncTask::sendChangedAddressBooks);
      return;
    }
    m_changedSyncableAddressBooks.removeLast();
    next(&CardDAVSyncTask::sendChangedAddressBooks);
  });
}

void CardDAVSyncTask::sendChangedAddressBookResponse() {
  inContext("sendChangedAddressBookResponse", [this] {
    // An internal error to a book request is one more refusal, not the end of the run: a
    // server that answers 500 to a property removal would otherwise fail every run.
    const long long status =
        resultStatus(nullptr, nullptr, nullptr, false, true, true, false, false);
    if (status == 0) return;
    auto container =
        m_changedSyncableAddressBooks.isEmpty() ? nullptr : m_changedSyncableAddressBooks.last();
    const bool refused = status > 299;
    if (container && !container->isDeleted()) {
      auto remote = container->remoteObject();
      std::optional<basis::Value::Dictionary> dict;
      if (m_changeOp == CardDAVChangeOp::add) {
        // A refused creation is not mapped onto a collection that does not exist.
        if (!refused && m_addedAddressBookHREF) {
          QString href = *m_addedAddressBookHREF;
          if (!href.endsWith(u'/')) href += u'/';
          dict = basis::Value::Dictionary{{QStringLiteral("resourcetype"), kAddressBookType},
                                          {QStringLiteral("href"), href}};
          auto made = makeRemoteObjectForAddressBookID(href);
          made->setLocalObjectDirect(container);
          if (auto book = container->realObjectData())
            book->setSubscriptionSyncStatusInt(SubscriptionSyncStatus::incremental);
        }
      } else if (m_changeOp == CardDAVChangeOp::update && remote) {
        dict = addressBookDictWithRemoteID(remote->remoteID().value_or(QString()), syncData());
      } else if (m_changeOp == CardDAVChangeOp::remove && remote) {
        auto collections = syncData()
                               .value(QStringLiteral("collections"))
                               .toArray()
                               .value_or(basis::Value::Array());
        for (qsizetype i = 0; i < collections.size(); ++i)
          if (remoteIDForAddressBookDict(collections[i].toDictionary().value_or(
                  basis::Value::Dictionary())) == remote->remoteID().value_or(QString())) {
            collections.removeAt(i);
            break;
          }
        syncData().insert(QStringLiteral("collections"), collections);
        deleteRemoteObject(remote, true, taskContext());
      }
      container->setSyncedDateTime(container->dateTimeUserModification());
      if (dict) {
        for (auto it = m_changedProperties.begin(); it != m_changedProperties.end(); ++it)
          if (!it.value().isNull()) dict->insert(it.key(), it.value());
        storeAddressBookDict(*dict);
      }
      checkInChangeToDBIfNeeded();
    }
    if (refused) {
      if (status == 404 && m_changeOp != CardDAVChangeOp::add) {
        logInfo([&] {
          return prefix() + QStringLiteral(
                                "addressbook delete/change failed as calendar does not exist, "
                                "ignoring silently");
        });
      } else {
        logWarn([&] {
          return prefix() + QStringLiteral("calendar add/delete/change error %1").arg(status);
        });
        m_fastAddressBookSyncOK = false;
      }
    }
    m_changedProperties.clear();
    m_addedAddressBookHREF.reset();
    if (!m_changedSyncableAddressBooks.isEmpty()) m_changedSyncableAddressBooks.removeLast();
    next(&CardDAVSyncTask::sendChangedAddressBooks);
  });
}

// ---- Finding changed cards

void CardDAVSyncTask::findChangedContacts() {
  inContext("findChangedContacts", [this] {
    changesSent = false;
    m_changedSyncableContacts.clear();
    m_changedSyncableContactsUserModificationDates.clear();
    m_findSyncableAddressBooks.clear();
    if (auto service = taskRemoteService())
      m_findSyncableAddressBooks =
          service->ownedContainersWithFilter(ContainerSubscriptionFilterType::subscribed);
    next(&CardDAVSyncTask::findChangedContactsInAddressBook);
  });
}

void CardDAVSyncTask::findChangedContactsInAddressBook() {
  inContext("findChangedContactsInAddressBook", [this] {
    while (!m_findSyncableAddressBooks.isEmpty()) {
      auto container = m_findSyncableAddressBooks.takeLast();
      if (!container || container->isDeleted()) continue;
      if (auto book = container->realObjectData(); book && !book->isDeleted()) {
        logDetailed([&] {
          return prefix() + QStringLiteral("find locally modified contacts in: %1")
                                .arg(book->titleStr().value_or(QString()));
        });
        const bool queued = addModifiedContactsInAddressBook(book);
        auto service = taskRemoteService();
        if ((queued || m_reseedingGoogleContactGroups) && !m_readingGoogleGroupsBeforeReseed &&
            service && CardDAVSyncTaskSupport::tagsSyncAsGroupVCardsForService(service.get()))
          updateGroupVCardsForTaggedContactsInAddressBook(book);
      }
    }
    logDetailed([&] {
      return prefix() +
             QStringLiteral("contacts changed = %1").arg(m_changedSyncableContacts.size());
    });
    for (const auto& contact : m_changedSyncableContacts)
      if (contact && !contact->uid().isEmpty())
        m_changedSyncableContactsUserModificationDates.insert(
            contact->uid(),
            contact->dateTimeUserModification().value_or(basis::Date::distantPast()));
    next(&CardDAVSyncTask::preloadAttachments);
  });
}

bool CardDAVSyncTask::addModifiedContactsInAddressBook(const std::shared_ptr<BookMO>& book) {
  const bool labelMode = googleLabelMode();
  const auto modified = Queries::modifiedSyncableObjectsInContainer(book, false, taskContext())
                            .value_or(Queries::List<SyncableContactMO>());
  QList<std::shared_ptr<SyncableContactMO>> deletions;
  bool queued = false;
  for (const auto& contact : modified) {
    auto card = contact->realObjectData();
    auto remote = contact->remoteObject();
    if (card) {
      if (card->isDeleted() || (labelMode && card->contactTypeInt() == 2)) continue;
      logDetailed([&] {
        return prefix() + QStringLiteral(".. modified contact - will be pushed (%1): %2 (%3)")
                              .arg(remote ? QStringLiteral("UPDATED") : QStringLiteral("ADDED"),
                                   card->titleStr().value_or(QString()), contact->uid());
      });
      if (card->contactTypeInt() == 2)
        m_changedSyncableContacts.prepend(contact);
      else
        m_changedSyncableContacts.append(contact);
      queued = true;
    } else if (labelMode && remote && remote->googleLegacyGroupCard()) {
      continue;
    } else if (contact->syncedDateTime() || remote) {
      logDetailed([&] {
        return prefix() + QStringLiteral(".. modified contact - deleted: %1").arg(contact->uid());
      });
      deletions.append(contact);
    } else {
      logDetailed([&] {
        return prefix() + QStringLiteral("skipping locally deleted contact %1").arg(contact->uid());
      });
      contact->setSyncedDateTime(contact->dateTimeUserModification());
    }
  }
  m_changedSyncableContacts.append(deletions);
  return queued || !deletions.isEmpty();
}

// ---- Sending cards

void CardDAVSyncTask::sendChangedContact() {
  inContext("sendChangedContact", [this] {
    auto context = taskContext();
    while (!m_changedSyncableContacts.isEmpty()) {
      auto contact = m_changedSyncableContacts.last();
      if (!contact || contact->isDeleted()) {
        m_changedSyncableContacts.removeLast();
        continue;
      }
      context->refresh(contact, true);
      auto card = contact->realObjectData();
      auto remote = contact->remoteObject();
      // Group cards of a Google account with labels belong to the labels, not the server.
      const bool legacyGroup =
          googleLabelMode() &&
          (card ? card->contactTypeInt() == 2 : remote && remote->googleLegacyGroupCard());
      if ((card && card->isDeleted()) || legacyGroup) {
        m_changedSyncableContacts.removeLast();
        continue;
      }
      changesSent = true;
      if (card) {
        sendContactChange(contact, remote, std::nullopt);
        return;
      }
      if (auto destination = deletedSyncableContactWasMoved(contact)) {
        sendContactMove(contact, destination, remote, std::nullopt);
        return;
      }
      if (remote) {
        sendContactDelete(contact, remote, std::nullopt);
        return;
      }
      m_changedSyncableContacts.removeLast();
    }
    m_changedSyncableContacts.clear();
    m_attachmentDict.reset();
    next(&CardDAVSyncTask::findChangedNotificationsToPush);
  });
}

int CardDAVSyncTask::vCardVersionForContactPush() {
  const auto versions = syncData()
                            .value(cardDAVName("supported-address-data"))
                            .toArray()
                            .value_or(basis::Value::Array());
  return versions.contains(basis::Value(QStringLiteral("4.0"))) ? 4 : 3;
}

std::optional<QString> CardDAVSyncTask::preconditionForChange(
    const std::shared_ptr<RemoteObjectMO>& remote) {
  // A stored tag is always sent as If-Match, so another client's change is never
  // overwritten; markers carry no precondition.
  const auto tag = remote->dynContactETag();
  if (!tag || tag->isEmpty() || *tag == kETagEmpty || *tag == kETagIgnoreServer ||
      *tag == kETagIgnore || *tag == kETagConflict)
    return kETagIgnore;
  return tag;
}

void CardDAVSyncTask::sendContactChange(const std::shared_ptr<SyncableContactMO>& contact,
                                        const std::shared_ptr<RemoteObjectMO>& remote,
                                        const std::optional<QString>& overridePathHref) {
  auto card = contact->realObjectData();
  auto book = contact->parentContainer();
  const auto payload = vCardDataForPush(contact);
  if (!payload) return;
  const QByteArray& data = *payload;
  const QString href = overridePathHref && !overridePathHref->isEmpty()
                           ? *overridePathHref
                           : hrefForSyncableContact(contact, QStringLiteral("vcf"), std::nullopt);
  const auto dict =
      addressBookDictForSyncableAddressBook(book ? book->realSyncableInfo() : nullptr);
  if (!remote && !m_retryingLastContact && dict && dict->contains(QStringLiteral("add-member"))) {
    const QString addMember =
        dict->value(QStringLiteral("add-member")).toString().value_or(QString());
    if (!addMember.isEmpty()) {
      m_changeOp = CardDAVChangeOp::addMember;
      logInfo([&] {
        return prefix() +
               QStringLiteral("push post add member %1 (%2) to address book %3")
                   .arg(card->titleStr().value_or(QString()), contact->uid(),
                        book ? book->localOrRemoteTitle().value_or(QString()) : QString());
      });
      client_->post(URLFromPath(addMember, false), 0, QStringLiteral("text/vcard"), data, {}, {},
                    then(&CardDAVSyncTask::sendContactResponse), onFailure());
      return;
    }
  }
  const std::optional<QString> tag = remote ? preconditionForChange(remote) : std::nullopt;
  m_changeOp = remote ? CardDAVChangeOp::update : CardDAVChangeOp::add;
  logInfo([&] {
    return prefix() + QStringLiteral("PUSH %1 \"%2\" (%3) to address book %4 (with etag: %5)")
                          .arg(remote ? QStringLiteral("change") : QStringLiteral("add"),
                               card->titleStr().value_or(QString()), contact->uid(),
                               book ? book->localOrRemoteTitle().value_or(QString()) : QString(),
                               tag.value_or(QString()));
  });
  client_->put(URLFromPath(href, false), tag, QStringLiteral("text/vcard"), data,
               then(&CardDAVSyncTask::sendContactResponse), onFailure());
}

void CardDAVSyncTask::sendContactDelete(const std::shared_ptr<SyncableContactMO>& contact,
                                        const std::shared_ptr<RemoteObjectMO>& remote,
                                        const std::optional<QString>& overridePathHref) {
  const QString href = hrefForSyncableContact(contact, QStringLiteral("vcf"), overridePathHref);
  m_changeOp = CardDAVChangeOp::remove;
  logInfo(
      [&] { return prefix() + QStringLiteral("push delete contact (%1)").arg(contact->uid()); });
  client_->deleteResource(URLFromPath(href, false),
                          remote ? preconditionForChange(remote) : std::nullopt,
                          then(&CardDAVSyncTask::sendContactResponse), onFailure());
}

void CardDAVSyncTask::sendContactMove(const std::shared_ptr<SyncableContactMO>& contact,
                                      const std::shared_ptr<SyncableContactMO>& destination,
                                      const std::shared_ptr<RemoteObjectMO>&,
                                      const std::optional<QString>& overridePathHref) {
  const QString source = hrefForSyncableContact(contact, QStringLiteral("vcf"), overridePathHref);
  const auto dot = source.lastIndexOf(u'.');
  const QString extension = dot > source.lastIndexOf(u'/') ? source.mid(dot + 1) : QString();
  const QString target = hrefForSyncableContact(destination, extension, std::nullopt);
  m_changeOp = CardDAVChangeOp::move;
  logInfo([&] { return prefix() + QStringLiteral("push move contact (%1)").arg(contact->uid()); });
  client_->move(URLFromPath(source, false), URLFromPath(target, false), false,
                then(&CardDAVSyncTask::sendContactResponse), onFailure());
}

std::shared_ptr<SyncableContactMO> CardDAVSyncTask::deletedSyncableContactWasMoved(
    const std::shared_ptr<SyncableContactMO>& contact) {
  if (!contact || contact->realObjectData() || !contact->remoteObject()) return nullptr;
  for (const auto& other : m_changedSyncableContacts)
    if (other != contact && other && !other->isDeleted() && other->uid() == contact->uid() &&
        other->realObjectData() && !other->remoteObject())
      return other;
  return nullptr;
}

void CardDAVSyncTask::fetchNeededForSyncableContact(
    const std::shared_ptr<SyncableContactMO>& contact) {
  auto book = contact->parentContainer();
  auto syncable = book ? book->realSyncableInfo() : nullptr;
  if (!syncable) return;
  logInfo(
      [&] { return prefix() + QStringLiteral("fetch needed for contact %1").arg(contact->uid()); });
  auto& list = m_forceFetchDict[syncable->uid()];
  const QString href = hrefForSyncableContact(contact, QStringLiteral("vcf"), std::nullopt);
  if (!list.contains(href)) list.append(href);
}

std::optional<QString> CardDAVSyncTask::reasonForConflict(
    const basis::Value& errorDicts, const std::shared_ptr<ContactMO>& contact) {
  const auto* list = errorDicts.arrayIf();
  if (!list) return std::nullopt;
  for (const auto& entry : *list)
    if (const auto* d = entry.dictionaryIf(); d && d->contains(QStringLiteral("need-privileges")))
      return QStringLiteral("need-privileges");
  const basis::Value::Dictionary* first = nullptr;
  for (const auto& entry : *list)
    if ((first = entry.dictionaryIf())) break;
  if (!first || first->isEmpty()) return std::nullopt;
  const QString sizeText = contact && contact->contactTypeInt() == 2
                               ? QStringLiteral("Tag/Group too large")
                               : QStringLiteral("Card too large");
  const auto json = first->value(QStringLiteral("json-error")).toString().value_or(QString());
  if (!json.isEmpty()) {
    const auto status = first->value(QStringLiteral("error-status")).toString().value_or(QString());
    return status.isEmpty() ? json : QStringLiteral("%1 (%2)").arg(json, status);
  }
  if (first->contains(cardDAVName("max-resource-size"))) return sizeText;
  for (const char* ns :
       {"http://schemas.google.com/g/2005 error", "https://schemas.google.com/g/2005 error"}) {
    const QString key = QString::fromUtf8(ns);
    if (first->contains(key)) {
      const auto value = first->value(key).toString().value_or(QString());
      return value == u"invalid" ? sizeText : value;
    }
  }
  return first->firstKey();
}

void CardDAVSyncTask::markContactAsSynced(const std::shared_ptr<SyncableContactMO>& contact) {
  const auto stored = m_changedSyncableContactsUserModificationDates.find(contact->uid());
  if (stored != m_changedSyncableContactsUserModificationDates.end())
    contact->setSyncedDateTime(*stored);
  else
    contact->setSyncedDateTime(contact->dateTimeUserModification().value_or(now()));
}

void CardDAVSyncTask::sendContactResponse() {
  inContext("sendContactResponse", [this] {
    auto result = client_->unprocessedResultFromLastRequest();
    const long long raw =
        result ? result->value(QStringLiteral("status")).toInt64().value_or(0) : 0;
    long long status = 0;
    std::optional<QString> etag;
    basis::Value errors;
    if (m_changeOp == CardDAVChangeOp::addMember && raw >= 500 && raw <= 599) {
      status = raw;
    } else {
      status = resultStatus(
          &etag, nullptr, &errors, false, true,
          m_changeOp == CardDAVChangeOp::move || m_changeOp == CardDAVChangeOp::addMember, false,
          true);
    }
    logDetailed(
        [&] { return prefix() + QStringLiteral("sendContactResponse status: %1").arg(status); });
    if (status == 0) return;
    const auto response = client_->response();
    if (status == 404 && m_changeOp == CardDAVChangeOp::update && !m_retryingLastContact &&
        retryChangeAtCanonicalICloudFilename(status, etag, errors, response))
      return;
    finishContactResponse(status, etag, errors, response);
  });
}

void CardDAVSyncTask::finishContactResponse(long long status, const std::optional<QString>& etag,
                                            const basis::Value& errors,
                                            const std::optional<net::HTTPURLResponse>& response) {
  if (!processContactPUTResponse(status, etag, errors, response)) return;
  if (status > 299) {
    if (m_changeOp == CardDAVChangeOp::remove && (status == 404 || status == 500))
      logDetailed([&] {
        return prefix() + QStringLiteral("contact add/delete/change ignored error %1").arg(status);
      });
    else
      logWarn([&] {
        return prefix() + QStringLiteral("contact add/delete/change error %1").arg(status);
      });
  }
  next(&CardDAVSyncTask::sendChangedContact);
}

void CardDAVSyncTask::finishContact() {
  m_retryingLastContact = false;
  m_overriddenPathURL.reset();
  if (!m_changedSyncableContacts.isEmpty()) m_changedSyncableContacts.removeLast();
}

bool CardDAVSyncTask::processContactPUTResponse(
    long long status, const std::optional<QString>& etagIn, const basis::Value& errorDicts,
    const std::optional<net::HTTPURLResponse>& response) {
  logDetailed([&] { return prefix() + QStringLiteral("processContactPUTResponse"); });
  auto service = taskRemoteService();
  const bool iCloud = service && service->isICloudCardDAV();
  const bool google = service && service->isGoogleCardDAV();
  std::optional<QString> serverHeader;
  if (response)
    serverHeader = response->valueForHTTPHeaderField(QStringLiteral("Server"));
  else
    logDetailed(
        [&] { return prefix() + QStringLiteral("processContactPUTResponse found no headers"); });
  // IceWarp answers 404 for a resource named in another case than it keeps.
  const bool iceWarp = serverHeader && serverHeader->startsWith(QStringLiteral("IceWarp"));
  auto contact = m_changedSyncableContacts.isEmpty() ? nullptr : m_changedSyncableContacts.last();
  auto context = taskContext();
  std::optional<QString> etag = etagIn;
  auto accepted = [&] {
    if (status >= 200 && status <= 299) {
      setPushesSent(pushesSent() + 1);
      markContactAsSynced(contact);
      trackForPendingUIRefresh(contact);
      checkInChangeToDBIfNeeded();
    }
    finishContact();
    return true;
  };
  if (!contact || contact->isDeleted()) {
    finishContact();
    return true;
  }
  auto remote = contact->remoteObject();
  auto card = contact->realObjectData();
  const auto serverReason = CardDAVSyncErrorReason::reasonForHTTPStatus(
      status, client_->responseData(), iCloud, card && card->contactTypeInt() == 2);
  // The reason from the error body, else iCloud's own words; none when neither says.
  auto refusalReason = [&]() -> std::optional<QString> {
    auto reason = reasonForConflict(errorDicts, card);
    if (!reason && serverReason && !serverReason->isEmpty()) reason = serverReason;
    return reason;
  };
  const QString remoteID = remote && remote->remoteID() ? *remote->remoteID() : QString();
  const bool lowerCaseRetry = iceWarp && status == 404 && !m_retryingLastContact && remote &&
                              remoteID != remoteID.toLower();
  auto fallbackReason = [&](long long s) {
    if (s == 409) return QStringLiteral("Conflict: contact updated remotely");
    if (s == 401)
      return QStringLiteral("Unauthorized to make change or account credentials invalid");
    return QStringLiteral("Internal server error");
  };
  switch (m_changeOp) {
    case CardDAVChangeOp::add:
    case CardDAVChangeOp::addMember: {
      const bool post = m_changeOp == CardDAVChangeOp::addMember;
      if (post && status >= 500 && status <= 599 && !m_retryingLastContact) {
        const QString href = hrefForSyncableContact(contact, QStringLiteral("vcf"), std::nullopt);
        logInfo([&] {
          return prefix() +
                 QStringLiteral(
                     "add-member failed with status %1, retrying new contact through PUT at %2")
                     .arg(status)
                     .arg(href);
        });
        m_retryingLastContact = true;
        m_overriddenPathURL = href;
        sendContactChange(contact, nullptr, href);
        return false;
      }
      bool acceptance = status == 412 || status < 300 || (!post && status == 302);
      const bool retry = !post && status == 400 && !m_retryingLastContact;
      if (status < 300 && !etag) etag = kETagEmpty;
      if (!acceptance && !retry && post && status == 400 && google && card &&
          card->contactTypeInt() == 2) {
        logInfo([&] {
          return prefix() + QStringLiteral(
                                "ignoring possibly bogus bad response from Google for "
                                "Group Contact...");
        });
        markContactAsSynced(contact);
        finishContact();
        return true;
      }
      if (!acceptance && !retry) {
        auto reason = refusalReason();
        if (!reason) reason = fallbackReason(status);
        if (*reason == u"need-privileges") {
          logInfo([&] {
            return prefix() +
                   QStringLiteral(
                       "server rejected ADD with 'need-privileges' error, ignoring contact");
          });
          markContactAsSynced(contact);
          contact->setDateTimeAnyInternalModification(contact->syncedDateTime());
          trackForPendingUIRefresh(contact);
        } else {
          addConflict(contact, *reason, status);
        }
        finishContact();
        return true;
      }
      std::optional<QString> location;
      if (response) location = response->valueForHTTPHeaderField(QStringLiteral("Location"));
      if (location && location->isEmpty()) location.reset();
      const bool addAgain = retry || (acceptance && status == 302 && !post && location && !remote);
      if (m_retryingLastContact && m_overriddenPathURL && !m_overriddenPathURL->isEmpty())
        location = m_overriddenPathURL;
      QString href;
      if (location) {
        QString bookHref = hrefForAddressBook(contact->parentContainer());
        if (!bookHref.endsWith(u'/')) bookHref += u'/';
        href = bookHref + lastPathComponent(path(*location));
      } else {
        href = hrefForSyncableContact(contact, QStringLiteral("vcf"), std::nullopt);
      }
      if (addAgain && !m_retryingLastContact) {
        m_retryingLastContact = true;
        m_overriddenPathURL = href;
        sendContactChange(contact, remote, href);
        return false;
      }
      auto made = makeRemoteObjectForContact(etag, href);
      made->setLocalObjectDirect(contact);
      made->setRemoteLastUpdateTime(now());
      if (post && service &&
          CardDAVSyncTaskSupport::shouldRewriteAddMemberUIDFromLocationForService(*service))
        adoptUIDFromAddMemberLocation(contact,
                                      CardDAVSyncTaskSupport::remoteIDForContactHREF(href));
      return accepted();
    }
    case CardDAVChangeOp::remove:
      if (lowerCaseRetry) {
        m_retryingLastContact = true;
        logInfo([&] {
          return prefix() +
                 QStringLiteral(
                     "failed to delete, trying again with lower case for IceWarp: (our ID: %1)")
                     .arg(remoteID);
        });
        sendContactDelete(contact, remote, remoteID.toLower());
        return false;
      }
      if (status > 299 && status != 404) fetchNeededForSyncableContact(contact);
      logDetailed([&] {
        return prefix() +
               QStringLiteral("contact deleted, deleting remote obj: %1").arg(contact->uid());
      });
      contact->setSyncedDateTime(contact->dateTimeUserModification());
      if (remote) deleteRemoteObject(remote, true, context);
      return accepted();
    case CardDAVChangeOp::update: {
      std::optional<QString> value;
      if (status == 412) {
        fetchNeededForSyncableContact(contact);
        if (!remote || !remote->transIgnoreConflictBool())
          addConflict(contact, QStringLiteral("Card modified on server"), 412);
        value = iCloud && remote ? remote->dynContactETag() : std::optional<QString>(kETagConflict);
      } else if (status < 300) {
        value = etag;
        if (!value) {
          logDetailed([&] {
            return prefix() +
                   QStringLiteral("contact will take server copy if received, as etag is nil: %1")
                       .arg(contact->uid());
          });
          value = kETagEmpty;
        }
      } else if (status == 302) {
        value = etag;
      } else if (status == 400 && !m_retryingLastContact) {
        m_retryingLastContact = true;
        sendContactChange(contact, remote, std::nullopt);
        return false;
      } else {
        value = kETagIgnore;
        auto reason = refusalReason();
        if (reason)
          logWarn(
              [&] { return prefix() + QStringLiteral("PUT failed with reason: %1").arg(*reason); });
        if (!reason) reason = fallbackReason(status);
        const bool protectedCard = serverReason == CardDAVSyncErrorReason::protectedCardText();
        if (status == 409 && google) {
          logDetailed([&] { return prefix() + QStringLiteral("ignoring bogus Google 409 error"); });
          fetchNeededForSyncableContact(contact);
        } else if (status == 507) {
          addConflict(contact, QStringLiteral("Could not save contact"), 507);
        } else if (*reason == u"need-privileges") {
          logInfo([&] {
            return prefix() +
                   QStringLiteral(
                       "server rejected PUT with 'need-privileges' error, ignoring contact");
          });
          markContactAsSynced(contact);
          contact->setDateTimeAnyInternalModification(contact->syncedDateTime());
          trackForPendingUIRefresh(contact);
        } else if (protectedCard) {
          logInfo([&] {
            return prefix() + QStringLiteral(
                                  "iCloud rejected PUT with 'card is whitelisted', "
                                  "ignoring contact for now: %1 (%2)")
                                  .arg(card ? card->titleStr().value_or(QString()) : QString(),
                                       contact->uid());
          });
          markContactAsSynced(contact);
          contact->setDateTimeAnyInternalModification(contact->syncedDateTime());
          trackForPendingUIRefresh(contact);
          addConflict(contact, *reason, status);
        } else {
          logError([&] {
            return prefix() +
                   QStringLiteral("push failed with status %1, will report error: %2 (%3)")
                       .arg(status)
                       .arg(card ? card->titleStr().value_or(QString()) : QString(),
                            contact->uid());
          });
          fetchNeededForSyncableContact(contact);
          addConflict(contact, *reason, status);
        }
      }
      if (remote) {
        remote->setRemoteLastUpdateTime(now());
        remote->setDynContactETag(value);
        remote->setTransIgnoreConflictBool(false);
      }
      return accepted();
    }
    case CardDAVChangeOp::move: {
      auto destination = deletedSyncableContactWasMoved(contact);
      if ((status == 502 || status == 405) && !m_retryingLastContact && destination) {
        m_retryingLastContact = true;
        logInfo([&] {
          return prefix() +
                 QStringLiteral("failed to move, trying again with a delete: (our ID: %1)")
                     .arg(remoteID);
        });
        sendContactDelete(contact, remote, std::nullopt);
        return false;
      }
      if (lowerCaseRetry && destination) {
        m_retryingLastContact = true;
        logInfo([&] {
          return prefix() +
                 QStringLiteral(
                     "failed to move, trying again with lower case for IceWarp: (our ID: %1)")
                     .arg(remoteID);
        });
        sendContactMove(contact, destination, remote, remoteID.toLower());
        return false;
      }
      if (status > 299 && status != 404 && status != 405 && status != 502)
        fetchNeededForSyncableContact(contact);
      if (destination && remote) {
        remote->setLocalObjectDirect(destination);
        remote->setDynContactETag(kETagIgnoreServer);
      } else if (remote) {
        deleteRemoteObject(remote, true, context);
      }
      return accepted();
    }
  }
  return accepted();
}

} // namespace zentact
