#include "CardDAVSyncTask.h"

#include "CardDAVSyncTaskSupport.h"
#include "GoogleLabelOptions.h"
#include "GoogleOAuthCredentials.h"
#include "VantoCore/Utilities/MiscCategories+Links.h"
#include "ZentactModel/Entities/BookMO.h"
#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Entities/RemoteServiceMO.h"
#include "ZentactModel/Entities/SyncableObjectMO.h"
#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Sync/TaskManager/TaskManager.h"
#include "basis/url/Url.h"

namespace zentact {

namespace {

// URL error codes a run reacts to.
constexpr long long kURLErrorCancelled = -999;
constexpr long long kURLErrorTimedOut = -1001;
constexpr long long kURLErrorNetworkConnectionLost = -1005;
constexpr long long kURLErrorUserCancelledAuthentication = -1012;

const QString kServiceUnavailableText = QStringLiteral(
    "Service is currently unavailable. Try again later or check with service provider.");

} // namespace

CardDAVSyncTask::CardDAVSyncTask() {
  setIdlePriority(0.2);
}

CardDAVSyncTask::~CardDAVSyncTask() {
  if (client_) client_->terminate();
}

void CardDAVSyncTask::registerTaskClass() {
  TaskManager::registerTaskClass(kCardDAVServiceName,
                                 [] { return std::make_shared<CardDAVSyncTask>(); });
  SyncEngineHooks hooks;
  hooks.deleteSynthesizedNotifications = [](BookMO& book) {
    return deleteSynthesizedNotificationsForContainer(book);
  };
  hooks.supportsContainerCreation = [](RemoteServiceMO& service, long long* order, bool* hint) {
    if (hint) *hint = false;
    return CardDAVSyncTaskSupport::supportsAddressBookCreation(&service, order);
  };
  hooks.meCardRemoteID = [](RemoteServiceMO& service) {
    return CardDAVSyncTaskSupport::meCardRemoteIDForCardDAVService(service);
  };
  hooks.setMeCard = [](const std::optional<QString>& cardUID, RemoteServiceMO& service) {
    CardDAVSyncTaskSupport::setMeCard(cardUID, service);
  };
  RemoteServiceTask::registerEngineHooks(kCardDAVServiceName, std::move(hooks));
}

QString CardDAVSyncTask::prefix() const {
  return QStringLiteral("CardDAVSyncTask (%1): ").arg(uid());
}

QStringList CardDAVSyncTask::stepTrace() const {
  std::lock_guard lock(traceMutex_);
  return stepTrace_;
}

void CardDAVSyncTask::next(StepMethod step) {
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  taskGroupPerformAsync([weak, step] {
    if (auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock())) ((*task).*step)();
  });
}

void CardDAVSyncTask::inContext(const char* step, std::function<void()> block) {
  {
    std::lock_guard lock(traceMutex_);
    stepTrace_.append(QString::fromUtf8(step));
  }
  performOnTaskContext(std::move(block));
}

WebDAVRequestClient::FetchCompletion CardDAVSyncTask::then(StepMethod step) {
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  return [weak, step] {
    if (auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock())) ((*task).*step)();
  };
}

WebDAVRequestClient::ErrorCallback CardDAVSyncTask::onFailure(std::function<void()> givenBack) {
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  return [weak, givenBack](WebDAVRequestClient*, const std::optional<net::URLRequest>&,
                           const std::optional<basis::Error>& error) {
    auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock());
    if (!task) return;
    task->handleFailure(error, [givenBack](bool handled) {
      if (!handled && givenBack) givenBack();
    });
  };
}

void CardDAVSyncTask::endRun(RemoteServiceState state, const std::optional<QString>& text) {
  syncCompletedOrFailedWithNewState(state, text);
}

// ---- Lifecycle

void CardDAVSyncTask::started() {
  RemoteServiceTask::started();
  if (auto context = mainContext(); context && autoWakeupOnPushChangesUsingContext(context))
    setNextWakeup(now());
}

