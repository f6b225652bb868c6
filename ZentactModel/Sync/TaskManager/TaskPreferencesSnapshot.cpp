#include "TaskPreferencesSnapshot.h"

#include "ZentactModel/Preferences/Preferences.h"
#include "ZentactModel/Preferences/SharedPreferences.h"

#include <QSet>

namespace zentact {

namespace {

using K = Preferences::PreferenceKeys;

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
  snapshot->backupFolder = Preferences::backupFolder();
  snapshot->backupTime = Preferences::backupTime();
  snapshot->backupFolderBookmark = Preferences::backupFolderBookmark();
  snapshot->backupInterval = Preferences::backupInterval();
  snapshot->backupsToKeep = Preferences::backupsToKeep();
  snapshot->checkForBetaReleases = Preferences::checkForBetaReleases();
  const QString zone = Preferences::currentTimeZoneIdentifier();
  const auto named = zone.isEmpty() ? std::nullopt : basis::TimeZone::withIdentifier(zone);
  snapshot->currentTimeZone = named ? *named : basis::TimeZone::system();
  snapshot->initialSyncPerformed = SharedPreferences::initialSyncPerformed();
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

// Each update writes through the preference's own setter, which announces an effective
// change, and then the snapshot's copy.
void TaskPreferencesSnapshot::updateBackupFolder(const std::optional<QString>& value) {
  Preferences::setBackupFolder(value);
  backupFolder = value;
}

void TaskPreferencesSnapshot::updateBackupTime(const std::optional<QString>& value) {
  Preferences::setBackupTime(value);
  backupTime = value;
}

void TaskPreferencesSnapshot::updateBackupFolderBookmark(const std::optional<QByteArray>& value) {
  Preferences::setBackupFolderBookmark(value);
  backupFolderBookmark = value;
}

void TaskPreferencesSnapshot::updateInitialSyncPerformed(bool value) {
  SharedPreferences::setInitialSyncPerformed(value);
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
  // Built once; the subject and its subscriptions live until the process ends (nothing of
  // them runs in the exit handlers).
  static auto* signal = new basis::Signal<Change>();
  static auto* general = new basis::ObservationToken(
      Preferences::preferenceDidChange().subscribe([](const PreferenceChange<K>& change) {
        if (relevantKeys().contains(change.preferenceKey)) signal->send(Change{});
      }));
  static auto* shared =
      new basis::ObservationToken(SharedPreferences::preferenceDidChange().subscribe(
          [](const SharedPreferences::SharedPreferenceChange& change) {
            if (change.preferenceKey ==
                SharedPreferences::SharedPreferenceKeys::initialSyncPerformed)
              signal->send(Change{});
          }));
  (void)general;
  (void)shared;
  return *signal;
}

} // namespace zentact
