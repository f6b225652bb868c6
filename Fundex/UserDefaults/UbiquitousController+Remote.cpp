// UbiquitousController: resolving, attaching and activating the real remote store,
// held and deferred synchronisations, batches of remote writes, plain synchronisations
// of the remote store, and changes announced from other machines.

#include "Fundex/UserDefaults/UbiquitousController.h"

#include "basis/defaults/UbiquitousKeyValueStore.h"
#include "basis/time/Clock.h"

#include <utility>

namespace zentact {

// --- resolution and activation ---

void UbiquitousController::requestRemoteDefaultsResolutionIfNeededOnQueue() {
  if (!lockedIsEnabled_ || !deferredRemoteDefaults_) return;
  if (!attachedProvider()) {
    if (didRequestRemoteDefaultsResolution_ || !canResolveRemoteDefaults_()) return;
    didRequestRemoteDefaultsResolution_ = true;
    remoteDefaultsResolver_->resolve(
        [weak = weak_from_this()](const UbiquitousDefaultsProvider& provider) {
          auto self = weak.lock();
          if (!self) return;
          self->queue_.async([weak = std::weak_ptr<UbiquitousController>(self), provider] {
            auto self = weak.lock();
            if (!self || !self->canResolveRemoteDefaults_() ||
                !self->deferredRemoteDefaults_->attach(provider))
              return;
            if (self->didSetupNotifiations_) self->bindRemoteNotifications(provider);
            self->activateRemoteDefaultsIfNeededOnQueue();
          });
        });
    return;
  }
  if (!didActivateRemoteDefaults_) {
    queue_.async([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->activateRemoteDefaultsIfNeededOnQueue();
    });
  }
}

void UbiquitousController::activateRemoteDefaultsIfNeededOnQueue() {
  const auto provider = attachedProvider();
  if (!lockedIsEnabled_ || !provider || didActivateRemoteDefaults_) return;
  didActivateRemoteDefaults_ = true;
  remoteIOQueue_.async([weak = weak_from_this(), provider] {
    auto self = weak.lock();
    if (!self || optedOutFor(provider)) return;
    provider->synchronize();
    const basis::Value::Dictionary snapshot = provider->dictionaryRepresentation();
    self->queue_.async([weak = std::weak_ptr<UbiquitousController>(self), provider, snapshot] {
      if (auto self = weak.lock()) self->finishRemoteDefaultsActivationOnQueue(provider, snapshot);
    });
  });
}

void UbiquitousController::finishRemoteDefaultsActivationOnQueue(
    const UbiquitousDefaultsProvider& provider, const basis::Value::Dictionary& remoteStore) {
  if (!lockedIsEnabled_) {
    didActivateRemoteDefaults_ = false; // activation runs again once mirroring is enabled
    return;
  }
  didFinishRemoteDefaultsActivation_ = true;
  const std::optional<PendingSyncRequest> request =
      std::exchange(pendingSyncRequest_, std::nullopt);
  QStringList additionalKeys;
  if (!request) {
    additionalKeys = observedKeys_;
  } else if (!request->allKeys) {
    for (const QString& key : observedKeys_)
      if (!request->keys.contains(key)) additionalKeys.append(key);
  }
  if (!optedOutFor(remoteDefaults_))
    applyDeferredSyncRequestOnQueue(request, additionalKeys, remoteStore, provider, true);
  if (pendingStandaloneRemoteSynchronize_) scheduleDeferredRemoteWorkOnQueue(0);
}

// --- held and deferred requests ---

void UbiquitousController::applyDeferredSyncRequestOnQueue(
    const std::optional<PendingSyncRequest>& request,
    const QStringList& additionalReconciliationKeys, const basis::Value::Dictionary& remoteStore,
    const UbiquitousDefaultsProvider& provider, bool synchronizationAlreadyPerformed) {
  QStringList localWinningKeys;
  const auto addLocalWinner = [&](const QString& key) {
    if (!localWinningKeys.contains(key)) localWinningKeys.append(key);
  };
  const auto reconcile = [&](const QStringList& keys) {
    for (const QString& key : keys) {
      if (shouldImportRemoteValueDuringKeyedSync(key, remoteStore))
        syncFromCloud(key, remoteStore.value(key), remoteStore);
      else
        addLocalWinner(key);
    }
  };
  if (request && request->allKeys) {
    const DataStore dataStore = request->overrideDataSource ? *request->overrideDataSource
                                                            : dataStoreWithLatestData(remoteStore);
    if (dataStore == DataStore::remote) {
      syncFromCloud(std::nullopt, basis::Value(), remoteStore);
    } else {
      for (const QString& key : observedKeys_) addLocalWinner(key);
    }
  } else if (request) {
    if (request->overrideDataSource == DataStore::remote) {
      for (const QString& key : request->keys)
        syncFromCloud(key, remoteStore.value(key), remoteStore);
    } else if (request->overrideDataSource == DataStore::local) {
      for (const QString& key : request->keys) addLocalWinner(key);
    } else {
      reconcile(request->keys);
    }
  }
  reconcile(additionalReconciliationKeys);
  enqueueRemoteWriteOperations(makeRemoteWriteOperations(localWinningKeys), provider,
                               !synchronizationAlreadyPerformed);
}

bool UbiquitousController::submitDeferredSyncRequest(const PendingSyncRequest& request) {
  if (isDirectMode()) return false;
  onQueue([&] {
    requestRemoteDefaultsResolutionIfNeededOnQueue();
    const auto provider = attachedProvider();
    if (provider && didFinishRemoteDefaultsActivation_)
      scheduleDeferredSyncRequestOnQueue(request, provider);
    else
      pendingSyncRequest_ = request;
  });
  return true;
}

std::optional<UbiquitousController::PendingSyncRequest> UbiquitousController::pendingSyncRequest()
    const {
  return onQueue([this] { return pendingSyncRequest_; });
}

bool UbiquitousController::didFinishRemoteDefaultsActivation() const {
  return onQueue([this] { return didFinishRemoteDefaultsActivation_; });
}

void UbiquitousController::scheduleDeferredSyncRequestOnQueue(
    const PendingSyncRequest& request, const UbiquitousDefaultsProvider& provider) {
  remoteIOQueue_.async([weak = weak_from_this(), request, provider] {
    auto self = weak.lock();
    if (!self || optedOutFor(provider)) return;
    const basis::Value::Dictionary snapshot = provider->dictionaryRepresentation();
    self->queue_.async(
        [weak = std::weak_ptr<UbiquitousController>(self), request, provider, snapshot] {
          auto self = weak.lock();
          if (!self || !self->lockedIsEnabled_ || optedOutFor(self->remoteDefaults_)) return;
          self->applyDeferredSyncRequestOnQueue(request, {}, snapshot, provider, false);
        });
  });
}

void UbiquitousController::scheduleDeferredRemoteWorkOnQueue(double delay) {
  remoteSyncDebouncer_.debounce(remoteIOQueue_, delay, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->performDeferredRemoteWork();
  });
}