bool CardDAVSyncTask::autoWakeupOnPushChangesUsingContext(
    const store::ManagedObjectContextPtr& context) {
  bool push = false;
  context->performAndWait([&] {
    if (auto service = remoteServiceUsingContext(context))
      push = service->syncIntervalDouble() == 0;
  });
  return push;
}

void CardDAVSyncTask::awakeFromSystemSleep() {
  RemoteServiceTask::awakeFromSystemSleep();
  if (auto context = mainContext(); context && autoWakeupOnPushChangesUsingContext(context))
    delayedTickle(10);
}

void CardDAVSyncTask::prepareManualRefreshForSyncingTasks(bool all) {
  RemoteServiceTask::prepareManualRefreshForSyncingTasks(all);
  if (client_) client_->setUserAborted(false);
}

void CardDAVSyncTask::contactsPushNotificationReceived(double delay) {
  pushSyncNotificationReceivedWithData(QByteArray(), delay);
}

bool CardDAVSyncTask::carddavTerminateSyncIfPendingChanges() {
  if (!m_forceFetchDict.isEmpty()) return false;
  return terminateSyncIfPendingChanges();
}

void CardDAVSyncTask::servicePermanentlyDeleted() {
  RemoteServiceTask::servicePermanentlyDeleted();
  auto context = mainContext();
  if (!context) return;
  context->performAndWait([&] {
    auto service = mainRemoteService();
    if (!service) return;
    if (service->isGoogleCardDAV()) {
      logInfo([&] { return prefix() + QStringLiteral("keyChain will be removed"); });
      // The main context runs on the task manager's thread, where the store is used.
      deleteGoogleOAuthCredentials(*service);
      service->setEncryptedPassword(std::nullopt);
    } else {
      logInfo([&] { return prefix() + QStringLiteral("password will be removed"); });
      RemoteServiceTask::setPassword(std::nullopt, *service, std::nullopt);
    }
  });
}

void CardDAVSyncTask::cleanup() {
  RemoteServiceTask::cleanup();
  if (client_) client_->terminate();
  if (terminateCalled()) return;
  m_syncOptions.clear();
  m_collectionsToFetch.clear();
  m_collectionDictArray.clear();
  m_bootstrapHomeSetPaths.clear();
  m_ownersToFetch.reset();
  m_changedNotifications.clear();
  m_notificationCollectionDictsToFetch.clear();
  m_notificationsToFetch.clear();
  m_changedSyncableAddressBooks.clear();
  m_syncableAddressBooksToFetch.clear();
  m_forceFetchDict.clear();
  m_changedProperties.clear();
  m_addedAddressBookHREF.reset();
  m_serviceDomain.reset();
  m_userSuppliedPrincipalPath.reset();
  m_findSyncableAddressBooks.clear();
  m_changedSyncableContacts.clear();
  m_changedSyncableContactsUserModificationDates.clear();
  m_newSyncToken.reset();
  m_contactsToFetch.clear();
  m_propertiesToFetch.clear();
  m_contactResponseDicts.clear();
  m_markedSyncableContacts.clear();
  m_contactUIDsWithUpdatedCategories.clear();
  m_groupUIDsUpdatedDuringSync.clear();
  m_serverChanges.clear();
  m_serverResponses.clear();
  m_fileAttachment.reset();
  m_fileModTime.reset();
  m_externalURL.reset();
  m_localFilePath.reset();
  m_fileData.reset();
  m_attachmentDict.reset();
  bookIndex_.reset();
  pullTagsAsGroups_.reset();
  groupMembershipsChanged = false;
}

void CardDAVSyncTask::terminate() {
  if (client_) client_->terminate();
  RemoteServiceTask::terminate();
}

