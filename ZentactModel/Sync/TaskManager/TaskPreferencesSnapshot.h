#pragma once
// TaskPreferencesSnapshot: the copy of the preferences that tasks read off the main thread
// (backups, update checks, time zone, first-run flags, offline mode, automatic linking),
// taken in one go by captureCurrent(). A task that changes one of them does so through the
// update…() operations, which write the preference and the snapshot's own copy together.
// relevantPreferenceChanges() tells the task manager when any of them changed, so that
// it takes a fresh snapshot at its next wake-up.
//
// Threads: a snapshot has no lock of its own; each field is read and written whole.
// captureCurrent() and the update…() operations may run on any thread (they announce a
// change on the caller's thread).

#include "basis/notify/Signal.h"
#include "basis/time/TimeZone.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace zentact {

class TaskPreferencesSnapshot {
public:
  // A value-less event of relevantPreferenceChanges().
  struct Change {};

  TaskPreferencesSnapshot();
  static std::shared_ptr<TaskPreferencesSnapshot> captureCurrent();
  // Fills the application's own fields (autoLinkCards); the last step of captureCurrent().
  void applyCurrentPreferencesForZentact();

  std::optional<QString> backupFolder;
  std::optional<QByteArray> backupFolderBookmark;
  std::optional<QString> backupTime;
  std::int64_t backupInterval = 0;
  std::int64_t backupsToKeep = 0;
  bool checkForBetaReleases = false;
  basis::TimeZone currentTimeZone;
  bool initialSyncPerformed = false;
  bool initialWelcomeDisplayed = false;
  bool isAppOffline = false;
  std::int64_t updateAfterHours = 0;
  std::int64_t userStaggerGroup = 0;
  bool autoLinkCards = false;

  void updateBackupFolder(const std::optional<QString>& value);
  void updateBackupTime(const std::optional<QString>& value);
  void updateBackupFolderBookmark(const std::optional<QByteArray>& value);
  void updateInitialSyncPerformed(bool value);
  void updateCheckForBetaReleases(bool value);
  void updateIsAppOffline(bool value);

  // One event per change of a relevant preference, on the writing thread.
  static basis::Signal<Change>& relevantPreferenceChanges();
};

} // namespace zentact