void UbiquitousController::performDeferredRemoteWork() {
  QStringList keys;
  UbiquitousDefaultsProvider provider;
  const bool shouldSynchronize = queue_.sync([&] {
    provider = attachedProvider();
    if (!lockedIsEnabled_ || !didFinishRemoteDefaultsActivation_ || !provider) return false;
    keys = QStringList(pendingAttachedReconciliationKeys_.begin(),
                       pendingAttachedReconciliationKeys_.end());
    const bool synchronize = pendingStandaloneRemoteSynchronize_ || !keys.isEmpty();
    pendingAttachedReconciliationKeys_.clear();
    pendingStandaloneRemoteSynchronize_ = false;
    return synchronize;
  });
  if (!shouldSynchronize || optedOutFor(provider)) return;
  provider->synchronize();
  if (keys.isEmpty()) return;
  const basis::Value::Dictionary snapshot = provider->dictionaryRepresentation();
  queue_.async([weak = weak_from_this(), keys, provider, snapshot] {
    auto self = weak.lock();
    if (!self || !self->lockedIsEnabled_ || optedOutFor(self->remoteDefaults_)) return;
    self->applyDeferredSyncRequestOnQueue(std::nullopt, keys, snapshot, provider, true);
  });
}

void UbiquitousController::syncRemoteStore(double delay, bool immediately) {
  if (deferredRemoteDefaults_) {
    onQueue([&] {
      if (!lockedIsEnabled_ || !attachedProvider()) return;
      pendingStandaloneRemoteSynchronize_ = true;
      if (didFinishRemoteDefaultsActivation_)
        scheduleDeferredRemoteWorkOnQueue(immediately ? 0 : delay);
    });
    return;
  }
  const auto mayRun = [](UbiquitousController& self) {
    return self.isEnabled() && !isICloudSyncDisabledForCurrentProcess() &&
           canUseICloudKeyValueStore() && basis::UbiquitousKeyValueStore::hasUbiquityIdentity();
  };
  if (!mayRun(*this)) return;
  if (immediately) {
    remoteDefaults_->synchronize();
    return;
  }
  remoteSyncDebouncer_.debounce(basis::DispatchQueue::main(), delay,
                                [weak = weak_from_this(), mayRun] {
                                  auto self = weak.lock();
                                  if (self && mayRun(*self)) self->remoteDefaults_->synchronize();
                                });
}

// --- batches of remote writes ---