bool CardDAVSyncTask::deleteSynthesizedNotificationsForContainer(BookMO& book) {
  auto syncable = book.realSyncableInfo();
  if (!syncable) return false;
  auto service = syncable->ownedBy();
  if (!service) return false;
  const QString cuid = syncable->uid();
  bool deleted = false;
  for (const auto& notice : service->allNotificationsOfType(NotificationType::cardDAVChange)) {
    if (!notice || notice->isDeleted()) continue;
    const auto data = notice->getArchivedData();
    if (!data || data->value(QStringLiteral("cuid")).toString() != cuid) continue;
    if (auto context = notice->managedObjectContext()) {
      context->deleteObject(notice);
      deleted = true;
    }
  }
  return deleted;
}

// ---- Run sequence

void CardDAVSyncTask::startOfSync() {
  RemoteServiceTask::startOfSync();
  {
    std::lock_guard lock(traceMutex_);
    stepTrace_.clear();
  }
  inContext("startOfSync", [this] {
    m_retryingLastContact = false;
    auto service = taskRemoteService();
    if (!service) {
      endRun(RemoteServiceState::internalError);
      return;
    }
    logDetailed([&] {
      return prefix() +
             QStringLiteral("startOfSync: %1").arg(service->maskedLogin().value_or(QString()));
    });
    (void)syncData();
    if (!client_ || client_->didTerminate()) {
      if (client_) client_->cleanup();
      client_ = std::make_shared<CardDAVRequestClient>();
      client_->setResponseQueue(taskQueue());
      client_->setName(uid());
      client_->logging = true;
      client_->transport = testOnlyTransport;
      if (auto url = service->url(); url && !url->isEmpty()) {
        if (auto parsed = basis::Url::fromString(*url)) {
          client_->authorizationDomain = authorizationDomainForURL(*parsed);
          if (RemoteServiceMO::iCloudDomainForHost(parsed->host()))
            client_->alwaysUseCredentialsForTrustChallenges = true;
        }
      }
    }
    client_->testOnlyNetworkBoundary = testOnlyNetworkBoundary;
    client_->testOnlyMutationAuthority = testOnlyMutationAuthority;
    client_->testOnlyRequestTrace = testOnlyRequestTrace;
    client_->userAgent = createUserAgentFor(service.get());
    client_->skipIfAuthorizingDomainMismatch = false;
    client_->setDelegate(std::static_pointer_cast<CardDAVSyncTask>(shared_from_this()));
    m_cachedServiceType = service->serviceTypeInt();
    m_cachedServiceURL = service->url();
    m_cachedServiceUsingSSL = service->useSSLBool();
    if (!service->url() || service->url()->isEmpty()) {
      logDetailed([&] { return prefix() + QStringLiteral("URL not set, looking up service"); });
      next(&CardDAVSyncTask::lookupService);
      return;
    }
    logDetailed([&] {
      return prefix() +
             QStringLiteral("starting sync, no lookup required for: %1").arg(*service->url());
    });
    if (service->readSyncOptionValueAsBooleanForKey(QStringLiteral("ISDEMO"))) {
      logDetailed([&] { return prefix() + QStringLiteral("demo db, no sync"); });
      endOfSync();
      return;
    }
    if (isResolving()) {
      auto self = std::static_pointer_cast<RemoteServiceTask>(shared_from_this());
      basis::DispatchQueue::main().async([self] { self->setIsResolving(false); });
    }
    m_syncOptions = service->unarchivedSyncOptionsDict();
    if (m_syncOptions.contains(RemoteServiceMO::SYNC_OPTIONS_PREVIOUS())) {
      // A Google account's options may still change on the main context while this run
      // goes on: they are acknowledged after the next save, when they are still the same.
      if (service->isGoogleCardDAV())
        acknowledgeGoogleDAVOptionsAfterSave(*service, m_syncOptions);
      else
        service->markSyncOptionsDictUnchanged();
    }
    m_reseedingGoogleContactGroups = googleContactGroupsNeedReseed(*service);
    m_readingGoogleGroupsBeforeReseed =
        m_reseedingGoogleContactGroups && !hasAppliedGoogleContactLabelProjection();
    m_googleGroupReseedDisableID =
        m_reseedingGoogleContactGroups ? googleContactLabelDisableID(*service) : std::nullopt;
    m_contactUIDsWithUpdatedCategories.clear();
    m_groupUIDsUpdatedDuringSync.clear();
    const auto* collections = syncData().value(QStringLiteral("collections")).arrayIf();
    if (!collections) {
      logDetailed([&] { return prefix() + QStringLiteral("... no collections"); });
      syncAddressBooksFirst = true;
    } else {
      syncAddressBooksFirst = false;
      const auto since = lastSuccessfulSyncCompletionTime();
      for (const auto& container : getLocalContainers(service, false, false)) {
        if (!container || container->isDeleted()) continue;
        auto book = container->realObjectData();
        if (!book || book->isDeleted()) continue;
        const auto modified = container->dateTimeAnyInternalModification();
        if (!since || (modified && modified->timeIntervalSince(*since) > 0)) {
          logDetailed([&] {
            return prefix() + QStringLiteral(".... found %1 modified since last sync")
                                  .arg(book->titleStr().value_or(QString()));
          });
          syncAddressBooksFirst = true;
          break;
        }
      }
      if (!syncAddressBooksFirst && service->isUnknownCardDAV()) syncAddressBooksFirst = true;
    }
    m_notificationChanges = false;
    m_meCardChanges = false;
    m_addressbookHasMoreDataToSync = false;
    changesSent = false;
    if (syncAddressBooksFirst) {
      logDetailed([&] { return prefix() + QStringLiteral("fetching server info first"); });
      next(&CardDAVSyncTask::fetchUserInfo);
    } else {
      logDetailed([&] { return prefix() + QStringLiteral("sending local changes first"); });
      next(&CardDAVSyncTask::findChangedContacts);
    }
  });
}

