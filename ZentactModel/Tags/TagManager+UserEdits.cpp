// The user's edits of the tag history, and the name resolution that finds the record a
// typed or selected name stands for (stray white space, another letter case).
#include "TagManager.h"

#include "Hexhue/ColorHex.h"
#include "ZentactModel/Shared/Utilities/NamedColor.h"
#include "ZentactModel/Shared/Utilities/StringLists.h"
#include "basis/data/Uuid.h"
#include "basis/text/Graphemes.h"
#include "basis/text/Normalization.h"
#include "basis/time/Clock.h"

#include <algorithm>

namespace zentact {

namespace {

QString composed(const QString& text) {
  return basis::normalized(text, basis::NormalizationForm::NFC);
}
double now() {
  return basis::Clock::current().now().secondsSinceReferenceDate();
}
QString newUUIDString() {
  return basis::Uuid::random().toString();
}

} // namespace

// --- Name resolution

std::optional<QString> TagManager::existingTagKeyLocked(const QString& name,
                                                        bool countDeleted) const {
  const auto found = [&](const QString& candidate) -> std::optional<QString> {
    const auto key = keyFor(candidate);
    if (key && (countDeleted || isLive(*key))) return key;
    return std::nullopt;
  };
  if (const auto key = found(name)) return key;
  const QString trimmed = name.trimmed();
  if (!trimmed.isEmpty())
    if (const auto key = found(trimmed)) return key;
  return std::nullopt;
}

std::optional<QString> TagManager::uniqueTrimmedTagKeyLocked(const QString& target,
                                                             bool countDeleted) const {
  if (target.isEmpty()) return std::nullopt;
  std::optional<QString> match;
  for (auto it = history_.cbegin(); it != history_.cend(); ++it) {
    if (!countDeleted && boolValue(it.value().value(TagInfoKeys::isMarkedDeleted()))) continue;
    if (!isSameName(it.key().trimmed(), target)) continue;
    if (match) return std::nullopt; // not unique
    match = it.key();
  }
  return match;
}

std::optional<QString> TagManager::storedTagHistoryKeyLockedFor(const QString& name) const {
  if (const auto key = existingTagKeyLocked(name, false)) return key;
  return uniqueTrimmedTagKeyLocked(name.trimmed(), false);
}

std::optional<QString> TagManager::tagKeyForDeletionLocked(const QString& name) const {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  if (!isSameName(name, trimmed))
    if (const auto key = keyFor(name)) return key;
  if (const auto key = existingTagKeyLocked(name, false)) return key;
  if (const auto key = uniqueTrimmedTagKeyLocked(trimmed, false)) return key;
  if (const auto key = keyFor(trimmed)) return key;
  return uniqueTrimmedTagKeyLocked(trimmed, true);
}

QStringList TagManager::storedTagHistoryKeysLockedMatching(
    const QString& name, const std::optional<QString>& excluding) const {
  const QString trimmed = name.trimmed();
  const auto wanted = normalizedTagHistoryComparisonKeyFor(trimmed);
  if (!wanted) return {};
  QStringList others, exact;
  for (auto it = nonDeleted_.cbegin(); it != nonDeleted_.cend(); ++it) {
    const QString& key = it.key();
    if (excluding && isSameName(key, *excluding)) continue;
    if (normalizedTagHistoryComparisonKeyFor(key) != wanted) continue;
    (isSameName(key, trimmed) ? exact : others).append(key);
  }
  // Plain order of Unicode scalars of the composed keys; the exact name comes last, so
  // folding the keys in this order lets its fields prevail.
  std::sort(others.begin(), others.end(), [](const QString& a, const QString& b) {
    return composed(a).toUcs4() < composed(b).toUcs4();
  });
  return others + exact;
}

bool TagManager::removeTagKeysLocked(const QStringList& keys) {
  bool removedColoredLive = false;
  bool removedAny = false;
  for (const QString& key : QSet<QString>(keys.cbegin(), keys.cend())) {
    const auto it = history_.constFind(key);
    if (it == history_.cend()) continue;
    if (isLive(key) && it.value().contains(TagInfoKeys::color())) removedColoredLive = true;
    removeKeyLocked(key);
    removedAny = true;
  }
  if (removedAny) isDirty_ = true;
  return removedColoredLive;
}

// --- Adding

bool TagManager::addAsColoredTagIfNeededLocked(const QString& name) {
  if (keyFor(name)) return false;
  const qsizetype characters = basis::graphemeCount(name);
  if (characters == 7 && name.startsWith(QLatin1Char('#'))) {
    if (const auto rgb = ColorHex::rgbInt(name)) {
      // Black reads as no colour: such a tag gets a plain record.
      if (*rgb == 0) return false;
      storeLocked(name,
                  TagRecord{{TagInfoKeys::uuid(), newUUIDString()},
                            {TagInfoKeys::color(), basis::Value(static_cast<unsigned>(*rgb))}});
      return true;
    }
  }
  if (characters <= 2) return false;
  const auto named = NamedColor::namedColorFromName(name);
  if (!named) return false;
  storeLocked(name,
              TagRecord{{TagInfoKeys::uuid(), newUUIDString()},
                        {TagInfoKeys::color(),
                         basis::Value(static_cast<unsigned>(rgbIntFromColor(named->color())))}});
  return true;
}

bool TagManager::addAsColoredTagIfNeeded(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return false;
  const bool added = onState([&] {
    if (!addAsColoredTagIfNeededLocked(trimmed)) return false;
    rebuildCachesAndSaveLocked();
    return true;
  });
  if (added) postTagColorsChangedNotifyingObservers(true, false);
  return added;
}

void TagManager::addTagSetToHistory(const QSet<QString>& names, bool ignorePostingChange) {
  bool changed = false;
  bool listChanged = false;
  onState([&] {
    for (const QString& name : names) {
      const QString trimmed = name.trimmed();
      if (trimmed.isEmpty()) continue;
      if (const auto key = keyFor(trimmed)) {
        TagRecord record = history_.value(*key);
        if (showAllTags_ || boolValue(record.value(TagInfoKeys::showInMenu()))) continue;
        record.insert(TagInfoKeys::showInMenu(), true);
        storeLocked(*key, record);
        changed = true;
        continue;
      }
      if (addAsColoredTagIfNeededLocked(trimmed)) {
        changed = listChanged = true;
        TagRecord record = history_.value(trimmed);
        if (!showAllTags_ && !boolValue(record.value(TagInfoKeys::showInMenu()))) {
          record.insert(TagInfoKeys::showInMenu(), true);
          storeLocked(trimmed, record);
        }
        continue;
      }
      TagRecord record{{TagInfoKeys::uuid(), newUUIDString()},
                       {TagInfoKeys::lastModified(), now()}};
      if (!showAllTags_) record.insert(TagInfoKeys::showInMenu(), true);
      storeLocked(trimmed, record);
      changed = listChanged = true;
    }
    if (changed) rebuildCachesAndSaveLocked();
  });
  if (ignorePostingChange || !changed) return;
  postTagColorsChangedNotifyingObservers(true, false);
  if (listChanged) notifyTagListDidChange();
}

// --- Colour, deletion and merging

void TagManager::changeColorOfTag(const QString& name, const std::optional<QColor>& color) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return;
  const bool changed = onState([&] {
    const std::optional<std::uint32_t> wanted =
        color ? std::optional<std::uint32_t>(rgbIntFromColor(color)) : std::nullopt;
    const QString key = existingTagKeyLocked(name, true).value_or(trimmed);
    if (isLive(key)) {
      TagRecord record = history_.value(key);
      if (rgbValue(record.value(TagInfoKeys::color())) == wanted) return false;
      if (!wanted) {
        record.remove(TagInfoKeys::color());
        if (record.isEmpty()) {
          history_.remove(key);
          isDirty_ = true;
        } else {
          record.insert(TagInfoKeys::lastModified(), now());
          record.insert(TagInfoKeys::dirty(), true);
          storeLocked(key, record);
        }
      } else {
        record.insert(TagInfoKeys::color(), basis::Value(static_cast<unsigned>(*wanted)));
        record.insert(TagInfoKeys::lastModified(), now());
        record.insert(TagInfoKeys::dirty(), true);
        storeLocked(key, record);
      }
    } else {
      if (!wanted) return false;
      // A tombstone comes back with its old identity.
      TagRecord record = history_.value(key);
      record.insert(TagInfoKeys::color(), basis::Value(static_cast<unsigned>(*wanted)));
      record.insert(TagInfoKeys::lastModified(), now());
      record.insert(TagInfoKeys::dirty(), true);
      record.remove(TagInfoKeys::isMarkedDeleted());
      if (!record.contains(TagInfoKeys::uuid()))
        record.insert(TagInfoKeys::uuid(), newUUIDString());
      storeLocked(key, record);
    }
    rebuildCachesAndSaveLocked();
    return true;
  });
  if (changed) postTagColorsChangedNotifyingObservers(true, false);
}

