// The tag manager's state, loading and saving, and its notifications.
#include "TagManager.h"

#include "ZentactModel/Shared/Utilities/ModelLog.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "ZentactModel/Shared/Utilities/ThemeManager.h"
#include "ZentactModel/Store/DBController.h"
#include "basis/data/Uuid.h"
#include "basis/notify/NotificationCenter.h"
#include "basis/text/CaseMapping.h"
#include "basis/text/Normalization.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>

namespace zentact {

namespace {

// A number as a long double (wide enough for every 64-bit integer); a bool as 1 or 0.
std::optional<long double> numberOf(const basis::Value& value) {
  if (value.isBool()) return *value.toBool() ? 1.0L : 0.0L;
  if (value.isUnsigned()) return static_cast<long double>(*value.toUInt64());
  if (value.isInteger()) return static_cast<long double>(*value.toInt64());
  if (value.isReal()) return static_cast<long double>(*value.toDouble());
  return std::nullopt;
}

QString defaultTagsPlistPath() {
  return DBController::getSupportPath(SupportPathType::tags, DBStorageMode::appGroup,
                                      QCoreApplication::applicationName(), true);
}

} // namespace

// --- Reading rules

bool TagManager::boolValue(const basis::Value& value) {
  if (value.isBool()) return *value.toBool();
  if (const auto n = numberOf(value)) return *n != 0;
  return false;
}

std::optional<std::uint32_t> TagManager::rgbValue(const basis::Value& value) {
  // Negative numbers are never written; they read as no colour.
  if (value.isUnsigned()) return static_cast<std::uint32_t>(*value.toUInt64());
  if (value.isInteger()) {
    const auto n = *value.toInt64();
    if (n < 0) return std::nullopt;
    return static_cast<std::uint32_t>(n);
  }
  if (value.isReal()) {
    const double d = *value.toDouble();
    if (!std::isfinite(d) || d < 0) return std::nullopt;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(d));
  }
  return std::nullopt;
}

double TagManager::lastModifiedValue(const TagRecord& record) {
  const basis::Value value = record.value(TagInfoKeys::lastModified());
  if (value.isBool() || !numberOf(value)) return kNeverModified;
  return static_cast<double>(*numberOf(value));
}

bool TagManager::valuesEqual(const basis::Value& a, const basis::Value& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  const auto na = numberOf(a);
  const auto nb = numberOf(b);
  if (na && nb) return *na == *nb;
  if (a.isData() && b.isData()) return *a.dataIf() == *b.dataIf();
  if (a.isString() && b.isString())
    return basis::normalized(*a.stringIf(), basis::NormalizationForm::NFC) ==
           basis::normalized(*b.stringIf(), basis::NormalizationForm::NFC);
  return a == b;
}

bool TagManager::isSameName(const QString& a, const QString& b) {
  return a == b || basis::normalized(a, basis::NormalizationForm::NFC) ==
                       basis::normalized(b, basis::NormalizationForm::NFC);
}

std::optional<QString> TagManager::normalizedTagHistoryComparisonKeyFor(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return basis::folded(trimmed, basis::FoldCase);
}

// --- Creation and access

TagManager& TagManager::shared() {
  static const std::shared_ptr<TagManager> manager = make(basis::UserDefaults::standard());
  return *manager;
}

std::shared_ptr<TagManager> TagManager::make(std::shared_ptr<basis::UserDefaults> userDefaults,
                                             const std::optional<QString>& tagsPlistPath) {
  std::shared_ptr<TagManager> manager(
      new TagManager(std::move(userDefaults), tagsPlistPath.value_or(defaultTagsPlistPath())));
  manager->reloadFromUserDefaultsWithForce(true);
  return manager;
}

TagManager::TagManager(std::shared_ptr<basis::UserDefaults> userDefaults, QString tagsPlistPath)
    : userDefaults_(std::move(userDefaults)),
      tagsPlistPath_(std::move(tagsPlistPath)),
      stateQueue_(QStringLiteral("com.corvane.TagManager.state")) {
  stateQueue_.setSpecific(stateQueueKey_, std::uint8_t{1});
}