void CardDAVSyncTask::doneWithAddressBooks() {
  inContext("doneWithAddressBooks", [this] {
    if (carddavTerminateSyncIfPendingChanges()) return;
    if (syncAddressBooksFirst)
      next(&CardDAVSyncTask::findChangedContacts);
    else
      next(&CardDAVSyncTask::fetchChangesFromServer);
  });
}

void CardDAVSyncTask::doneSendingChanges() {
  inContext("doneSendingChanges", [this] {
    if (syncAddressBooksFirst)
      next(&CardDAVSyncTask::fetchChangesFromServer);
    else
      next(&CardDAVSyncTask::fetchUserInfo);
  });
}

void CardDAVSyncTask::endOfSync() {
  inContext("endOfSync", [this] {
    logDetailed([&] { return prefix() + QStringLiteral("endOfSync"); });
    auto service = taskRemoteService();
    if (!service) return;
    const double interval = service->syncIntervalDouble();
    if (!lastSuccessfulSyncCompletionTime()) {
      const bool push = CardDAVSyncTaskSupport::supportsPush(*service, true);
      if (push != (interval == 0)) {
        service->setSyncIntervalDouble(push ? 0 : 300);
        logDetailed(
            [&] { return prefix() + QStringLiteral("... resetting PUSH: %1").arg(int(push)); });
      }
    } else if (interval == 0 && pushesSent() > 20 && pushesReceived() == 0) {
      const auto before = pushFailureCount_++;
      if (before < 2) {
        logInfo([&] {
          return prefix() +
                 QStringLiteral("push may not be working; will check again (%1)").arg(pushesSent());
        });
      } else {
        logInfo([&] {
          return prefix() + QStringLiteral("push not working; falling back to a timed sync (%1)")
                                .arg(pushesSent());
        });
        service->setSyncIntervalDouble(300);
        pushFailureCount_ = 0;
      }
    }
    if (service->value(QStringLiteral("creationTime")).isNull())
      service->setValue(QStringLiteral("creationTime"), now());
    logDetailed([&] { return prefix() + QStringLiteral("sync ended, SAVING last sync data"); });
    saveSyncData();
    m_fastAddressBookSyncOK = true;
    postPendingObjectsToUIForRefreshImmediately(true);
    if (haveFilesToSync()) {
      // Files may lie on other hosts: they get no credentials of the account.
      client_->skipIfAuthorizingDomainMismatch = true;
      logDetailed([&] { return prefix() + QStringLiteral("has pending files to sync.."); });
      next(&CardDAVSyncTask::fileSync);
      return;
    }
    markAsSynced();
  });
}

