// Reading the principal, its address-book home sets and their collections; the server's
// DAV options and the collections' change markers.

#include "CardDAVSyncTask.h"

#include "CardDAVSyncTaskSupport.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"

#include <QUrl>

namespace zentact {

namespace {

const QString kHomeSetKey = cardDAVName("addressbook-home-set");

const QStringList& principalProperties() {
  static const QStringList list = {QStringLiteral("principal-collection-set"),
                                   QStringLiteral("displayname"),
                                   kHomeSetKey,
                                   sabreDAVName("email-address"),
                                   calendarServerName("email-address-set"),
                                   calendarServerName("notification-URL")};
  return list;
}

const QStringList& homeCollectionProperties() {
  static const QStringList list = {QStringLiteral("displayname"),
                                   QStringLiteral("resourcetype"),
                                   QStringLiteral("owner"),
                                   QStringLiteral("current-user-privilege-set"),
                                   QStringLiteral("supported-report-set"),
                                   QStringLiteral("sync-token"),
                                   QStringLiteral("add-member"),
                                   cardDAVName("supported-address-data"),
                                   cardDAVName("principal-address"),
                                   cardDAVName("addressbook-description"),
                                   cardDAVName("max-image-size"),
                                   cardDAVName("max-resource-size"),
                                   calendarServerName("me-card"),
                                   calendarServerName("getctag"),
                                   fruuxName("addressbook-color"),
                                   calendarServerName("allowed-sharing-modes"),
                                   calendarServerName("invite")};
  return list;
}

void collectHomeSetCandidates(const basis::Value& value, QStringList& into) {
  if (const auto* list = value.arrayIf()) {
    for (const auto& entry : *list) collectHomeSetCandidates(entry, into);
  } else if (const auto* text = value.stringIf()) {
    if (auto path = CardDAVSyncTask::normalizedHomeSetPathFromString(*text);
        path && !into.contains(*path))
      into.append(*path);
  }
}

QStringList mergedHomeSets(const basis::Value& existing, const QStringList& bootstrap,
                           const basis::Value& candidate) {
  QStringList merged;
  collectHomeSetCandidates(existing, merged);
  for (const auto& path : bootstrap) collectHomeSetCandidates(path, merged);
  collectHomeSetCandidates(candidate, merged);
  return merged;
}

basis::Value toValue(const QStringList& list) {
  basis::Value::Array array;
  for (const auto& entry : list) array.append(entry);
  return array;
}

} // namespace

bool CardDAVSyncTask::shouldSkipPrincipalFetchUsingCachedHomeSet() {
  auto& data = syncData();
  if (data.contains(QStringLiteral("principal-collection-set")) || principalPath().isEmpty())
    return false;
  const auto merged =
      mergedHomeSets(data.value(kHomeSetKey), m_bootstrapHomeSetPaths, basis::Value());
  if (merged.isEmpty()) return false;
  const QString principal = serviceURLFromPath(principalPath());
  for (const auto& home : merged) {
    if (CardDAVSyncTaskSupport::pathIsEqualToPath(principal, URLFromPath(home, true))) {
      data.insert(kHomeSetKey, toValue(merged));
      m_bootstrapHomeSetPaths.clear();
      return true;
    }
  }
  return false;
}

void CardDAVSyncTask::fetchUserInfo() {
  inContext("fetchUserInfo", [this] {
    auto service = taskRemoteService();
    if (m_fastAddressBookSyncOK && service && !service->isGoogleCardDAV()) {
      logDetailed([&] {
        return prefix() + QStringLiteral("fast syncing, skipping to fetch user info...");
      });
      next(&CardDAVSyncTask::fetchUserHomeSet);
      return;
    }
    logDetailed([&] { return prefix() + QStringLiteral("fetchUserInfo"); });
    if (shouldSkipPrincipalFetchUsingCachedHomeSet()) {
      logDetailed([&] {
        return prefix() + QStringLiteral("skipping principal fetch and using cached home-set");
      });
      next(&CardDAVSyncTask::fetchUserHomeSet);
      return;
    }
    const QString url = serviceURLFromPath(principalPath());
    logDetailed([&] {
      return prefix() +
             QStringLiteral("connecting to %1 (principal: %2)").arg(url, principalPath());
    });
    client_->propfindXML(url, 120, 0, principalProperties(),
                         then(&CardDAVSyncTask::fetchUserInfoResponse), onFailure());
  });
}

void CardDAVSyncTask::fetchUserInfoResponse() {
  inContext("fetchUserInfoResponse", [this] {
    auto result = multiStatusResultsDict(false, false, false, true);
    const auto status = result ? result->value(QStringLiteral("status")).toInt64().value_or(0) : 0;
    auto fail = [&] {
      logDetailed(
          [&] { return prefix() + QStringLiteral("fetchUserInfoResponse failed, aborting"); });
      endRun(client_->userAborted() ? RemoteServiceState::authError
                                    : RemoteServiceState::networkError);
    };
    if (!result) return; // the evaluation ended the run
    if (status == 301) {
      const auto location =
          CardDAVSyncTaskSupport::valueForHeader(QStringLiteral("Location"), *result);
      auto service = taskRemoteService();
      const QString own = service ? service->url().value_or(QString()).trimmed() : QString();
      const QString principal = principalPath();
      if (location && service && !principal.isEmpty() && location->endsWith(principal) &&
          !location->startsWith(own)) {
        QString moved = *location;
        moved.remove(principal);
        service->setValue(QStringLiteral("url"), moved);
        m_cachedServiceURL = moved;
        logInfo([&] {
          return prefix() +
                 QStringLiteral(
                     "fetchUserInfoResponse moved permanently: %1, updated remote URL: %2")
                     .arg(*location, moved);
        });
        next(&CardDAVSyncTask::fetchUserInfo);
        return;
      }
      logInfo([&] {
        return prefix() + QStringLiteral("fetchUserInfoResponse unhandled move: %1")
                              .arg(location.value_or(QString()));
      });
      fail();
      return;
    }
    if (status == 403) {
      logDetailed([&] {
        return prefix() +
               QStringLiteral(
                   "user info failed to fetch, account password possibly reset, will prompt");
      });
      m_haveNotSyncedInALongTime = true;
      endRun(RemoteServiceState::authError);
      return;
    }
    logDetailed([&] { return prefix() + QStringLiteral("fetchUserInfoResponse"); });
    auto& data = syncData();
    for (const auto& property : principalProperties()) {
      basis::Value value;
      const long long propertyStatus =
          CardDAVSyncTaskSupport::getPropertyStatusAndValueFromResults(&value, property, *result);
      if (property == kHomeSetKey) {
        if (propertyStatus == 200) {
          const auto stored = mergedHomeSets(data.value(kHomeSetKey), {}, basis::Value());
          const auto answered = mergedHomeSets(basis::Value(), {}, value);
          if (QSet<QString>(stored.begin(), stored.end()) !=
              QSet<QString>(answered.begin(), answered.end())) {
            const bool removed = data.remove(QStringLiteral("sync-token")) > 0;
            m_fastAddressBookSyncOK = false;
            logDetailed([&] {
              return prefix() +
                     QStringLiteral(
                         "principal addressbook-home-set changed, cleared home-set sync token? %1, "
                         "previous home-set count: %2, response home-set count: %3")
                         .arg(int(removed))
                         .arg(stored.size())
                         .arg(answered.size());
            });
          }
          if (!answered.isEmpty()) data.insert(kHomeSetKey, toValue(answered));
          m_bootstrapHomeSetPaths.clear();
        } else {
          const auto merged =
              mergedHomeSets(data.value(kHomeSetKey), m_bootstrapHomeSetPaths, basis::Value());
          if (merged.isEmpty())
            data.remove(kHomeSetKey);
          else
            data.insert(kHomeSetKey, toValue(merged));
          m_bootstrapHomeSetPaths.clear();
        }
      } else if (propertyStatus == 200) {
        if (!value.isNull()) data.insert(property, value);
      } else {
        data.remove(property);
      }
    }
    appendToDAVHeader(CardDAVSyncTaskSupport::valueForHeader(QStringLiteral("DAV"), *result));
    if (auto server = CardDAVSyncTaskSupport::valueForHeader(QStringLiteral("Server"), *result)) {
      if (server->contains(QStringLiteral("CalendarServer/3")))
        data.insert(QStringLiteral("server"), QStringLiteral("LionServer"));
      else if (server->contains(QStringLiteral("CalendarServer")) ||
               server->contains(QStringLiteral("Twisted")))
        data.insert(QStringLiteral("server"), QStringLiteral("iCalServer"));
      else if (server->contains(QStringLiteral("Kerio")))
        data.insert(QStringLiteral("server"), QStringLiteral("Kerio"));
    }
    next(&CardDAVSyncTask::fetchPrincipalSearch);
  });
}

void CardDAVSyncTask::fetchPrincipalSearch() {
  inContext("fetchPrincipalSearch", [this] {
    auto& data = syncData();
    const auto set = data.value(QStringLiteral("principal-collection-set"));
    std::optional<QString> href;
    if (const auto* list = set.arrayIf(); list && list->size() == 1)
      href = (*list)[0].toString();
    else if (const auto* text = set.stringIf())
      href = *text;
    if (data.contains(QStringLiteral("principal-search-property-set")) || !href) {
      next(&CardDAVSyncTask::fetchUserHomeSet);
      return;
    }
    logDetailed([&] { return prefix() + QStringLiteral("fetchPrincipalSearch: %1").arg(*href); });
    client_->reportXML(QStringLiteral("principal-search-property-set"), serviceURLFromPath(*href),
                       0, 0, {}, std::nullopt, std::nullopt,
                       then(&CardDAVSyncTask::fetchPrincipalSearchResponse), onFailure());
  });
}

void CardDAVSyncTask::fetchPrincipalSearchResponse() {
  inContext("fetchPrincipalSearchResponse", [this] {
    auto result = client_->unprocessedResultFromLastRequest();
    if (!result || !result->contains(QStringLiteral("status"))) {
      endRun(client_->userAborted() ? RemoteServiceState::authError
                                    : RemoteServiceState::networkError);
      return;
    }
    logDetailed([&] { return prefix() + QStringLiteral("fetchPrincipalSearchResponse"); });
    if (const auto* list =
            result->value(QStringLiteral("principal-search-property-set")).arrayIf()) {
      basis::Value::Array kept;
      for (const auto& entry : *list) {
        const auto name = entry.toString().value_or(QString());
        if (name == u"urn:ietf:params:xml:ns:caldav calendar-user-address-set" ||
            name == u"urn:ietf:params:xml:ns:caldav calendar-user-type")
          continue;
        kept.append(entry);
      }
      syncData().insert(QStringLiteral("principal-search-property-set"), kept);
    }
    next(&CardDAVSyncTask::fetchUserHomeSet);
  });
}

void CardDAVSyncTask::fetchUserHomeSet() {
  inContext("fetchUserHomeSet", [this] {
    m_collectionDictArray.clear();
    m_collectionsToFetch = homeSetPaths();
    logDetailed([&] {
      return prefix() + QStringLiteral("fetchUserHomeSet: %1").arg(m_collectionsToFetch.join(u','));
    });
    next(&CardDAVSyncTask::fetchUserHomeCollection);
  });
}

void CardDAVSyncTask::fetchUserHomeCollection() {
  inContext("fetchUserHomeCollection", [this] {
    if (m_collectionsToFetch.isEmpty()) {
      if (m_collectionDictArray.isEmpty()) {
        logWarn([&] { return prefix() + QStringLiteral("empty home set"); });
        endRun(RemoteServiceState::networkError);
        return;
      }
      syncData().insert(QStringLiteral("collections"), m_collectionDictArray);
      m_collectionDictArray.clear();
      m_propertiesToFetch.clear();
      next(&CardDAVSyncTask::fetchDAVOptionsIfNeeded);
      return;
    }
    if (carddavTerminateSyncIfPendingChanges()) {
      logDetailed([&] {
        return prefix() +
               QStringLiteral(
                   "fetchUserHomeCollection: terminating sync because of pending changes");
      });
      return;
    }
    m_propertiesToFetch = homeCollectionProperties();
    const QString home = m_collectionsToFetch.last();
    if (!m_ignoreHomeSyncCollection && usesHomeSyncCollection()) {
      const auto token = syncString(QStringLiteral("sync-token"));
      m_collectionDictArray =
          syncData().value(QStringLiteral("collections")).toArray().value_or(basis::Value::Array());
      logDetailed([&] {
        return prefix() + QStringLiteral("sync collection for home collection = %1, token: %2")
                              .arg(home, token.value_or(QString()));
      });
      sendHomeSyncCollection(URLFromPath(home, true), token, true);
      return;
    }
    m_ignoreHomeSyncCollection = false;
    logDetailed(
        [&] { return prefix() + QStringLiteral("propfind home collection = %1").arg(home); });
    client_->propfindXML(URLFromPath(home, true), 0, 1, m_propertiesToFetch,
                         then(&CardDAVSyncTask::fetchUserHomeCollectionResponse), onFailure());
  });
}

bool CardDAVSyncTask::usesHomeSyncCollection() {
  return syncString(QStringLiteral("sync-token")) &&
         mergedHomeSets(syncData().value(kHomeSetKey), {}, basis::Value()).size() == 1 &&
         syncString(QStringLiteral("dav"))
             .value_or(QString())
             .contains(QStringLiteral("calendarserver-home-sync")) &&
         m_fastAddressBookSyncOK;
}

void CardDAVSyncTask::sendHomeSyncCollection(const QString& url,
                                             const std::optional<QString>& token,
                                             bool mayFallBack) {
  auto service = taskRemoteService();
  const bool depth1 = service && (service->isICloudCardDAV() || service->isGoogleCardDAV());
  // These services answer 500 when they mean it; any other server may lack home sync.
  const bool fallBack = mayFallBack && service && !service->isICloudCardDAV() &&
                        !service->isGoogleCardDAV() && !service->isFastDoviCardDAV() &&
                        !service->isPelmorraCardDAV();
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  client_->syncCollectionReport(
      url, token, m_propertiesToFetch, !isLionServerCardDAV(), depth1, 0,
      [weak, fallBack] {
        auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
        if (!task) return;
        if (fallBack && task->client_->isInternalServerErrorFromLastRequest()) {
          logDetailed([&] {
            return task->prefix() +
                   QStringLiteral("sync collection failed, trying again with PropFind");
          });
          task->m_ignoreHomeSyncCollection = true;
          task->next(&CardDAVSyncTask::fetchUserHomeCollection);
          return;
        }
        task->next(&CardDAVSyncTask::fetchUserHomeCollectionSyncResponse);
      },
      onFailure());
}

void CardDAVSyncTask::fetchUserHomeCollectionSyncResponse() {
  inContext("fetchUserHomeCollectionSyncResponse", [this] {
    auto result = multiStatusResultsDict(false, false, false, false);
    if (!result) {
      logDetailed(
          [&] { return prefix() + QStringLiteral("fetchUserHomeCollectionSyncResponse failed"); });
      return;
    }
    const QString url = result->value(QStringLiteral("url")).toString().value_or(QString());
    bool truncated = false;
    for (const auto& entry :
         result->value(QStringLiteral("multistatus")).toArray().value_or(basis::Value::Array())) {
      const auto* response = entry.dictionaryIf();
      if (!response) continue;
      const QString href = response->value(QStringLiteral("href")).toString().value_or(QString());
      qsizetype stored = -1;
      for (qsizetype i = 0; i < m_collectionDictArray.size(); ++i)
        if (const auto* dict = m_collectionDictArray[i].dictionaryIf();
            dict && dict->value(QStringLiteral("href")).toString() == href) {
          stored = i;
          break;
        }
      const long long status = response->value(QStringLiteral("status")).toInt64().value_or(0);
      if (status == 0 || status == 200 || status == 201) {
        auto made = collectionDictFromResponseDict(*response, stored >= 0);
        if (!made) continue;
        if (stored < 0) {
          m_collectionDictArray.append(*made);
          continue;
        }
        auto merged =
            m_collectionDictArray[stored].toDictionary().value_or(basis::Value::Dictionary());
        for (auto it = made->begin(); it != made->end(); ++it) merged.insert(it.key(), it.value());
        m_collectionDictArray[stored] = merged;
      } else if (status == 404) {
        if (stored >= 0) m_collectionDictArray.removeAt(stored);
      } else if (status == 507 &&
                 CardDAVSyncTaskSupport::pathIsEqualToPath(URLFromPath(href, true), url)) {
        truncated = true;
      }
    }
    const auto token = result->value(QStringLiteral("sync-token")).toString();
    if (truncated) {
      logDetailed([&] { return prefix() + QStringLiteral("continue webdav sync..."); });
      sendHomeSyncCollection(url, token, false);
      return;
    }
    if (token) syncData().insert(QStringLiteral("sync-token"), *token);
    if (!m_collectionsToFetch.isEmpty()) m_collectionsToFetch.removeLast();
    next(&CardDAVSyncTask::fetchUserHomeCollection);
  });
}

void CardDAVSyncTask::fetchUserHomeCollectionResponse() {
  inContext("fetchUserHomeCollectionResponse", [this] {
    auto result = multiStatusResultsDict(false, false, false, false);
    if (!result) {
      logDetailed(
          [&] { return prefix() + QStringLiteral("fetchUserHomeCollectionResponse failed"); });
      return;
    }
    const auto status = result->value(QStringLiteral("status")).toInt64().value_or(0);
    if (status == 403 || status == 404) {
      logDetailed([&] { return prefix() + QStringLiteral("suspicious response; retrying"); });
      endRun(RemoteServiceState::networkError);
      return;
    }
    const QString home = m_collectionsToFetch.last();
    const QString homeURL = URLFromPath(home, true);
    auto& data = syncData();
    const auto meBefore = meCardHREF();
    for (const auto& entry :
         result->value(QStringLiteral("multistatus")).toArray().value_or(basis::Value::Array())) {
      const auto* response = entry.dictionaryIf();
      if (!response) continue;
      const QString href = response->value(QStringLiteral("href")).toString().value_or(QString());
      if (CardDAVSyncTaskSupport::pathIsEqualToPath(URLFromPath(href, true), homeURL)) {
        for (const char* key : {"sync-token", "supported-report-set"}) {
          basis::Value value;
          if (CardDAVSyncTaskSupport::getPropertyStatusAndValue(&value, QString::fromUtf8(key),
                                                                *response) == 200)
            data.insert(QString::fromUtf8(key), value);
        }
        for (const auto& key : {cardDAVName("supported-address-data"),
                                cardDAVName("principal-address"), calendarServerName("me-card")}) {
          basis::Value value;
          if (CardDAVSyncTaskSupport::getPropertyStatusAndValue(&value, key, *response) == 200)
            data.insert(key, value);
        }
        continue;
      }
      if (auto dict = collectionDictFromResponseDict(*response, false))
        m_collectionDictArray.append(*dict);
    }
    appendToDAVHeader(CardDAVSyncTaskSupport::valueForHeader(QStringLiteral("DAV"), *result));
    if (meCardHREF() != meBefore) {
      logDetailed([&] { return prefix() + QStringLiteral("me card changed"); });
      m_meCardChanges = true;
    }
    m_collectionsToFetch.removeLast();
    next(&CardDAVSyncTask::fetchUserHomeCollection);
  });
}

// ---- DAV options and sync tokens

void CardDAVSyncTask::fetchDAVOptionsIfNeeded() {
  inContext("fetchDAVOptionsIfNeeded", [this] {
    if (!syncString(QStringLiteral("dav")).value_or(QString()).isEmpty()) {
      next(&CardDAVSyncTask::fetchMissingSyncTokens);
      return;
    }
    const auto homes = homeSetPaths();
    const QString home = homes.isEmpty() ? QStringLiteral("/") : homes.first();
    logDetailed(
        [&] { return prefix() + QStringLiteral("options for home collection %1").arg(home); });
    std::weak_ptr<ServiceTask> weak = weak_from_this();
    client_->options(
        URLFromPath(home, true),
        [weak] {
          auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
          if (!task) return;
          task->inContext("fetchDAVOptionsIfNeededResponse", [task] {
            auto result = task->client_->unprocessedResultFromLastRequest();
            if (!result || !result->contains(QStringLiteral("status"))) {
              task->endRun(task->client_->userAborted() ? RemoteServiceState::authError
                                                        : RemoteServiceState::networkError);
              return;
            }
            task->appendToDAVHeader(
                CardDAVSyncTaskSupport::valueForHeader(QStringLiteral("DAV"), *result));
            task->next(&CardDAVSyncTask::fetchMissingSyncTokens);
          });
        },
        onFailure());
  });
}

void CardDAVSyncTask::fetchMissingSyncTokens() {
  inContext("fetchMissingSyncTokens", [this] {
    m_collectionDictArray.clear();
    for (const auto& entry : syncData()
                                 .value(QStringLiteral("collections"))
                                 .toArray()
                                 .value_or(basis::Value::Array())) {
      const auto* dict = entry.dictionaryIf();
      if (dict && !dict->contains(QStringLiteral("sync-token")) &&
          !dict->contains(calendarServerName("getctag")))
        m_collectionDictArray.append(entry);
    }
    next(&CardDAVSyncTask::fetchSyncTokenIfNeeded);
  });
}

void CardDAVSyncTask::fetchSyncTokenIfNeeded() {
  inContext("fetchSyncTokenIfNeeded", [this] {
    if (m_collectionDictArray.isEmpty()) {
      next(&CardDAVSyncTask::processSharedAddressBooks);
      return;
    }
    const auto dict =
        m_collectionDictArray.last().toDictionary().value_or(basis::Value::Dictionary());
    const QString href = remoteIDForAddressBookDict(dict);
    logDetailed([&] { return prefix() + QStringLiteral("fetch sync token for: %1").arg(href); });
    m_propertiesToFetch = {QStringLiteral("sync-token"), calendarServerName("getctag")};
    client_->propfindXML(URLFromPath(href, true), 0, 0, m_propertiesToFetch,
                         then(&CardDAVSyncTask::fetchSyncTokenResponse), onFailure());
  });
}

void CardDAVSyncTask::fetchSyncTokenResponse() {
  inContext("fetchSyncTokenResponse", [this] {
    auto result = multiStatusResultsDict(false, false, false, false);
    if (!result) {
      logDetailed([&] { return prefix() + QStringLiteral("fetchSyncTokenResponse failed"); });
      return;
    }
    auto dict = m_collectionDictArray.last().toDictionary().value_or(basis::Value::Dictionary());
    bool changed = false;
    for (const auto& entry :
         result->value(QStringLiteral("multistatus")).toArray().value_or(basis::Value::Array())) {
      const auto* response = entry.dictionaryIf();
      if (!response) continue;
      for (const auto& property : m_propertiesToFetch) {
        basis::Value value;
        if (CardDAVSyncTaskSupport::getPropertyStatusAndValue(&value, property, *response) == 200 &&
            !value.isNull()) {
          dict.insert(property, value);
          changed = true;
        }
      }
    }
    if (changed) storeAddressBookDict(dict);
    m_collectionDictArray.removeLast();
    next(&CardDAVSyncTask::fetchSyncTokenIfNeeded);
  });
}

} // namespace zentact