void TagManager::performLocked(const std::function<void()>& block) {
  onState(block);
}

void TagManager::setDelegate(std::weak_ptr<TagManagerDelegate> delegate) {
  onState([&] { delegate_ = std::move(delegate); });
}

bool TagManager::showAllTags() {
  return onState([&] { return showAllTags_; });
}

void TagManager::setShowAllTags(bool on) {
  onState([&] { showAllTags_ = on; });
}

void TagManager::setAppearanceDarkProvider(std::function<bool()> provider) {
  onState([&] { appearanceDark_ = std::move(provider); });
}

qsizetype TagManager::tagHistoryCountIncludingDeleted(bool includingDeleted) {
  return onState([&] { return includingDeleted ? history_.size() : nonDeleted_.size(); });
}

TagHistory TagManager::localTagHistoryIncludingDeleted(bool includingDeleted) {
  return onState([&] { return includingDeleted ? history_ : nonDeleted_; });
}

QHash<QString, QColor> TagManager::tagColorDict() {
  return onState([&] { return colors_; });
}

// --- Loading

void TagManager::reloadFromUserDefaultsWithForce(bool force) {
  onState([&] {
    if (!force && !history_.isEmpty()) return;
    TagHistory loaded = loadTagHistoryLocked();
    ensureTagUUIDsLocked(loaded);
    history_ = loaded;
    lastLoaded_ = loaded;
    isDirty_ = false;
    rebuildCachesAndSaveLocked();
  });
}

TagHistory TagManager::loadTagHistoryLocked() {
  if (QFile::exists(tagsPlistPath_)) {
    std::optional<TagHistory> fromFile;
    tagsfile::coordinateReading(tagsPlistPath_, [&] { fromFile = tagsfile::read(tagsPlistPath_); });
    if (fromFile) return *fromFile;
    logWarn([&] { return QStringLiteral("tags: cannot read the tags file ") + tagsPlistPath_; });
  }
  TagHistory legacy;
  if (const auto stored = userDefaults_->dictionaryForKey(userDefaultsKey()))
    for (auto it = stored->cbegin(); it != stored->cend(); ++it)
      if (const auto* record = it.value().dictionaryIf()) legacy.insert(it.key(), *record);
  if (legacy.isEmpty()) return legacy;
  bool written = false;
  tagsfile::coordinateWriting(tagsPlistPath_,
                              [&] { written = tagsfile::write(legacy, tagsPlistPath_); });
  if (written) userDefaults_->set(tagsPlistMigrationFlagKey(), true);
  return legacy;
}

void TagManager::ensureTagUUIDsLocked(TagHistory& history) {
  bool changed = false;
  for (auto it = history.begin(); it != history.end(); ++it) {
    const basis::Value uuid = it.value().value(TagInfoKeys::uuid());
    if (uuid.isString() && !uuid.stringIf()->isEmpty()) continue;
    it.value().insert(TagInfoKeys::uuid(), basis::Uuid::random().toString());
    changed = true;
  }
  if (!changed) return;
  history_ = history;
  isDirty_ = true;
  saveTagHistoryLocked();
}

// --- Caches and saving

void TagManager::reloadNonDeletedTagsLocked() {
  nonDeleted_.clear();
  for (auto it = history_.cbegin(); it != history_.cend(); ++it)
    if (!boolValue(it.value().value(TagInfoKeys::isMarkedDeleted())))
      nonDeleted_.insert(it.key(), it.value());
}

void TagManager::reloadTagColorDictLocked() {
  colors_.clear();
  for (auto it = nonDeleted_.cbegin(); it != nonDeleted_.cend(); ++it)
    if (const auto rgb = rgbValue(it.value().value(TagInfoKeys::color())))
      colors_.insert(it.key(), colorFromRGBInt(*rgb));
}

void TagManager::rebuildCachesAndSaveLocked() {
  reloadNonDeletedTagsLocked();
  reloadTagColorDictLocked();
  saveTagHistoryLocked();
}

void TagManager::saveTagHistory() {
  onState([&] { saveTagHistoryLocked(); });
}