void CardDAVSyncTask::markAsSynced() {
  auto service = taskRemoteService();
  if (service && m_reseedingGoogleContactGroups && !m_addressbookHasMoreDataToSync &&
      googleContactGroupsNeedReseed(*service)) {
    if (m_readingGoogleGroupsBeforeReseed) {
      // The groups were only read ahead of the label projection: project them now, keeping
      // the user's tags, and read the account again.
      projectGroupChangesKeepingExistingTags(true);
      acknowledgeGoogleGroupReseedAfterSave(*service, m_googleGroupReseedDisableID);
      m_addressbookHasMoreDataToSync = true;
    } else if (lastSuccessfulSyncCompletionTime()) {
      acknowledgeGoogleGroupReseedAfterSave(*service, m_googleGroupReseedDisableID);
    } else {
      m_addressbookHasMoreDataToSync = true;
    }
  }
  finishCardDAVSync();
}

bool CardDAVSyncTask::hasAppliedGoogleContactLabelProjection() {
  return syncData().value(QStringLiteral("googleContactLabels.people.v1")).isData();
}

void CardDAVSyncTask::finishCardDAVSync() {
  postPendingObjectsToUIForRefreshImmediately(true);
  setIdlePriority(0.2);
  endRun(RemoteServiceState::idle);
  if (m_addressbookHasMoreDataToSync) {
    logDetailed([&] { return prefix() + QStringLiteral("more changes to sync, will sync soon"); });
    m_addressbookHasMoreDataToSync = false;
    std::weak_ptr<ServiceTask> weak = weak_from_this();
    TaskManager::performBlockAsync([weak] {
      if (auto task = std::static_pointer_cast<CardDAVSyncTask>(weak.lock()))
        task->noteSyncNeededSoon();
    });
  }
}

QString CardDAVSyncTask::changeOpToString(std::uint64_t op) {
  switch (op) {
    case 0:
      return QStringLiteral("ADD");
    case 1:
      return QStringLiteral("ADD MEMBER");
    case 2:
      return QStringLiteral("DELETE");
    case 3:
      return QStringLiteral("UPDATE");
    case 4:
      return QStringLiteral("MOVE");
    default:
      return QStringLiteral("UNKNOWN");
  }
}

// ---- Evaluating answers

