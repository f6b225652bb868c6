#pragma once
// TagManager: the user's catalogue of tags. The tags themselves sit on the cards; the
// manager keeps one record per tag name ever used: its colour, a stable identity
// ("uuid"), whether menus offer it, its sync state, and tombstones of deleted tags that
// the sync engines have not cleaned up yet. It persists the catalogue in the tags file
// (TagsFile.h), merging three ways with what other processes wrote, and announces
// changes with two notifications posted on the main thread:
//   "TagManagerTagColorsChangedNotification" (coalesced: one post 1.0 s after the last
//   of a burst of delayed requests) and "TagManagerTagListChangedNotification".
//
// Threads: one serial state queue ("com.corvane.TagManager.state") guards every field.
// Queued operations may be called from any thread and may nest: on the state queue
// they run inline, elsewhere synchronously on it. Operations named ...Locked, and the
// raw accessors, may only be called on the state queue (inside performLocked). File
// reads and writes run on the state queue, so a slow file blocks every caller for that
// time. Notifications are posted after the locked part, outside the queue, so
// observers may call back into the manager.
//
// Records are property-list dictionaries (TagInfoKeys). A tags file that exists but
// cannot be read or parsed is logged, and a save then merges as if it held the history
// last loaded from or written to it, so one failed read never drops other machines'
// tags.
//
// Ownership: the shared manager lives for the process; the delegate is weak, and a
// pending notification holds the manager weakly.

#include "TagsFile.h"

#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/DispatchQueue.h"
#include "basis/dispatch/DispatchWorkItem.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zentact {

struct TagInfoKeys {
  static QString showInMenu() { return QStringLiteral("menu"); }
  static QString tag() { return QStringLiteral("tag"); }
  static QString color() { return QStringLiteral("color"); }
  static QString colorIndex() { return QStringLiteral("colorIndex"); }
  static QString lastModified() { return QStringLiteral("lastMod"); }
  static QString cloudKitData() { return QStringLiteral("cloudKitData"); }
  static QString uuid() { return QStringLiteral("uuid"); }
  static QString isMarkedDeleted() { return QStringLiteral("isMarkedDeleted"); }
  static QString dirty() { return QStringLiteral("dirty"); }
};

class TagManager;

class TagManagerDelegate {
public:
  virtual ~TagManagerDelegate() = default;
  // After each colour notification, on the main thread.
  virtual void tagManagerDidPostTagColorsChangedNotification(TagManager&) {}
};

// One entry of the tag menu; the interface layer turns the list into its menu. The
// caller identifies a tag by the item's title.
struct TagMenuItem {
  bool isSeparator = false;
  QString title;
  // The title is drawn in this colour.
  std::optional<QColor> color;
  // The action message sent to the first responder.
  std::optional<QString> action;
  bool enabled = true;
};
struct TagMenu {
  QList<TagMenuItem> items;
};

class TagManager : public std::enable_shared_from_this<TagManager> {
public:
  static QString userDefaultsKey() { return QStringLiteral("localTagHistory"); }
  static QString tagsPlistMigrationFlagKey() {
    return QStringLiteral("TagManager.TagsPlistMigrationCompleted");
  }
  static QString tagColorsChangedNotification() {
    return QStringLiteral("TagManagerTagColorsChangedNotification");
  }
  static QString tagListChangedNotification() {
    return QStringLiteral("TagManagerTagListChangedNotification");
  }
  // The smallest positive normal double: "never", so a record without a time stamp
  // loses against any record with one.
  static constexpr double kNeverModified = 2.2250738585072014e-308;

  // Made on first use with the standard user defaults and the default tags file.
  static TagManager& shared();
  // Loads the history synchronously (the migration write included). No path: the
  // default tags file of the application-group folder.
  static std::shared_ptr<TagManager> make(
      std::shared_ptr<basis::UserDefaults> userDefaults,
      const std::optional<QString>& tagsPlistPath = std::nullopt);
  TagManager(const TagManager&) = delete;
  TagManager& operator=(const TagManager&) = delete;

