// The pull: which cards of each address book changed on the server, removing the ones
// that are gone, downloading the changed ones in batches and applying them to the store.

#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTask.h"

#include "ZentactModel/Sync/Utilities/XMLUtilities.h"
#include "basis/url/Url.h"

#include "Vcardine/VCard.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/ContactMO.h"
#include "ZentactModel/Entities/RemoteObjectMO.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/CardDAVSyncTaskSupport.h"
#include "ZentactModel/Sync/ServiceTasks/CardDAV/GoogleLabelOptions.h"
#include "ZentactModel/Utilities/VCardReader.h"

namespace zentact {

namespace {

bool stringsEqual(const std::optional<QString>& a, const std::optional<QString>& b) {
  return a.value_or(QString()) == b.value_or(QString());
}

} // namespace

bool CardDAVSyncTask::getCurrentAddressBook(std::shared_ptr<BookMO>* book,
                                            std::shared_ptr<SyncableBookMO>* syncable) {
  if (m_syncableAddressBooksToFetch.isEmpty()) return false;
  auto record = m_syncableAddressBooksToFetch.last();
  if (!record || record->isDeleted()) return false;
  auto data = record->realObjectData();
  if (!data || data->isDeleted() ||
      data->subscriptionSyncStatusInt() == SubscriptionSyncStatus::notSubscribed)
    return false;
  if (book) *book = data;
  if (syncable) *syncable = record;
  return true;
}

bool CardDAVSyncTask::pullTagsSyncAsGroupVCards() {
  if (!pullTagsAsGroups_)
    pullTagsAsGroups_ =
        CardDAVSyncTaskSupport::tagsSyncAsGroupVCardsForService(taskRemoteService().get());
  return *pullTagsAsGroups_;
}

void CardDAVSyncTask::fetchChangesFromServer() {
  inContext("fetchChangesFromServer", [this] {
    pullTagsAsGroups_.reset();
    resetStartOfSyncTimeIfNoPendingChanges();
    auto service = taskRemoteService();
    for (auto it = m_forceFetchDict.begin(); it != m_forceFetchDict.end(); ++it) {
      auto container = service ? service->ownedContainerWithUID(it.key()) : nullptr;
      if (container && !m_syncableAddressBooksToFetch.contains(container)) {
        logDetailed([&] {
          return prefix() + QStringLiteral("will force fetch addressbook UID: %1").arg(it.key());
        });
        m_syncableAddressBooksToFetch.append(container);
      }
    }
    logDetailed([&] {
      return prefix() + QStringLiteral("fetchChangesFromServer from addressbooks: %1")
                            .arg(m_syncableAddressBooksToFetch.size());
    });
    next(&CardDAVSyncTask::fetchChangesFromAddressBook);
  });
}

void CardDAVSyncTask::sendSyncCollection(const QString& url, const std::optional<QString>& token) {
  auto service = taskRemoteService();
  const bool depth1 = service && (service->isICloudCardDAV() || service->isGoogleCardDAV());
  client_->syncCollectionReport(url, token, m_propertiesToFetch, !isLionServerCardDAV(), depth1, 0,
                                then(&CardDAVSyncTask::fetchChangesFromAddressBookResponse),
                                onFailure());
}

void CardDAVSyncTask::fetchChangesFromAddressBook() {
  inContext("fetchChangesFromAddressBook", [this] {
    bookIndex_.reset();
    if (m_syncableAddressBooksToFetch.isEmpty()) {
      logDetailed([&] { return prefix() + QStringLiteral("done fetching changes from server"); });
      next(&CardDAVSyncTask::fetchNotificationsFromServer);
      return;
    }
    std::shared_ptr<BookMO> book;
    std::shared_ptr<SyncableBookMO> syncable;
    if (!getCurrentAddressBook(&book, &syncable)) {
      auto last = m_syncableAddressBooksToFetch.takeLast();
      if (last) m_forceFetchDict.remove(last->uid());
      logDetailed([&] {
        return prefix() +
               QStringLiteral("fetchChangesFromAddressBook, address book not found, ignoring");
      });
      next(&CardDAVSyncTask::fetchChangesFromAddressBook);
      return;
    }
    auto service = taskRemoteService();
    logDetailed([&] {
      return prefix() + QStringLiteral("fetchChangesFromAddressBook: %1")
                            .arg(book->effectiveTitleWhileSyncing(true));
    });
    const auto dict =
        addressBookDictForSyncableAddressBook(syncable).value_or(basis::Value::Dictionary());
    const auto reports = dict.value(QStringLiteral("supported-report-set"))
                             .toArray()
                             .value_or(basis::Value::Array());
    m_syncCollectionSupported = reports.contains(basis::Value(QStringLiteral("sync-collection"))) &&
                                !m_serverFailedToSupportSyncCollection;
    if (service && service->isDingTalkCardDAV()) m_syncCollectionSupported = false;
    if (service && CardDAVSyncTaskSupport::requiresStableCursorMemberReconciliation(*service)) {
      logDetailed([&] {
        return prefix() + QStringLiteral("using stable-cursor member listing for address book");
      });
      m_syncCollectionSupported = false;
    }
    m_isPerformingfullSync =
        book->subscriptionSyncStatusInt() == SubscriptionSyncStatus::initialSync ||
        !m_syncCollectionSupported;
    m_takeAllContent = false;
    logDetailed([&] {
      return prefix() +
             QStringLiteral(
                 "%1 sync, [subscription full? %2, webDAV: %3, failed syncCollection: %4]")
                 .arg(m_isPerformingfullSync ? QStringLiteral("full") : QStringLiteral("delta"))
                 .arg(int(book->subscriptionSyncStatusInt() == SubscriptionSyncStatus::initialSync))
                 .arg(int(m_syncCollectionSupported))
                 .arg(int(m_serverFailedToSupportSyncCollection));
    });
    if (m_isPerformingfullSync && service && service->isGoogleCardDAV())
      m_syncCollectionSupported = false;
    auto remote = syncable->remoteObject();
    // Without a stored token the book is listed by entity tags, full or delta as decided.
    if (remote && m_syncCollectionSupported &&
        remote->dynBookSyncToken().value_or(QString()).isEmpty())
      m_syncCollectionSupported = false;
    if (m_isPerformingfullSync) {
      logDetailed(
          [&] { return prefix() + QStringLiteral("full sync, set garbage collection marks"); });
      setAllMarksForAddressBook(book);
    }
    m_fetchMoreChanges = false;
    m_serverResponseIndex = -1;
    m_serverResponses.clear();
    m_serverChanges.clear();
    m_contactsToFetch.clear();
    m_serverFailedToSupportSyncCollection = false;
    m_propertiesToFetch = {QStringLiteral("getetag"), QStringLiteral("getcontenttype")};
    const QString url = URLFromPath(remoteIDForAddressBookDict(dict), true);
    if (m_syncCollectionSupported) {
      const std::optional<QString> token =
          m_isPerformingfullSync ? std::nullopt
                                 : (remote ? remote->dynBookSyncToken() : std::nullopt);
      logDetailed([&] {
        return prefix() +
               QStringLiteral("webdav sync for address book '%1', using previous sync token: %2")
                   .arg(book->localOrRemoteTitle().value_or(QString()), token.value_or(QString()));
      });
      sendSyncCollection(url, token);
    } else {
      logDetailed(
          [&] { return prefix() + QStringLiteral("fetch etags for address book %1").arg(url); });
      client_->propfindXML(url, 0, 1, m_propertiesToFetch,
                           then(&CardDAVSyncTask::fetchChangesFromAddressBookResponse),
                           onFailure());
    }
  });
}

void CardDAVSyncTask::fetchChangesFromAddressBookResponse() {
  inContext("fetchChangesFromAddressBookResponse", [this] {
    auto service = taskRemoteService();
    std::shared_ptr<BookMO> currentBook;
    std::shared_ptr<SyncableBookMO> currentSyncable;
    const bool stableCursor =
        service && CardDAVSyncTaskSupport::requiresStableCursorMemberReconciliation(*service) &&
        getCurrentAddressBook(&currentBook, &currentSyncable) &&
        addressBookDictForSyncableAddressBook(currentSyncable);
    const bool lenient = m_syncCollectionSupported ||
                         (service && (service->isICloudCardDAV() || service->isOracleCardDAV() ||
                                      service->isGoogleCardDAV() || service->isFruuxCardDAV())) ||
                         isICalServerCardDAV();
    auto result = stableCursor ? multiStatusResultsDict(false, false, false, false)
                               : multiStatusResultsDict(true, !lenient, false, false);
    if (result && stableCursor && !stableCursorListingIsConclusive(*result)) {
      logWarn([&] {
        return prefix() +
               QStringLiteral("refusing inconclusive stable-cursor reconciliation response for %1")
                   .arg(currentBook->effectiveTitleWhileSyncing(true));
      });
      endRun(RemoteServiceState::networkError);
      return;
    }
    if (!result) {
      logDetailed([&] {
        return prefix() + QStringLiteral("fetchChangesFromAddressBookResponse, no result...");
      });
      return;
    }
    // A time-out leaves no listing at all; read as an empty one it would remove every
    // card of a fully read book.
    if (!result->contains(QStringLiteral("status"))) {
      logWarn([&] { return prefix() + QStringLiteral("no listing came back, ending the run"); });
      endRun(RemoteServiceState::networkError);
      return;
    }
    logDetailed([&] { return prefix() + QStringLiteral("fetchChangesFromAddressBookResponse"); });
    const long long status = result->value(QStringLiteral("status")).toInt64().value_or(0);
    if (status == 404 && service && service->isGoogleCardDAV()) {
      logDetailed([&] { return prefix() + QStringLiteral("bogus google response; retrying"); });
      endRun(RemoteServiceState::networkError);
      return;
    }
    m_queryURL = result->value(QStringLiteral("url")).toString();
    m_fetchMoreChanges = false;
    if (m_syncCollectionSupported) {
      if (!m_isPerformingfullSync && status != 207) {
        logDetailed([&] { return prefix() + QStringLiteral("sync token out of date error"); });
        m_isPerformingfullSync = true;
        if (status == 410) m_takeAllContent = true;
        const bool special =
            isLionServerCardDAV() ||
            (service && (service->isICloudCardDAV() || service->isGoogleCardDAV() ||
                         service->isFruuxCardDAV() || service->isYahooCardDAV()));
        if (!special) {
          m_serverFailedToSupportSyncCollection = true;
          logDetailed([&] {
            return prefix() +
                   QStringLiteral(
                       "re-start, assuming sync collection failed, fetching changes from server");
          });
          next(&CardDAVSyncTask::fetchChangesFromServer);
          return;
        }
        m_fetchMoreChanges = true;
        std::shared_ptr<BookMO> book;
        if (getCurrentAddressBook(&book, nullptr)) setAllMarksForAddressBook(book);
        if (service && service->isGoogleCardDAV()) {
          std::shared_ptr<SyncableBookMO> syncable;
          if (getCurrentAddressBook(nullptr, &syncable) && syncable->remoteObject())
            syncable->remoteObject()->setDynBookSyncToken(std::nullopt);
          m_syncCollectionSupported = false;
          client_->propfindXML(m_queryURL.value_or(QString()), 0, 1, m_propertiesToFetch,
                               then(&CardDAVSyncTask::fetchChangesFromAddressBookResponse),
                               onFailure());
          return;
        }
      } else if (m_isPerformingfullSync && status >= 400) {
        logDetailed([&] { return prefix() + QStringLiteral("webdav sync error"); });
        endRun(RemoteServiceState::networkError);
        return;
      }
    } else if (status != 207) {
      // A listing that failed is never an empty one: the run ends and no card is removed.
      logWarn(
          [&] { return prefix() + QStringLiteral("listing failed with status %1").arg(status); });
      endRun(RemoteServiceState::networkError);
      return;
    }
    m_serverResponses =
        result->value(QStringLiteral("multistatus")).toArray().value_or(basis::Value::Array());
    m_serverResponseIndex = m_serverResponses.size() - 1;
    m_newSyncToken = result->value(QStringLiteral("sync-token")).toString();
    logDetailed([&] {
      return prefix() + QStringLiteral("begin processing server responses next: %1")
                            .arg(m_serverResponses.size());
    });
    processResponsesFromAddressbookResponse();
  });
}

bool CardDAVSyncTask::stableCursorListingIsConclusive(const basis::Value::Dictionary& result) {
  if (result.value(QStringLiteral("status")).toInt64().value_or(0) != 207) return false;
  std::optional<basis::Error> error;
  const auto document = XMLUtilities::xmlDocumentForData(
      client_->responseData().value_or(QByteArray()), 0, true, error);
  if (!document || document->root().localName() != u"multistatus" ||
      document->root().namespaceURI() != u"DAV:")
    return false;
  const auto* rows = result.value(QStringLiteral("multistatus")).arrayIf();
  if (!rows) return false;
  return stableCursorMemberRowsAreConclusive(
      *rows, result.value(QStringLiteral("url")).toString().value_or(QString()));
}

bool CardDAVSyncTask::stableCursorMemberRowsAreConclusive(const basis::Value::Array& rows,
                                                          const QString& queryURL) {
  auto service = taskRemoteService();
  if (queryURL.isEmpty() || rows.isEmpty() || !service) return false;
  QSet<QString> seen;
  int collections = 0;
  for (const auto& entry : rows) {
    const auto* row = entry.dictionaryIf();
    const auto href = row ? row->value(QStringLiteral("href")).toString() : std::nullopt;
    if (!href || href->isEmpty()) return false;
    const QString url = URLFromPath(*href, false);
    const auto parsed = basis::Url::fromString(url);
    if (!parsed || parsed->scheme().value_or(QString()).isEmpty() ||
        parsed->host().value_or(QString()).isEmpty())
      return false;
    if (CardDAVSyncTaskSupport::collectionHREFIsEquivalent(url, queryURL, *service)) {
      ++collections;
      continue;
    }
    const auto identity = CardDAVSyncTaskSupport::canonicalResourceIdentityForURLString(url);
    if (!identity || identity->isEmpty() || seen.contains(*identity)) return false;
    seen.insert(*identity);
    basis::Value etag;
    if (CardDAVSyncTaskSupport::getPropertyStatusAndValue(&etag, QStringLiteral("getetag"), *row) !=
            200 ||
        etag.toString().value_or(QString()).isEmpty())
      return false;
  }
  return collections == 1;
}

void CardDAVSyncTask::processResponsesFromAddressbookResponse() {
  const QString queryURL = m_queryURL.value_or(QString());
  // An Oracle server may list one card more than once in a delta read.
  auto service = taskRemoteService();
  const bool deduplicate = service && service->isOracleCardDAV() && !m_isPerformingfullSync;
  while (m_serverResponseIndex >= 0 && isRemoteTaskContextValid()) {
    const auto row = m_serverResponses[m_serverResponseIndex].toDictionary().value_or(
        basis::Value::Dictionary());
    const long long status = row.value(QStringLiteral("status")).toInt64().value_or(0);
    const QString href = row.value(QStringLiteral("href")).toString().value_or(QString());
    if (status == 0 || status == 200 || status == 201) {
      basis::Value etag;
      if (CardDAVSyncTaskSupport::getPropertyStatusAndValue(&etag, QStringLiteral("getetag"),
                                                            row) == 200 &&
          !href.isEmpty()) {
        const basis::Value::Dictionary change = {
            {QStringLiteral("href"), href},
            {QStringLiteral("etag"), etag.toString().value_or(QString())}};
        if (deduplicate) m_serverChanges.removeAll({{QStringLiteral("href"), href}});
        if (!deduplicate || !m_serverChanges.contains(change)) m_serverChanges.append(change);
      }
    } else if (status == 404 && !href.isEmpty()) {
      m_serverChanges.append({{QStringLiteral("href"), href}});
      logDetailed([&] {
        return prefix() +
               QStringLiteral("contact not found on server (404), was deleted: %1").arg(href);
      });
    } else if (status == 507) {
      if (CardDAVSyncTaskSupport::pathIsEqualToPath(URLFromPath(href, true), queryURL)) {
        m_fetchMoreChanges = true;
        logDetailed([&] { return prefix() + QStringLiteral("need to fetch more changes..."); });
      } else {
        logWarn([&] { return prefix() + QStringLiteral("insufficient storage..."); });
      }
    }
    --m_serverResponseIndex;
  }
  if (!isRemoteTaskContextValid()) return;
  m_serverResponses.clear();
  m_serverResponseIndex = -1;
  if (m_syncCollectionSupported) {
    if (m_fetchMoreChanges) {
      m_fetchMoreChanges = false;
      logDetailed([&] {
        return prefix() + QStringLiteral("continue cardDAV sync... new sync token: %1")
                              .arg(m_newSyncToken.value_or(QString()));
      });
      sendSyncCollection(queryURL, m_newSyncToken);
      return;
    }
    logDetailed([&] {
      return prefix() + QStringLiteral("finished fetching changes, new sync token: %1")
                            .arg(m_newSyncToken.value_or(QString()));
    });
  } else {
    std::shared_ptr<SyncableBookMO> syncable;
    if (getCurrentAddressBook(nullptr, &syncable)) {
      const auto dict =
          addressBookDictForSyncableAddressBook(syncable).value_or(basis::Value::Dictionary());
      auto token = dict.value(QStringLiteral("sync-token")).toString();
      if (!token) token = dict.value(calendarServerName("getctag")).toString();
      if (token && !token->isEmpty()) {
        m_newSyncToken = token;
        logDetailed([&] {
          return prefix() +
                 QStringLiteral("(no sync collection) will use sync token from new data: %1")
                     .arg(*token);
        });
      }
    }
  }
  logDetailed([&] {
    return prefix() + QStringLiteral("ended processing server responses, changes to process: %1")
                          .arg(m_serverChanges.size());
  });
  next(&CardDAVSyncTask::processServerChanges);
}

void CardDAVSyncTask::processServerChanges() {
  inContext("processServerChanges", [this] {
    logDetailed([&] {
      return prefix() + QStringLiteral("processServerChanges: %1").arg(m_serverChanges.size());
    });
    std::shared_ptr<BookMO> book;
    if (!getCurrentAddressBook(&book, nullptr)) {
      logDetailed(
          [&] { return prefix() + QStringLiteral("no more address books, done processing"); });
      next(&CardDAVSyncTask::doneProcessingChanges);
      return;
    }
    auto context = taskContext();
    // A listing names thousands of cards: membership is asked of sets, and the cards the
    // listing names leave the garbage list in one pass at the end.
    QSet<QString> queued(m_contactsToFetch.cbegin(), m_contactsToFetch.cend());
    QSet<const SyncableContactMO*> listed;
    while (isRemoteTaskContextValid() && !m_serverChanges.isEmpty()) {
      const auto entry = m_serverChanges.takeLast();
      setDataChangedSinceLastSync(true);
      const QString href = entry.value(QStringLiteral("href")).toString().value_or(QString());
      if (href.endsWith(u'/')) {
        logDetailed([&] { return prefix() + QStringLiteral("ignoring folder: %1").arg(href); });
        continue;
      }
      auto syncable = syncableContactFromHREF(href, book, std::nullopt, nullptr);
      auto remote = syncable ? syncable->remoteObject() : nullptr;
      if (!entry.contains(QStringLiteral("etag"))) {
        // Deleted on the server.
        if (auto card = syncable ? syncable->realObjectData() : nullptr) {
          if (card->contactTypeInt() == 2)
            notePulledGroupDeletion();
          else if (makeDeleteNotificationForSyncableObject(syncable, true))
            m_notificationChanges = true;
          logInfo([&] {
            return prefix() + QStringLiteral("pull delete contact %1 (%2) from address book %3")
                                  .arg(card->titleStr().value_or(QString()), syncable->uid(),
                                       book->titleStr().value_or(QString()));
          });
          CommonDataMO::deleteContact(card, context, true, false);
        }
        if (syncable) {
          const auto at = syncable->dateTimeAnyInternalModification().value_or(now());
          syncable->setSyncedDateTime(at);
          syncable->setDateTimeUserModification(at);
          syncable->setLastModBy(std::nullopt);
          if (remote) deleteRemoteObject(remote, true, context);
          trackForPendingUIRefresh(syncable);
        }
        continue;
      }
      const QString newTag = entry.value(QStringLiteral("etag")).toString().value_or(QString());
      QString oldTag = remote ? remote->dynContactETag().value_or(QString()) : QString();
      const bool untouched = m_syncCollectionSupported && syncable && syncable->syncedDateTime() &&
                             syncable->dateTimeUserModification() &&
                             *syncable->syncedDateTime() == *syncable->dateTimeUserModification();
      if (oldTag == kETagIgnoreServer || (oldTag == kETagEmpty && syncable && !untouched)) {
        remote->setDynContactETag(newTag);
        logInfo([&] {
          return prefix() + QStringLiteral(
                                "ignoring pulling from server, taking new etag, old etag marked to "
                                "IGNORE server copy for contact %1 (href: %2)")
                                .arg(syncable ? syncable->uid() : QString(), href);
        });
        oldTag = newTag;
      } else if (!syncable) {
        logDetailed([&] {
          return prefix() +
                 QStringLiteral("will fetch contact, not found locally (href: %1)").arg(href);
        });
      }
      if (remote) {
        const QString computed = CardDAVSyncTaskSupport::remoteIDForContactHREF(href);
        const QString stored = remote->remoteID().value_or(QString());
        if (!stored.isEmpty() && stored != computed &&
            stored.compare(computed, Qt::CaseInsensitive) == 0) {
          logInfo([&] {
            return prefix() +
                   QStringLiteral("fixing our remote UID from %1 -> %2").arg(stored, computed);
          });
          remote->setRemoteID(computed);
        }
      }
      if (m_takeAllContent || newTag != oldTag || newTag.isEmpty()) {
        if (!queued.contains(href)) {
          queued.insert(href);
          m_contactsToFetch.append(href);
        }
      } else if (!m_isPerformingfullSync) {
        logDetailed([&] {
          return prefix() +
                 QStringLiteral("ignoring contact %1, new / old etags matched (%2 vs. %3)")
                     .arg(href, newTag, oldTag);
        });
      }
      if (m_isPerformingfullSync && syncable) listed.insert(syncable.get());
    }
    if (!listed.isEmpty())
      m_markedSyncableContacts.removeIf(
          [&](const auto& record) { return listed.contains(record.get()); });
    if (!isRemoteTaskContextValid()) return;
    logDetailed(
        [&] { return prefix() + QStringLiteral("no more address books, done processing"); });
    next(&CardDAVSyncTask::doneProcessingChanges);
  });
}

void CardDAVSyncTask::doneProcessingChanges() {
  inContext("doneProcessingChanges", [this] {
    m_serverResponseIndex = -1;
    m_serverResponses.clear();
    m_serverChanges.clear();
    std::shared_ptr<SyncableBookMO> syncable;
    if (!m_syncableAddressBooksToFetch.isEmpty()) syncable = m_syncableAddressBooksToFetch.last();
    if (syncable && !syncable->isDeleted()) {
      for (const auto& href : m_forceFetchDict.value(syncable->uid())) {
        if (m_contactsToFetch.contains(href)) continue;
        logDetailed(
            [&] { return prefix() + QStringLiteral("force contact fetch for: %1").arg(href); });
        m_contactsToFetch.append(href);
      }
    }
    if (!m_contactsToFetch.isEmpty())
      next(&CardDAVSyncTask::fetchChangedContacts);
    else
      next(&CardDAVSyncTask::doneWithChangesFromAddressBook);
  });
}

void CardDAVSyncTask::setAllMarksForAddressBook(const std::shared_ptr<BookMO>& book) {
  m_markedSyncableContacts = Queries::allSyncableObjectsInContainer(book, false, taskContext())
                                 .value_or(Queries::List<SyncableContactMO>());
}

void CardDAVSyncTask::garbageCollectAddressBook(const std::shared_ptr<BookMO>& book) {
  auto context = taskContext();
  bool deleted = false;
  while (isRemoteTaskContextValid() && !m_markedSyncableContacts.isEmpty()) {
    auto record = m_markedSyncableContacts.takeLast();
    if (!record || record->isDeleted()) continue;
    auto remote = record->remoteObject();
    auto card = record->realObjectData();
    // A card that never reached the server is not the server's to remove.
    if (!remote || !card) continue;
    logInfo([&] {
      return prefix() + QStringLiteral("garbage collecting contact %1 (%2) from address book %3")
                            .arg(card->titleStr().value_or(QString()), record->uid(),
                                 book->localOrRemoteTitle().value_or(QString()));
    });
    if (card->contactTypeInt() == 2)
      notePulledGroupDeletion();
    else if (makeDeleteNotificationForSyncableObject(record, false))
      m_notificationChanges = true;
    CommonDataMO::deleteObject(card, false, context, true, false, false);
    const auto at = record->dateTimeAnyInternalModification().value_or(now());
    record->setSyncedDateTime(at);
    record->setDateTimeUserModification(at);
    record->setLastModBy(QStringLiteral("GC"));
    deleteRemoteObject(remote, false, context);
    trackForPendingUIRefresh(record);
    deleted = true;
  }
  if (deleted && context) context->processPendingChanges();
  m_markedSyncableContacts.clear();
}

void CardDAVSyncTask::doneWithChangesFromAddressBook() {
  inContext("doneWithChangesFromAddressBook", [this] {
    std::shared_ptr<BookMO> book;
    std::shared_ptr<SyncableBookMO> syncable;
    const bool exists = getCurrentAddressBook(&book, &syncable);
    if (m_isPerformingfullSync && exists) {
      logDetailed([&] {
        return prefix() + QStringLiteral("done with address book '%1', will garbage collect")
                              .arg(book->titleStr().value_or(QString()));
      });
      garbageCollectAddressBook(book);
      if (book->subscriptionSyncStatusInt() == SubscriptionSyncStatus::initialSync) {
        book->setSubscriptionSyncStatusInt(SubscriptionSyncStatus::incremental);
        logDetailed([&] {
          return prefix() + QStringLiteral("done with address book '%1', switched to delta sync")
                                .arg(book->titleStr().value_or(QString()));
        });
      }
    }
    if (m_syncCollectionSupported || !m_newSyncToken.value_or(QString()).isEmpty()) {
      if (exists && syncable->remoteObject()) {
        logDetailed([&] {
          return prefix() + QStringLiteral("done with address book, saving new sync token: %1")
                                .arg(m_newSyncToken.value_or(QString()));
        });
        syncable->remoteObject()->setDynBookSyncToken(m_newSyncToken.value_or(QString()));
      }
      m_newSyncToken.reset();
    }
    if (exists) syncable->setPendingSyncBool(false);
    m_contactsToFetch.clear();
    m_propertiesToFetch.clear();
    if (!m_syncableAddressBooksToFetch.isEmpty()) {
      auto last = m_syncableAddressBooksToFetch.takeLast();
      if (last) m_forceFetchDict.remove(last->uid());
    }
    next(&CardDAVSyncTask::fetchChangesFromAddressBook);
  });
}

// ---- Downloading and applying cards

void CardDAVSyncTask::fetchChangedContacts() {
  inContext("fetchChangedContacts", [this] {
    postPendingObjectsToUIForRefreshImmediately(false);
    std::shared_ptr<BookMO> book;
    std::shared_ptr<SyncableBookMO> syncable;
    if (!getCurrentAddressBook(&book, &syncable)) {
      logDetailed(
          [&] { return prefix() + QStringLiteral("fetch changed contacts, done with changes"); });
      next(&CardDAVSyncTask::doneWithChangesFromAddressBook);
      return;
    }
    const auto count =
        std::min<qsizetype>(m_contactsToFetch.size(), qsizetype(m_downloadChunkSize));
    const QStringList batch = m_contactsToFetch.mid(0, count);
    m_contactsToFetch.remove(0, count);
    logDetailed([&] {
      return prefix() + QStringLiteral("multiget contacts for: %1 (fetching: %2, total: %3)")
                            .arg(book->effectiveTitleWhileSyncing(true))
                            .arg(batch.size())
                            .arg(m_contactsToFetch.size());
    });
    const auto dict =
        addressBookDictForSyncableAddressBook(syncable).value_or(basis::Value::Dictionary());
    client_->addressBookMultigetReport(URLFromPath(remoteIDForAddressBookDict(dict), true),
                                       {QStringLiteral("getetag"), cardDAVName("address-data")},
                                       batch, then(&CardDAVSyncTask::multigetResponse),
                                       onFailure());
  });
}

void CardDAVSyncTask::multigetResponse() {
  inContext("multigetResponse", [this] {
    auto result = multiStatusResultsDict(true, false, false, false);
    if (!result) {
      if (m_downloadChunkSize > 10) m_downloadChunkSize /= 2;
      return;
    }
    const long long status = result->value(QStringLiteral("status")).toInt64().value_or(0);
    if (status == 404) {
      logDetailed(
          [&] { return prefix() + QStringLiteral("bogus response to multi-get; retrying"); });
      endRun(RemoteServiceState::networkError);
      return;
    }
    if (status != 207) {
      // A refused download leaves the cards as they are; the next run asks again.
      if (m_downloadChunkSize > 10) m_downloadChunkSize /= 2;
      endRun(RemoteServiceState::networkError);
      return;
    }
    m_contactResponseDicts =
        result->value(QStringLiteral("multistatus")).toArray().value_or(basis::Value::Array());
    next(&CardDAVSyncTask::processChangedContacts);
  });
}

void CardDAVSyncTask::processChangedContacts() {
  inContext("processChangedContacts", [this] {
    while (isRemoteTaskContextValid() && !m_contactResponseDicts.isEmpty()) {
      const auto row =
          m_contactResponseDicts.takeLast().toDictionary().value_or(basis::Value::Dictionary());
      processContactChange(row);
      postPendingObjectsToUIForRefreshImmediately(false);
    }
    if (!isRemoteTaskContextValid()) return;
    m_contactResponseDicts.clear();
    if (!m_contactsToFetch.isEmpty())
      next(&CardDAVSyncTask::fetchChangedContacts);
    else
      next(&CardDAVSyncTask::doneWithChangesFromAddressBook);
  });
}

void CardDAVSyncTask::processContactChange(const basis::Value::Dictionary& row) {
  std::shared_ptr<BookMO> book;
  if (!getCurrentAddressBook(&book, nullptr)) return;
  setDataChangedSinceLastSync(true);
  auto context = taskContext();
  auto service = taskRemoteService();
  const QString href = row.value(QStringLiteral("href")).toString().value_or(QString());
  basis::Value etagValue;
  const long long etagStatus =
      CardDAVSyncTaskSupport::getPropertyStatusAndValue(&etagValue, QStringLiteral("getetag"), row);
  if (etagStatus != 200) {
    logDetailed([&] {
      return prefix() + QStringLiteral("etag not found, ignoring change: status %1, href: %2")
                            .arg(etagStatus)
                            .arg(href);
    });
    return;
  }
  const auto etag = etagValue.toString();
  basis::Value data;
  const long long dataStatus =
      CardDAVSyncTaskSupport::getPropertyStatusAndValue(&data, cardDAVName("address-data"), row);
  if (dataStatus != 200) {
    logWarn([&] {
      return prefix() + QStringLiteral("vCard fetch failed with status %1").arg(dataStatus);
    });
    return;
  }
  const auto text = data.toDictionary()
                        .value_or(basis::Value::Dictionary())
                        .value(QStringLiteral("vcf"))
                        .toString();
  auto vcard = text ? vcard::VCard::firstvCardFromString(*text) : nullptr;
  if (!vcard) {
    logWarn([&] { return prefix() + QStringLiteral("vCard parse error for %1").arg(href); });
    return;
  }
  const QString vUID = vcard->uid();
  const bool isGroup = vcard->kind() == vcard::VCardKindGroup;
  QList<std::shared_ptr<SyncableContactMO>> matches;
  auto record = vUID.isEmpty() ? syncableContactFromHREF(href, book, std::nullopt, nullptr)
                               : syncableContactFromHREF(href, book, vUID, &matches);
  auto remote = record ? record->remoteObject() : nullptr;
  auto card = record ? record->realObjectData() : nullptr;
  const bool mapped =
      remote && remote->remoteID() == CardDAVSyncTaskSupport::remoteIDForContactHREF(href);
  bool clash = false;
  if (!vUID.isEmpty() && !mapped && !matches.isEmpty()) {
    if (matches.size() == 1 && !matches.first()->remoteObject()) {
      record = matches.first();
      card = record->realObjectData();
      remote = nullptr;
      if (m_isPerformingfullSync) m_markedSyncableContacts.removeAll(record);
    } else if (uidFromHREF(href) != vUID) {
      clash = true;
      record = nullptr;
      card = nullptr;
      remote = nullptr;
    }
  }
  const QString localUID = record ? record->uid() : QString();
  const bool mayTakeServerUID = !(mapped && localUID != vUID && !matches.isEmpty());
  std::uint64_t op = 3;
  bool created = false;
  auto linkRemote = [&] {
    if (!remote) {
      logDetailed([&] {
        return prefix() + QStringLiteral("remote object missing, creating now: %1 (etag: %2)")
                              .arg(href, etag.value_or(QString()));
      });
      remote = makeRemoteObjectForContact(etag, href);
      remote->setLocalObjectDirect(record);
    }
    indexCard(record);
    remote->setDynContactETag(etag);
    remote->setRemoteLastUpdateTime(now());
  };
  if (!card) {
    op = 0;
    created = true;
    if (record) {
      card = std::dynamic_pointer_cast<ContactMO>(CommonDataMO::recreateDataForSyncableObject(
          record, QStringLiteral("Contact"), context, true));
      logDetailed(
          [&] { return prefix() + QStringLiteral("reanimating contact for uid: %1").arg(vUID); });
      linkRemote();
    } else {
      card = CommonDataMO::makeContactInBook(book, context, true, false);
      logDetailed(
          [&] { return prefix() + QStringLiteral("creating new contact for uid: %1").arg(vUID); });
      record = card->realSyncableInfo();
      if (!vUID.isEmpty() && !clash) record->setUid(vUID);
      remote = nullptr;
      linkRemote();
      if (clash)
        logWarn([&] {
          return prefix() +
                 QStringLiteral(
                     "Assigned a fresh local UID to an incoming CardDAV contact because its vCard "
                     "UID already belongs to another contact in this book; the next push will "
                     "write the new UID to the server. vcard_uid=%1 local_uid=%2 incoming_href=%3")
                     .arg(vUID, record->uid(), href);
        });
    }
  } else {
    logDetailed([&] {
      return prefix() +
             QStringLiteral("existing contact found, will update: %1 (%2), remote exists? %3")
                 .arg(card->titleStr().value_or(QString()), record->uid())
                 .arg(int(remote != nullptr));
    });
    linkRemote();
  }
  if (!localUID.isEmpty() && !vUID.isEmpty() && vUID != localUID) {
    if (mayTakeServerUID) {
      logInfo([&] {
        return prefix() + QStringLiteral("contact changed UID from %1 -> %2").arg(localUID, vUID);
      });
      auto placeholder =
          ContactMO::makeFakeDeletedObject(QStringLiteral("SyncableContact"), book, context, true);
      if (placeholder) placeholder->setUid(localUID);
      record->setUid(vUID);
      indexCard(record);
      indexCard(placeholder);
    } else {
      logWarn([&] {
        return prefix() + QStringLiteral(
                              "Kept the local UID of a mapped CardDAV contact because the server's "
                              "new vCard UID already belongs to another contact in this book. "
                              "vcard_uid=%1 local_uid=%2 incoming_href=%3")
                              .arg(vUID, localUID, href);
      });
    }
  }
  // A group update without a name keeps the group's name: an empty name would take its
  // members' tags away.
  std::optional<QString> keptGroupName;
  if (isGroup && card->contactTypeInt() == 2 && vUID == localUID &&
      !groupVCardHasUsableName(*vcard)) {
    const QString name = effectiveGroupTagNameForGroupContact(card);
    if (!name.isEmpty()) keptGroupName = name;
  }
  const auto checksums = card->checksumDict();
  const auto keptModification = record->dateTimeUserModification();
  const auto keptModBy = record->lastModBy();
  VCardReader reader;
  reader.isSyncing = true;
  reader.skipProcessingCategories =
      !(service && !googleContactLabelsEnabled(*service) && !pullTagsSyncAsGroupVCards());
  const bool labels =
      service && (googleContactLabelsEnabled(*service) || googleContactGroupsNeedReseed(*service));
  const auto keptTags = labels ? card->tagsUnarchived() : std::nullopt;
  reader.setContact(card, vcard, true, true, context);
  if (labels) card->setTagListValue(keptTags, QStringLiteral("tags"));
  if (keptGroupName) {
    card->setTitleStr(*keptGroupName);
    card->setValue(ContactAttribute::lastName(), *keptGroupName);
    logInfo([&] {
      return prefix() +
             QStringLiteral("preserving existing group name for empty-name group update: %1 (%2)")
                 .arg(*keptGroupName, record->uid());
    });
  }
  auto changed = CommonDataMO::changedKeysBetweenChecksumDicts(card->checksumDict(), checksums);
  const bool group = isGroup || card->contactTypeInt() == 2;
  if (service && service->isGoogleCardDAV())
    if (auto linked = record->remoteObject()) linked->setGoogleLegacyGroupCard(isGroup);
  if (group) {
    if (effectiveGroupTagNameForGroupContact(card).trimmed().isEmpty()) {
      logInfo([&] {
        return prefix() + QStringLiteral(
                              "group update has no usable name, excluding it from authoritative "
                              "group membership updates: %1")
                              .arg(record->uid());
      });
    } else {
      m_groupUIDsUpdatedDuringSync.insert(record->uid());
      groupMembershipsChanged = true;
    }
  } else if (changed.contains(QStringLiteral("tags"))) {
    m_contactUIDsWithUpdatedCategories.append(record->uid());
    if (pullTagsSyncAsGroupVCards()) {
      changed.remove(QStringLiteral("tags"));
      groupMembershipsChanged = true;
    }
  }
  card->calcSearchText();
  basis::Date modified = now();
  bool unchanged = false;
  if (!vcard->hasRev()) {
    if (!(created || group || !changed.isEmpty())) modified = keptModification.value_or(now());
  } else if (created || !changed.isEmpty()) {
    modified = vcard->rev().value_or(now());
  } else if (pullTagsSyncAsGroupVCards() && !group) {
    modified = vcard->rev().value_or(now());
  } else {
    modified = keptModification.value_or(now());
    record->setLastModBy(keptModBy);
    unchanged = true;
  }
  record->setDateTimeUserModification(modified);
  record->setSyncedDateTime(modified);
  record->updateInternalModificationDateTo(syncStartTime(), true, false);
  trackForPendingUIRefresh(record);
  logInfo([&] {
    return prefix() + QStringLiteral("pull change %1 (%2) %3 (%4) from addressbook \"%5\"")
                          .arg(group ? QStringLiteral("GROUP") : QStringLiteral("contact"),
                               changeOpToString(op), card->titleStr().value_or(QString()),
                               record->uid(), book->titleStr().value_or(QString()));
  });
  if (!group && !unchanged &&
      makeChangeNotificationForSyncableChild(record, op, modified, record->lastModBy(), changed))
    m_notificationChanges = true;
  postPendingObjectsToUIForRefreshImmediately(!created);
}

} // namespace zentact
