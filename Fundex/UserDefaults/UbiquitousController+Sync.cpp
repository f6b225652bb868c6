// UbiquitousController: change-date stamps, the decision rules, sync(), the copies
// between the local and the remote store, and the synchronisation log lines.

#include "Fundex/UserDefaults/UbiquitousController.h"

#include "Fundex/Date/DateConstruction.h"
#include "basis/time/Calendar.h"
#include "basis/time/Clock.h"
#include "basis/time/TimeZone.h"

namespace zentact {

namespace {

std::optional<basis::Date> dateIn(const basis::Value::Dictionary& map, const QString& key) {
  return map.value(key).toDate();
}

QString destinationText(UbiquitousControllerDataStore destination) {
  return destination == UbiquitousControllerDataStore::remote ? QStringLiteral("TO iCloud.")
                                                              : QStringLiteral("FROM iCloud");
}

} // namespace

std::optional<basis::Date> UbiquitousController::currentMoment() {
  // Rebuilt from every calendar component of now in the default zone, as the stamps
  // of other machines are; a moment the calendar cannot place gives none.
  const basis::Calendar calendar = basis::Calendar::current();
  const basis::TimeZone zone = basis::TimeZone::defaultZone();
  const basis::DateComponents now = calendar.components(basis::Clock::current().now(), zone);
  return makeDate(calendar, zone, now.era, now.year, now.month, now.day, now.hour, now.minute,
                  now.second, now.nanosecond);
}

void UbiquitousController::writeGlobalStamp(basis::UserDefaults& defaults) {
  const auto moment = currentMoment();
  defaults.set(changeDateKey(), moment ? basis::Value(*moment) : basis::Value());
}

// --- decision rules ---

UbiquitousController::DataStore UbiquitousController::dataStoreWithLatestData(
    const std::optional<basis::Value::Dictionary>& remoteStore) {
  return onQueue([&] {
    const basis::Value::Dictionary remote =
        remoteStore ? *remoteStore : remoteDefaults_->dictionaryRepresentation();
    const auto remoteStamp = dateIn(remote, changeDateKey());
    if (!remoteStamp) return DataStore::local;
    const auto localStamp = localDefaults_->objectForKey(changeDateKey()).toDate();
    if (!localStamp) return DataStore::remote;
    return *localStamp <= *remoteStamp ? DataStore::remote : DataStore::local;
  });
}

bool UbiquitousController::remoteChangeIsNewerThanLocalWrite(
    const QString& key, const std::optional<basis::Value::Dictionary>& remoteStore) {
  return onQueue([&] {
    const auto localStamp = localDefaults_->objectForKey(perKeyChangeDateKey(key)).toDate();
    if (!localStamp) return true;
    const basis::Value::Dictionary remote =
        remoteStore ? *remoteStore : remoteDefaults_->dictionaryRepresentation();
    const auto remoteStamp = dateIn(remote, perKeyChangeDateKey(key));
    if (!remoteStamp) return false;
    return *remoteStamp > *localStamp;
  });
}

bool UbiquitousController::shouldImportRemoteValueDuringKeyedSync(
    const QString& key, const std::optional<basis::Value::Dictionary>& remoteStore) {
  return onQueue([&] {
    const basis::Value::Dictionary remote =
        remoteStore ? *remoteStore : remoteDefaults_->dictionaryRepresentation();
    if (!remote.contains(key) && !remote.contains(perKeyChangeDateKey(key))) return false;
    return remoteChangeIsNewerThanLocalWrite(key, remote);
  });
}

// --- stamps ---

std::optional<basis::Date> UbiquitousController::stampLocalChangeDate(const QString& key) {
  return onQueue([&]() -> std::optional<basis::Date> {
    if (!observedKeys_.contains(key)) return std::nullopt;
    const basis::Date now = basis::Clock::current().now();
    localDefaults_->set(perKeyChangeDateKey(key), basis::Value(now));
    return now;
  });
}

void UbiquitousController::stampChangeDate(const QString& key) {
  onQueue([&] {
    if (const auto stamp = stampLocalChangeDate(key))
      remoteDefaults_->set(basis::Value(*stamp), perKeyChangeDateKey(key));
  });
}

// --- sync ---

void UbiquitousController::syncAll(std::optional<DataStore> overrideDataSource) {
  if (!isEnabled()) return;
  if (submitDeferredSyncRequest(PendingSyncRequest::all(overrideDataSource))) return;
  const DataStore dataStore =
      overrideDataSource ? *overrideDataSource : dataStoreWithLatestData(std::nullopt);
  onQueue([&] {
    if (dataStore == DataStore::remote) {
      printGeneralSyncStatus(false, DataStore::local);
      syncFromCloud(std::nullopt, basis::Value(), std::nullopt);
      printGeneralSyncStatus(true, DataStore::local);
    } else {
      printGeneralSyncStatus(false, DataStore::remote);
      syncToCloud(std::nullopt, basis::Value());
      printGeneralSyncStatus(true, DataStore::remote);
    }
  });
}

void UbiquitousController::sync(const QStringList& keys,
                                std::optional<DataStore> overrideDataSource) {
  if (!isEnabled()) return;
  if (submitDeferredSyncRequest(PendingSyncRequest::forKeys(keys, overrideDataSource))) return;
  onQueue([&] {
    if (overrideDataSource == DataStore::remote) {
      printGeneralSyncStatus(false, DataStore::local);
      for (const QString& key : keys)
        syncFromCloud(key, remoteDefaults_->object(key), std::nullopt);
      printGeneralSyncStatus(true, DataStore::local);
    } else if (overrideDataSource == DataStore::local) {
      printGeneralSyncStatus(false, DataStore::remote);
      for (const QString& key : keys)
        syncToCloud(key, localDefaults_->dictionaryRepresentation().value(key));
      printGeneralSyncStatus(true, DataStore::remote);
    } else {
      for (const QString& key : keys) {
        if (shouldImportRemoteValueDuringKeyedSync(key, std::nullopt))
          syncFromCloud(key, remoteDefaults_->object(key), std::nullopt);
        else
          syncToCloud(key, localDefaults_->dictionaryRepresentation().value(key));
      }
    }
  });
}

// --- copies ---

void UbiquitousController::syncToCloud(const std::optional<QString>& key,
                                       const basis::Value& value) {
  onQueue([&] {
    if (!lockedIsEnabled_ || optedOutFor(remoteDefaults_)) return;
    logwell().verboseLog(
        [&] { return QStringLiteral("iCloud Pref: syncToCloud: ") + key.value_or(QString()); });
    const auto moment = currentMoment();
    remoteDefaults_->set(moment ? basis::Value(*moment) : basis::Value(), changeDateKey());
    const bool synchronizeOnChange = syncUbiquitousKeyValueStoreOnChange();
    if (key) {
      stampChangeDate(*key);
      remoteDefaults_->set(value, *key);
      printKeySyncStatus(*key, value, DataStore::remote);
      if (synchronizeOnChange) syncRemoteStore(0.1, true);
      return;
    }
    const basis::Value::Dictionary local = localDefaults_->dictionaryRepresentation();
    for (const QString& observed : observedKeys_) {
      const basis::Date now = basis::Clock::current().now();
      localDefaults_->set(perKeyChangeDateKey(observed), basis::Value(now));
      remoteDefaults_->set(basis::Value(now), perKeyChangeDateKey(observed));
      const basis::Value localValue = local.value(observed);
      remoteDefaults_->set(localValue, observed);
      printKeySyncStatus(observed, localValue, DataStore::remote);
      if (synchronizeOnChange) syncRemoteStore(0.1, true);
    }
  });
}

void UbiquitousController::syncFromCloud(
    const std::optional<QString>& key, const basis::Value& value,
    const std::optional<basis::Value::Dictionary>& remoteStore) {
  onQueue([&] {
    if (!lockedIsEnabled_ || optedOutFor(remoteDefaults_)) return;
    logwell().verboseLog(
        [&] { return QStringLiteral("iCloud Pref: syncFromCloud: ") + key.value_or(QString()); });
    writeGlobalStamp(*localDefaults_);
    const basis::Value::Dictionary remote =
        remoteStore ? *remoteStore : remoteDefaults_->dictionaryRepresentation();
    if (!key) {
      // Stamps included: the remote "udcDate" lands after the one written above.
      for (auto it = remote.constBegin(); it != remote.constEnd(); ++it) {
        auto mirrors = cloudImportMirrorDefaults(it.key());
        applyCloudImportOnMain(it.key(), [local = localDefaults_, mirrors = std::move(mirrors),
                                          entryKey = it.key(), entryValue = it.value()] {
          local->set(entryKey, entryValue);
          for (const auto& mirror : mirrors) mirror->set(entryKey, entryValue);
        });
        printKeySyncStatus(it.key(), it.value(), DataStore::local);
      }
      return;
    }
    auto mirrors = cloudImportMirrorDefaults(*key);
    const auto remoteStamp = dateIn(remote, perKeyChangeDateKey(*key));
    applyCloudImportOnMain(
        *key, [local = localDefaults_, mirrors = std::move(mirrors), importedKey = *key,
               stampKey = perKeyChangeDateKey(*key), value, remoteStamp] {
          // A null value removes the key; a missing remote stamp keeps the local one for a
          // value and removes it for a removal.
          local->set(importedKey, value);
          if (remoteStamp)
            local->set(stampKey, basis::Value(*remoteStamp));
          else if (value.isNull())
            local->removeObject(stampKey);
          for (const auto& mirror : mirrors) mirror->set(importedKey, value);
        });
    printKeySyncStatus(*key, value, DataStore::local);
    postNotificationAfterSyncFromCloud();
  });
}

// --- log lines ---

void UbiquitousController::printKeySyncStatus(const QString& key, const basis::Value& value,
                                              DataStore destination) {
  const Logwell log = logwell();
  if (!lockedDebugEnabled_ || !log.isLogTypeEnabled(Logwell::LogType::debug)) return;
  log.debugLog([&] {
    const QString text = value.isNull()
                             ? QStringLiteral("nil")
                             : (value.stringIf() ? *value.stringIf() : value.debugDescription());
    return QStringLiteral("iCloud Pref: Synchronized key '") + key +
           QStringLiteral("' with value '") + text + QStringLiteral("' ") +
           destinationText(destination);
  });
}

void UbiquitousController::printGeneralSyncStatus(bool finished, DataStore destination) {
  const Logwell log = logwell();
  if (!lockedDebugEnabled_ || !log.isLogTypeEnabled(Logwell::LogType::debug)) return;
  log.debugLog([&] {
    return (finished ? QStringLiteral("iCloud Pref: Finished synchronization ")
                     : QStringLiteral("iCloud Pref: Started synchronization ")) +
           destinationText(destination);
  });
}

} // namespace zentact