std::optional<basis::Value::Dictionary> CardDAVSyncTask::multiStatusResultsDict(
    bool internalErrorOK, bool timeoutOK, bool serviceUnavailableOK, bool movedOK) {
  auto result = client_ ? client_->unprocessedResultFromLastRequest() : std::nullopt;
  if (!result || !result->contains(QStringLiteral("status"))) {
    const auto error = client_ ? client_->error() : std::nullopt;
    if (timeoutOK && error &&
        (error->code() == kURLErrorTimedOut || error->code() == kURLErrorNetworkConnectionLost)) {
      logDetailed([&] {
        return prefix() + QStringLiteral("no response from server, feature possibly not supported");
      });
      return basis::Value::Dictionary();
    }
    logDetailed([&] { return prefix() + QStringLiteral("no response from server"); });
    endRun(client_ && client_->userAborted() ? RemoteServiceState::authError
                                             : RemoteServiceState::networkError);
    return std::nullopt;
  }
  const long long s = (*result)[QStringLiteral("status")].toInt64().value_or(0);
  if (s == 400 || s == 404 || s == 405 || s == 410 || s == 412) return result;
  if (s == 403) {
    logDetailed([&] {
      return prefix() + QStringLiteral("errorDicts = %1")
                            .arg(result->value(QStringLiteral("error")).debugDescription());
    });
    return result;
  }
  if (s == 207) return result;
  if (s == 423 || s >= 500) {
    if (internalErrorOK && (s == 500 || s == 501)) {
      logDetailed([&] { return prefix() + QStringLiteral("internal server error: %1").arg(s); });
      return result;
    }
    if (serviceUnavailableOK && s == 503) {
      logWarn([&] { return prefix() + QStringLiteral("ignoring service unavailable: %1").arg(s); });
      return basis::Value::Dictionary{{QStringLiteral("status"), 503}};
    }
    if (s == 503) {
      logError([&] {
        return QStringLiteral("CardDAVSyncTask: error %1 - Service Unavailable / Down").arg(s);
      });
      endRun(RemoteServiceState::networkError, kServiceUnavailableText);
      return std::nullopt;
    }
    logWarn([&] { return QStringLiteral("CardDAVSyncTask: error %1").arg(s); });
    endRun(RemoteServiceState::networkError);
    return std::nullopt;
  }
  if (s >= 200 && s <= 299) {
    logError(
        [&] { return prefix() + QStringLiteral("empty %1 response when 207 expected").arg(s); });
    endRun(RemoteServiceState::networkError);
    return std::nullopt;
  }
  if (s == 301) {
    if (movedOK) return result;
    // A move that is not tolerated ends the run and stops the step: an empty answer would
    // read as an empty listing.
    logDetailed([&] { return prefix() + QStringLiteral("moved, failing: %1").arg(s); });
    endRun(RemoteServiceState::networkError);
    return std::nullopt;
  }
  logDetailed([&] { return prefix() + QStringLiteral("giving up on status: %1").arg(s); });
  endRun(RemoteServiceState::authError);
  return std::nullopt;
}

long long CardDAVSyncTask::resultStatus(std::optional<QString>* etag,
                                        std::optional<QString>* overriddenHref,
                                        basis::Value* errorDicts, bool forMultiput,
                                        bool stopOnFailedConnection, bool internalErrorOK,
                                        bool serviceUnavailableOK, bool storageErrorsOK) {
  auto result = client_ ? client_->unprocessedResultFromLastRequest() : std::nullopt;
  if (!result || !result->contains(QStringLiteral("status"))) {
    if (stopOnFailedConnection)
      endRun(client_ && client_->userAborted() ? RemoteServiceState::authError
                                               : RemoteServiceState::networkError);
    logDetailed([&] {
      return prefix() + QStringLiteral("no response from server, stop on failure?: %1")
                            .arg(int(stopOnFailedConnection));
    });
    return 0;
  }
  const long long s = (*result)[QStringLiteral("status")].toInt64().value_or(0);
  long long effective = s;
  bool foundTag = false;
  if (s == 207) {
    effective = 207;
    if (const auto* responses = result->value(QStringLiteral("multistatus")).arrayIf()) {
      for (const auto& entry : *responses) {
        const auto* response = entry.dictionaryIf();
        if (!response) continue;
        effective = std::max<long long>(
            effective, response->value(QStringLiteral("status")).toInt64().value_or(0));
        if (forMultiput && effective < 300) {
          basis::Value tag;
          if (CardDAVSyncTaskSupport::getPropertyStatusAndValue(&tag, QStringLiteral("getetag"),
                                                                *response) == 200 &&
              etag) {
            *etag = tag.toString();
            foundTag = true;
          }
          const auto href = response->value(QStringLiteral("href")).toString().value_or(QString());
          if (overriddenHref && !href.isEmpty()) *overriddenHref = href;
        }
      }
    }
  } else if (s < 500 && s != 423) {
    if (s >= 307 && s <= 399) {
      logWarn([&] { return prefix() + QStringLiteral("error %1").arg(s); });
      endRun(RemoteServiceState::authError);
      return 0;
    }
  } else if (internalErrorOK && s == 500) {
    effective = 500;
  } else if (stopOnFailedConnection && !(serviceUnavailableOK && s == 503) && s != 502 &&
             !(storageErrorsOK && s == 507)) {
    logWarn([&] { return prefix() + QStringLiteral("error %1").arg(s); });
    endRun(RemoteServiceState::networkError);
    return 0;
  }
  if (etag && !foundTag) {
    auto header = CardDAVSyncTaskSupport::valueForHeader(QStringLiteral("ETag"), *result);
    if (header && header->startsWith(QStringLiteral("W/"), Qt::CaseInsensitive))
      header = header->mid(2);
    *etag = header;
  }
  if (errorDicts) *errorDicts = result->value(QStringLiteral("error"));
  return effective;
}