void TagManager::deleteTag(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return;
  const bool removed = onState(
      [&] { return removeTagKeysLocked({tagKeyForDeletionLocked(name).value_or(trimmed)}); });
  if (removed) postTagColorsChangedNotifyingObservers(true, false);
}

void TagManager::mergeTag(const QString& source, const QString& destination) {
  mergeTagFolding(source, destination, [this](const QString& sourceKey, const QString& target) {
    return storedTagHistoryKeysLockedMatching(target, sourceKey);
  });
}

void TagManager::mergeTag(const QString& source, const QString& exactDestination,
                          bool exactDestinationIsVisible) {
  mergeTagFolding(
      source, exactDestination,
      [this, exactDestinationIsVisible](const QString& sourceKey, const QString& target) {
        if (!exactDestinationIsVisible) return QStringList{};
        const auto key = existingTagKeyLocked(target, false);
        if (!key || isSameName(*key, sourceKey)) return QStringList{};
        return QStringList{*key};
      });
}

void TagManager::mergeTagFolding(
    const QString& source, const QString& destination,
    const std::function<QStringList(const QString&, const QString&)>& candidatesFor) {
  const QString sourceTrimmed = source.trimmed();
  const QString target = destination.trimmed();
  if (sourceTrimmed.isEmpty() || target.isEmpty()) return;
  const bool colourChanged = onState([&] {
    // A tombstone is never a merge source.
    auto sourceKey = existingTagKeyLocked(source, false);
    if (!sourceKey) sourceKey = uniqueTrimmedTagKeyLocked(sourceTrimmed, false);
    if (!sourceKey) return false;
    const TagRecord original = history_.value(*sourceKey);
    const QStringList candidates = candidatesFor(*sourceKey, target);
    const bool same = isSameName(*sourceKey, target);
    if (same && candidates.isEmpty()) return false;

    TagRecord merged = original;
    for (const QString& candidate : candidates) {
      const auto it = history_.constFind(candidate);
      if (it == history_.cend()) continue;
      for (auto field = it.value().cbegin(); field != it.value().cend(); ++field)
        if (!merged.contains(field.key()) || !same) merged.insert(field.key(), field.value());
    }
    if (const auto stored = keyFor(target); stored && *stored != target) history_.remove(*stored);
    history_.insert(target, merged);
    if (!same) removeKeyLocked(*sourceKey);
    for (const QString& candidate : candidates)
      if (!isSameName(candidate, target)) removeKeyLocked(candidate);
    isDirty_ = true;
    rebuildCachesAndSaveLocked();
    return rgbValue(merged.value(TagInfoKeys::color())) !=
           rgbValue(original.value(TagInfoKeys::color()));
  });
  if (colourChanged) postTagColorsChangedNotifyingObservers(true, false);
}

} // namespace zentact