  // --- Reading rules of record values
  // A bool, or a number that is not 0; anything else false.
  static bool boolValue(const basis::Value& value);
  // A non-negative number as an unsigned integer; anything else none.
  static std::optional<std::uint32_t> rgbValue(const basis::Value& value);
  // "lastMod" as a number; kNeverModified when absent or not a number.
  static double lastModifiedValue(const TagRecord& record);
  // Equality of record values across kinds: numbers by value (true equals 1), data by
  // bytes, text by canonical equivalence; none equals only none.
  static bool valuesEqual(const basis::Value& a, const basis::Value& b);
  // Names are the same when canonically equivalent (no case or diacritic folding).
  static bool isSameName(const QString& a, const QString& b);
  // Trimmed and case-folded without a locale; none for a blank name.
  static std::optional<QString> normalizedTagHistoryComparisonKeyFor(const QString& name);

  // --- Fields (queued unless said)
  const std::shared_ptr<basis::UserDefaults>& userDefaults() const { return userDefaults_; }
  const QString& tagsPlistPath() const { return tagsPlistPath_; }
  const basis::DispatchQueue& stateQueue() const { return stateQueue_; }
  void setDelegate(std::weak_ptr<TagManagerDelegate> delegate);
  bool showAllTags();
  // Posts nothing and rebuilds nothing.
  void setShowAllTags(bool on);
  // Runs the block on the state queue (inline when already there), for the raw and
  // ...Locked operations.
  void performLocked(const std::function<void()>& block);
  // Whether the appearance is dark, read for coloured menu items (the shared theme
  // manager's unless set).
  void setAppearanceDarkProvider(std::function<bool()> provider);

  qsizetype tagHistoryCountIncludingDeleted(bool includingDeleted);
  TagHistory localTagHistoryIncludingDeleted(bool includingDeleted);
  QHash<QString, QColor> tagColorDict();
  void reloadFromUserDefaultsWithForce(bool force);
  void saveTagHistory();
  // Rebuilds and saves, then posts the colour notification now or coalesced.
  void postTagColorsChangedNotifyingObservers(bool notifying, bool immediately);
  void notifyTagListDidChange();

  // --- Raw (state queue only)
  const TagHistory& localTagHistoryStorage() const { return history_; }
  const TagHistory& nonDeletedLocalTagHistoryStorage() const { return nonDeleted_; }
  const QHash<QString, QColor>& tagColorDictStorage() const { return colors_; }
  const TagHistory& lastLoadedTagsPlistSnapshot() const { return lastLoaded_; }
  bool isDirty() const { return isDirty_; }
  int batchDepth() const { return batchDepth_; }
  void setBatchDepth(int depth) { batchDepth_ = depth; }
  std::uint64_t colorChangeGeneration() const { return colorChangeGeneration_; }
  void saveTagHistoryLocked();
  void reloadNonDeletedTagsLocked();
  void reloadTagColorDictLocked();
  void rebuildCachesAndSaveLocked();
  basis::Value::Dictionary serializeTagHistoryLocked() const {
    return tagsfile::serialize(history_);
  }

  // --- Menus and autocompletion
  TagMenu tagMenuWithTagAction(const std::optional<QString>& tagAction,
                               const std::optional<QString>& editAction,
                               const std::optional<QString>& removeAction,
                               const std::optional<QSet<QString>>& mustIncludeTags);
  QSet<QString> tagsForAutoCompleteMustIncludeTags(
      const std::optional<QSet<QString>>& mustIncludeTags);