void CardDAVSyncTask::handleFailure(const std::optional<basis::Error>& error,
                                    std::function<void(bool)> completion) {
  std::weak_ptr<ServiceTask> weak = weak_from_this();
  inContext("handleFailure", [this, error, completion] {
    const long long code = error ? error->code() : 0;
    logDetailed([&] {
      return prefix() + QStringLiteral("request failed: %1")
                            .arg(error ? error->localizedDescription() : QStringLiteral("(none)"));
    });
    // During discovery a failed probe only means the next candidate is tried.
    if (m_serviceDomain && !m_finishedDiscoveringAllOptions && code != kURLErrorCancelled &&
        !(client_ && client_->userAborted())) {
      if (completion) completion(false);
      return;
    }
    const bool auth =
        (client_ && client_->userAborted()) || code == kURLErrorUserCancelledAuthentication;
    endRun(auth ? RemoteServiceState::authError : RemoteServiceState::networkError,
           error ? std::optional<QString>(error->localizedDescription()) : std::nullopt);
    if (completion) completion(true);
  });
}

// ---- WebDAVClientDelegate

void CardDAVSyncTask::webdavClientAuthenticateForOAuthIfNeeded(WebDAVRequestClient&,
                                                               const std::optional<QStringList>&,
                                                               OAuthCompletion completion) {
  // Accounts here sign in with a password; Google's sign-in is not available.
  completion(nullptr, std::nullopt);
}

void CardDAVSyncTask::webdavClientOAuthTokensUpdated(
    const std::shared_ptr<WebDAVOauthRequestWrapper>&, std::function<void()> completion) {
  if (completion) completion();
}

void CardDAVSyncTask::webdavClientCredentials(WebDAVRequestClient&, const basis::Url& url,
                                              long long previousChallengeFailureCount,
                                              CredentialCompletion completion) {
  // A password the server refused once is not offered again: the request is cancelled
  // and the run ends as an authentication error.
  if (previousChallengeFailureCount > 0) {
    completion(0, QString(), QString());
    return;
  }
  QString login;
  std::optional<QString> password;
  auto context = taskContext();
  if (!context) {
    completion(0, QString(), QString());
    return;
  }
  context->performAndWait([&] {
    auto service = taskRemoteService();
    if (!service) return;
    login = service->maskedLogin().value_or(QString());
    if (m_stripDomainFromLogin && login.contains(u'@')) login = login.left(login.indexOf(u'@'));
    password = RemoteServiceTask::passwordForService(*service, QUrl(url.absoluteString()), false);
  });
  if (login.isEmpty() || !password) {
    completion(0, QString(), QString());
    return;
  }
  completion(1, login, *password);
}

void CardDAVSyncTask::webdavClientRequestDidFail(WebDAVRequestClient& client,
                                                 const std::optional<net::URLRequest>&, bool,
                                                 const std::optional<basis::Error>& error) {
  // Another client of the task (a directory search) never ends the run.
  if (&client != client_.get()) {
    logWarn([&] {
      return prefix() + QStringLiteral("handling unknown client: %1").arg(client.name());
    });
    return;
  }
  handleFailure(error, {});
}

} // namespace zentact