void TagManager::saveTagHistoryLocked() {
  if (!isDirty_ || batchDepth_ >= 1) return;
  if (!writeTagHistoryToPlistLocked()) return;
  if (!userDefaults_->boolForKey(tagsPlistMigrationFlagKey()))
    userDefaults_->set(tagsPlistMigrationFlagKey(), true);
  isDirty_ = false;
}

bool TagManager::writeTagHistoryToPlistLocked() {
  const TagHistory local = history_;
  bool written = false;
  const bool coordinated = tagsfile::coordinateWriting(tagsPlistPath_, [&] {
    TagHistory disk;
    if (QFile::exists(tagsPlistPath_)) {
      if (const auto current = tagsfile::read(tagsPlistPath_)) {
        disk = *current;
      } else {
        // A file that cannot be read merges as the history last seen in it: treating
        // it as empty would drop every tag this process did not change.
        logWarn([&] {
          return QStringLiteral("tags: cannot read the tags file before saving ") + tagsPlistPath_;
        });
        disk = lastLoaded_;
      }
    }
    written = tagsfile::write(tagsfile::merged(lastLoaded_, local, disk), tagsPlistPath_);
  });
  if (!coordinated || !written) return false;
  lastLoaded_ = local;
  return true;
}

// --- Notifications

void TagManager::postTagColorsChangedNotifyingObservers(bool notifying, bool immediately) {
  const bool onMainThread = immediately && basis::DispatchQueue::isMainThread();
  std::uint64_t generation = 0;
  const std::weak_ptr<TagManager> weak = weak_from_this();
  const auto postAction = [weak, &generation]() {
    return [weak, generation] {
      const auto self = weak.lock();
      if (!self) return;
      if (self->onState([&] { return self->colorChangeGeneration_; }) != generation) return;
      basis::NotificationCenter::defaultCenter().post(tagColorsChangedNotification(), self.get());
      const auto delegate = self->onState([&] { return self->delegate_.lock(); });
      if (delegate) delegate->tagManagerDidPostTagColorsChangedNotification(*self);
    };
  };
  basis::WorkItemPtr delayed;
  onState([&] {
    generation = ++colorChangeGeneration_;
    if (pendingColorChangeWorkItem_) pendingColorChangeWorkItem_->cancel();
    pendingColorChangeWorkItem_.reset();
    rebuildCachesAndSaveLocked();
    if (notifying && !immediately) {
      delayed = std::make_shared<basis::DispatchWorkItem>(postAction());
      pendingColorChangeWorkItem_ = delayed;
    }
  });
  if (!notifying) return;
  if (immediately) {
    if (onMainThread)
      postAction()();
    else
      basis::DispatchQueue::main().async(postAction());
    return;
  }
  basis::DispatchQueue::main().asyncAfter(1.0, delayed);
}

void TagManager::notifyTagListDidChange() {
  const std::weak_ptr<TagManager> weak = weak_from_this();
  const auto post = [weak] {
    if (const auto self = weak.lock())
      basis::NotificationCenter::defaultCenter().post(tagListChangedNotification(), self.get());
  };
  if (basis::DispatchQueue::isMainThread())
    post();
  else
    basis::DispatchQueue::main().async(post);
}

// --- Keys

std::optional<QString> TagManager::keyFor(const QString& name) const {
  if (history_.contains(name)) return name;
  const QString composed = basis::normalized(name, basis::NormalizationForm::NFC);
  for (auto it = history_.cbegin(); it != history_.cend(); ++it)
    if (basis::normalized(it.key(), basis::NormalizationForm::NFC) == composed) return it.key();
  return std::nullopt;
}

bool TagManager::isLive(const QString& key) const {
  const auto it = history_.constFind(key);
  return it != history_.cend() && !boolValue(it.value().value(TagInfoKeys::isMarkedDeleted()));
}

void TagManager::storeLocked(const QString& key, const TagRecord& record) {
  history_.insert(key, record);
  isDirty_ = true;
}

void TagManager::removeKeyLocked(const QString& key) {
  history_.remove(key);
  nonDeleted_.remove(key);
  colors_.remove(key);
}

} // namespace zentact