  // --- User edits
  void addTagSetToHistory(const QSet<QString>& names, bool ignorePostingChange);
  bool addAsColoredTagIfNeeded(const QString& name);
  bool addAsColoredTagIfNeededLocked(const QString& name);
  void changeColorOfTag(const QString& name, const std::optional<QColor>& color);
  // Removes the record outright; saves only through its colour-change post, so a batch
  // of deletions is written by the caller's saveTagHistory().
  void deleteTag(const QString& name);
  void mergeTag(const QString& source, const QString& destination);
  void mergeTag(const QString& source, const QString& exactDestination,
                bool exactDestinationIsVisible);
  std::optional<QString> storedTagHistoryKeyLockedFor(const QString& name) const;
  QStringList storedTagHistoryKeysLockedMatching(const QString& name,
                                                 const std::optional<QString>& excluding) const;
  std::optional<QString> existingTagKeyLocked(const QString& name, bool countDeleted) const;
  std::optional<QString> uniqueTrimmedTagKeyLocked(const QString& target, bool countDeleted) const;
  std::optional<QString> tagKeyForDeletionLocked(const QString& name) const;
  // True when a removed record was live and had a "color" entry. Nothing is saved.
  bool removeTagKeysLocked(const QStringList& keys);

  // --- Synced records, tombstones and replacement
  void addTagsToHistory(const basis::Value::Dictionary& tags, bool ignorePostingChange);
  // True when colours changed.
  bool mergeTagsIntoHistoryLocked(const basis::Value::Dictionary& tags);
  // Packed RGB per name, 0 for no colour.
  void applySyncedTagColors(const QMap<QString, std::int32_t>& colors, bool ignorePostingChange);
  void updateTagWithUID(const QString& uid, const QString& name, const basis::Value& tagDict,
                        bool ignorePostingChange);
  void updateTagFromSyncWithUID(const QString& uid, const QString& name,
                                const basis::Value& tagDict, bool ignorePostingChange);
  void markTagDeleted(const QString& name, bool fromSync);
  void cleanupDeletedTagsAfterSync();
  void replaceTagHistory(const basis::Value::Dictionary& history);
  std::optional<std::pair<QString, TagRecord>> tagRecordWithUIDLocked(const QString& uid) const;
  bool updateTagRecordLocked(const QString& uid, const QString& trimmedName, TagRecord record,
                             bool fromSync);

private:
  TagManager(std::shared_ptr<basis::UserDefaults> userDefaults, QString tagsPlistPath);

  // Inline on the state queue (so queued operations nest), else synchronously on it.
  template <class F>
  auto onState(F&& f) -> decltype(f()) {
    if (basis::DispatchQueue::getSpecific(stateQueueKey_) == std::uint8_t{1}) return f();
    return stateQueue_.sync(std::forward<F>(f));
  }
  TagHistory loadTagHistoryLocked();
  void ensureTagUUIDsLocked(TagHistory& history);
  bool writeTagHistoryToPlistLocked();
  // The stored key that is the same name (canonically equivalent) as the name.
  std::optional<QString> keyFor(const QString& name) const;
  bool isLive(const QString& key) const;
  void storeLocked(const QString& key, const TagRecord& record);
  void removeKeyLocked(const QString& key);
  void mergeTagFolding(
      const QString& source, const QString& destination,
      const std::function<QStringList(const QString&, const QString&)>& candidatesFor);
  void updateTag(const QString& uid, const QString& name, const basis::Value& tagDict,
                 bool ignorePostingChange, bool fromSync);

  std::weak_ptr<TagManagerDelegate> delegate_;
  std::shared_ptr<basis::UserDefaults> userDefaults_;
  QString tagsPlistPath_;
  basis::DispatchQueue stateQueue_;
  basis::DispatchSpecificKey<std::uint8_t> stateQueueKey_;
  TagHistory history_;
  TagHistory nonDeleted_;
  QHash<QString, QColor> colors_;
  bool showAllTags_ = true;
  basis::WorkItemPtr pendingColorChangeWorkItem_;
  std::uint64_t colorChangeGeneration_ = 0;
  bool isDirty_ = false;
  int batchDepth_ = 0;
  TagHistory lastLoaded_;
  std::function<bool()> appearanceDark_;
};

} // namespace zentact
