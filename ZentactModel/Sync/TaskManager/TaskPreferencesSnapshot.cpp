// The backup preferences and the shared first-sync flag are read and written directly in
// their user-defaults domains here (no value cache), so that a snapshot always sees what
// another writer stored last.

#include "TaskPreferencesSnapshot.h"

#include "ZentactModel/Preferences/Preferences.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/values/Value.h"

#include <QSet>

namespace zentact {

namespace {

using K = Preferences::PreferenceKeys;

std::shared_ptr<basis::UserDefaults> standardDefaults() {
  return basis::UserDefaults::standard();
}

std::shared_ptr<basis::UserDefaults> groupDefaults() {
  auto suite = basis::UserDefaults::suite(kGroupContainerIdentifier);
  return suite ? suite : basis::UserDefaults::standard();
}

std::optional<basis::Value> stored(const basis::UserDefaults& defaults, const QString& key) {
  basis::Value value = defaults.objectForKey(key);
  if (value.isNull()) return std::nullopt;
  return value;
}

std::optional<QString> storedString(K key) {
  const auto value = stored(*standardDefaults(), Preferences::rawValue(key));
  if (!value || !value->isString()) return std::nullopt;
  return *value->toString();
}

std::int64_t storedInteger(K key) {
  const auto value = stored(*standardDefaults(), Preferences::rawValue(key));
  if (!value) return 0;
  const auto integer = value->toInt64();
  return integer ? *integer : 0;
}

// Writes the key and announces the change when the value read back differs.
void writeAndAnnounce(K key, const std::optional<basis::Value>& value) {
  auto defaults = standardDefaults();
  const QString name = Preferences::rawValue(key);
  const auto oldValue = stored(*defaults, name);
  defaults->set(name, value.value_or(basis::Value()));
  Preferences::publishWrite(key, oldValue, stored(*defaults, name));
}

const QSet<K>& relevantKeys() {
  static const QSet<K> keys{K::backupFolder,
                            K::backupFolderBookmark,
                            K::backupTime,
                            K::backupInterval,
                            K::backupsToKeep,
                            K::checkForBetaReleases,
                            K::currentTimeZoneIdentifier,
                            K::initialWelcomeDisplayed,
                            K::isAppOffline,
                            K::updateAfterHours,
                            K::userStaggerGroup,
                            K::autoLinkCards};
  return keys;
}

} // namespace

TaskPreferencesSnapshot::TaskPreferencesSnapshot() : currentTimeZone(basis::TimeZone::system()) {}

std::shared_ptr<TaskPreferencesSnapshot> TaskPreferencesSnapshot::captureCurrent() {
  auto snapshot = std::make_shared<TaskPreferencesSnapshot>();
  snapshot->backupFolder = storedString(K::backupFolder);
  snapshot->backupTime = storedString(K::backupTime);
  const auto bookmark = stored(*standardDefaults(), Preferences::rawValue(K::backupFolderBookmark));
  if (bookmark && bookmark->isData()) snapshot->backupFolderBookmark = *bookmark->toData();
  snapshot->backupInterval = storedInteger(K::backupInterval);
  snapshot->backupsToKeep = storedInteger(K::backupsToKeep);
  snapshot->checkForBetaReleases = Preferences::checkForBetaReleases();
  const QString zone = Preferences::currentTimeZoneIdentifier();
  const auto named = zone.isEmpty() ? std::nullopt : basis::TimeZone::withIdentifier(zone);
  snapshot->currentTimeZone = named ? *named : basis::TimeZone::system();
  const auto initialSync = stored(*groupDefaults(), initialSyncKeyName());
  snapshot->initialSyncPerformed = initialSync && initialSync->isBool() && *initialSync->toBool();
  snapshot->initialWelcomeDisplayed = Preferences::initialWelcomeDisplayed();
  snapshot->isAppOffline = Preferences::isAppOffline();
  snapshot->updateAfterHours = Preferences::updateAfterHours();
  snapshot->userStaggerGroup = Preferences::userStaggerGroup();
  snapshot->applyCurrentPreferencesForZentact();
  return snapshot;
}

void TaskPreferencesSnapshot::applyCurrentPreferencesForZentact() {
  autoLinkCards = Preferences::autoLinkCards();
}

void TaskPreferencesSnapshot::updateBackupFolder(const std::optional<QString>& value) {
  writeAndAnnounce(K::backupFolder,
                   value ? std::optional<basis::Value>(basis::Value(*value)) : std::nullopt);
  backupFolder = value;
}

void TaskPreferencesSnapshot::updateBackupTime(const std::optional<QString>& value) {
  writeAndAnnounce(K::backupTime,
                   value ? std::optional<basis::Value>(basis::Value(*value)) : std::nullopt);
  backupTime = value;
}

void TaskPreferencesSnapshot::updateBackupFolderBookmark(const std::optional<QByteArray>& value) {
  writeAndAnnounce(K::backupFolderBookmark,
                   value ? std::optional<basis::Value>(basis::Value(*value)) : std::nullopt);
  backupFolderBookmark = value;
}

void TaskPreferencesSnapshot::updateInitialSyncPerformed(bool value) {
  auto defaults = groupDefaults();
  const auto old = stored(*defaults, initialSyncKeyName());
  const bool oldValue = old && old->isBool() && *old->toBool();
  defaults->set(initialSyncKeyName(), basis::Value(value));
  if (oldValue != value || !old) relevantPreferenceChanges().send(Change{});
  initialSyncPerformed = value;
}

void TaskPreferencesSnapshot::updateCheckForBetaReleases(bool value) {
  Preferences::setCheckForBetaReleases(value);
  checkForBetaReleases = value;
}

void TaskPreferencesSnapshot::updateIsAppOffline(bool value) {
  Preferences::setIsAppOffline(value);
  isAppOffline = value;
}

basis::Signal<TaskPreferencesSnapshot::Change>&
TaskPreferencesSnapshot::relevantPreferenceChanges() {
  // Built once; the subscription to the general preferences lives with the process.
  static basis::Signal<Change> signal;
  static basis::ObservationToken general =
      Preferences::preferenceDidChange().subscribe([](const PreferenceChange<K>& change) {
        if (relevantKeys().contains(change.preferenceKey)) signal.send(Change{});
      });
  return signal;
}

} // namespace zentact