std::vector<UbiquitousController::RemoteWriteOperation>
UbiquitousController::makeRemoteWriteOperations(const QStringList& keys) {
  return onQueue([&] {
    std::vector<RemoteWriteOperation> operations;
    if (keys.isEmpty()) return operations;
    const basis::Value::Dictionary local = localDefaults_->dictionaryRepresentation();
    const auto moment = currentMoment();
    operations.push_back({changeDateKey(), moment ? basis::Value(*moment) : basis::Value()});
    for (const QString& key : keys) {
      if (observedKeys_.contains(key)) {
        const basis::Date now = basis::Clock::current().now();
        localDefaults_->set(perKeyChangeDateKey(key), basis::Value(now));
        operations.push_back({perKeyChangeDateKey(key), basis::Value(now)});
      }
      const basis::Value value = local.value(key);
      operations.push_back({key, value});
      printKeySyncStatus(key, value, DataStore::remote);
    }
    return operations;
  });
}

void UbiquitousController::enqueueRemoteWriteOperations(
    std::vector<RemoteWriteOperation> operations, const UbiquitousDefaultsProvider& provider,
    bool synchronizeAfterWrites) {
  if (operations.empty()) return;
  remoteIOQueue_.async([operations = std::move(operations), provider, synchronizeAfterWrites] {
    if (optedOutFor(provider)) return;
    for (const RemoteWriteOperation& operation : operations) {
      if (operation.value.isNull())
        provider->removeObject(operation.key);
      else
        provider->set(operation.value, operation.key);
    }
    if (synchronizeAfterWrites && syncUbiquitousKeyValueStoreOnChange()) provider->synchronize();
  });
}

// --- changes from other machines ---

void UbiquitousController::remoteDefaultsDidChange(const basis::Notification& notification) {
  if (notification.name !=
      QString::fromLatin1(basis::UbiquitousKeyValueStore::kDidChangeExternallyNotification))
    return;
  const basis::Value::Dictionary* info = notification.userInfo.dictionaryIf();
  if (!info) return;
  const basis::Value changedKeys =
      info->value(QString::fromLatin1(basis::UbiquitousKeyValueStore::kChangedKeysKey));
  const basis::Value::Array* changed = changedKeys.arrayIf();
  if (!changed) return;
  QStringList cloudKeys;
  for (const basis::Value& key : *changed) {
    if (!key.stringIf()) return;
    cloudKeys.append(*key.stringIf());
  }
  if (deferredRemoteDefaults_) {
    if (const auto provider = attachedProvider()) {
      remoteIOQueue_.async([weak = weak_from_this(), provider, cloudKeys] {
        auto self = weak.lock();
        if (!self || optedOutFor(provider)) return;
        const basis::Value::Dictionary snapshot = provider->dictionaryRepresentation();
        self->queue_.async([weak = std::weak_ptr<UbiquitousController>(self), cloudKeys, snapshot] {
          if (auto self = weak.lock()) self->applyRemoteChangeOnQueue(cloudKeys, snapshot);
        });
      });
      return;
    }
  }
  queue_.async([self = shared_from_this(), cloudKeys] {
    self->applyRemoteChangeOnQueue(cloudKeys, self->remoteDefaults_->dictionaryRepresentation());
  });
}

void UbiquitousController::applyRemoteChangeOnQueue(const QStringList& cloudKeys,
                                                    const basis::Value::Dictionary& remoteStore) {
  const auto remoteStamp = remoteStore.value(changeDateKey()).toDate();
  if (!remoteStamp) return;
  const auto localStamp = localDefaults_->objectForKey(changeDateKey()).toDate();
  // A change stamped as a whole at the same moment as the last local write or import
  // is that write coming back. One stamped earlier may still carry a key written on
  // another machine after this machine last wrote that key (this machine wrote other
  // keys since): such a key is imported when both of its stamps say so.
  const bool remoteIsOlder = localStamp && *remoteStamp < *localStamp;
  if (localStamp && !remoteIsOlder && !(*remoteStamp > *localStamp)) return;
  for (const QString& key : observedKeys_) {
    if (!cloudKeys.contains(key)) continue;
    bool newer;
    if (remoteIsOlder) {
      const auto localKeyStamp = localDefaults_->objectForKey(perKeyChangeDateKey(key)).toDate();
      const auto remoteKeyStamp = remoteStore.value(perKeyChangeDateKey(key)).toDate();
      newer = localKeyStamp && remoteKeyStamp && *remoteKeyStamp > *localKeyStamp;
    } else {
      newer = remoteChangeIsNewerThanLocalWrite(key, remoteStore);
    }
    if (newer)
      syncFromCloud(key, remoteStore.value(key), remoteStore);
    else
      logwell().debugLog([&] {
        return QStringLiteral("iCloud Pref: Ignored stale remote change for '") + key +
               QStringLiteral("'.");
      });
  }
}

} // namespace zentact
