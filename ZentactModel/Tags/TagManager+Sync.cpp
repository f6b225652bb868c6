// Tag records from outside: mail-server category colours, whole records of a tag-sync
// engine (identified by "uuid"), tombstones and the replacement of the whole history.
#include "TagManager.h"

#include "basis/text/Normalization.h"
#include "basis/time/Clock.h"

namespace zentact {

namespace {

const QStringList& synchronisedFields() {
  static const QStringList fields{TagInfoKeys::color(),        TagInfoKeys::colorIndex(),
                                  TagInfoKeys::lastModified(), TagInfoKeys::cloudKitData(),
                                  TagInfoKeys::uuid(),         TagInfoKeys::isMarkedDeleted(),
                                  TagInfoKeys::dirty()};
  return fields;
}

bool isColourRelevant(const QString& field) {
  return field == TagInfoKeys::color() || field == TagInfoKeys::colorIndex() ||
         field == TagInfoKeys::isMarkedDeleted();
}

// "lastMod" read as any number (a bool as 1 or 0); "never" otherwise.
double recordTime(const TagRecord& record) {
  const basis::Value value = record.value(TagInfoKeys::lastModified());
  if (value.isBool()) return *value.toBool() ? 1.0 : 0.0;
  return TagManager::lastModifiedValue(record);
}

std::optional<QString> identityOf(const TagRecord& record) {
  const basis::Value value = record.value(TagInfoKeys::uuid());
  if (const auto* text = value.stringIf()) return *text;
  return std::nullopt;
}

} // namespace

bool TagManager::mergeTagsIntoHistoryLocked(const basis::Value::Dictionary& tags) {
  bool changed = false;
  bool coloursChanged = false;
  for (auto entry = tags.cbegin(); entry != tags.cend(); ++entry) {
    const QString trimmed = entry.key().trimmed();
    const auto* incoming = entry.value().dictionaryIf();
    if (trimmed.isEmpty() || !incoming) continue;
    if (const auto key = keyFor(trimmed)) {
      TagRecord existing = history_.value(*key);
      bool entryChanged = false;
      for (const QString& field : synchronisedFields()) {
        if (valuesEqual(incoming->value(field), existing.value(field))) continue;
        if (incoming->contains(field))
          existing.insert(field, incoming->value(field));
        else
          existing.remove(field);
        entryChanged = true;
        if (isColourRelevant(field)) coloursChanged = true;
      }
      if (!showAllTags_ && !boolValue(existing.value(TagInfoKeys::showInMenu()))) {
        existing.insert(TagInfoKeys::showInMenu(), true);
        entryChanged = true;
      }
      if (entryChanged) storeLocked(*key, existing);
      changed = changed || entryChanged;
      continue;
    }
    TagRecord record = *incoming;
    if (record.contains(TagInfoKeys::color())) coloursChanged = true;
    if (!showAllTags_) record.insert(TagInfoKeys::showInMenu(), true);
    storeLocked(trimmed, record);
    changed = true;
  }
  if (changed) rebuildCachesAndSaveLocked();
  return coloursChanged;
}

void TagManager::addTagsToHistory(const basis::Value::Dictionary& tags, bool ignorePostingChange) {
  const bool coloursChanged = onState([&] { return mergeTagsIntoHistoryLocked(tags); });
  if (coloursChanged && !ignorePostingChange) postTagColorsChangedNotifyingObservers(true, false);
}

void TagManager::applySyncedTagColors(const QMap<QString, std::int32_t>& colors,
                                      bool ignorePostingChange) {
  const bool changed = onState([&] {
    bool any = false;
    for (auto entry = colors.cbegin(); entry != colors.cend(); ++entry) {
      const QString trimmed = entry.key().trimmed();
      if (trimmed.isEmpty()) continue;
      const QString key = existingTagKeyLocked(entry.key(), true).value_or(trimmed);
      const basis::Value wanted =
          entry.value() != 0 ? basis::Value(static_cast<long long>(entry.value())) : basis::Value();
      if (history_.contains(key)) {
        TagRecord record = history_.value(key);
        if (rgbValue(record.value(TagInfoKeys::color())) == rgbValue(wanted)) continue;
        if (wanted.isNull())
          record.remove(TagInfoKeys::color());
        else
          record.insert(TagInfoKeys::color(), wanted);
        storeLocked(key, record);
      } else {
        TagRecord record;
        if (!wanted.isNull()) record.insert(TagInfoKeys::color(), wanted);
        if (!showAllTags_) record.insert(TagInfoKeys::showInMenu(), true);
        storeLocked(key, record);
      }
      any = true;
    }
    if (any) rebuildCachesAndSaveLocked();
    return any;
  });
  if (changed && !ignorePostingChange) postTagColorsChangedNotifyingObservers(true, false);
}

void TagManager::updateTagWithUID(const QString& uid, const QString& name,
                                  const basis::Value& tagDict, bool ignorePostingChange) {
  updateTag(uid, name, tagDict, ignorePostingChange, false);
}

void TagManager::updateTagFromSyncWithUID(const QString& uid, const QString& name,
                                          const basis::Value& tagDict, bool ignorePostingChange) {
  updateTag(uid, name, tagDict, ignorePostingChange, true);
}

void TagManager::updateTag(const QString& uid, const QString& name, const basis::Value& tagDict,
                           bool ignorePostingChange, bool fromSync) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return;
  TagRecord record = tagDict.toDictionary().value_or(TagRecord{});
  if (!fromSync)
    record.insert(TagInfoKeys::dirty(), true);
  else if (!record.contains(TagInfoKeys::dirty()))
    record.insert(TagInfoKeys::dirty(), false);
  const bool coloursChanged =
      onState([&] { return updateTagRecordLocked(uid, trimmed, record, fromSync); });
  if (coloursChanged && !ignorePostingChange) postTagColorsChangedNotifyingObservers(true, false);
}

std::optional<std::pair<QString, TagRecord>> TagManager::tagRecordWithUIDLocked(
    const QString& uid) const {
  if (uid.isEmpty()) return std::nullopt;
  for (auto it = history_.cbegin(); it != history_.cend(); ++it)
    if (identityOf(it.value()) == uid) return std::pair{it.key(), it.value()};
  return std::nullopt;
}

bool TagManager::updateTagRecordLocked(const QString& uid, const QString& trimmedName,
                                       TagRecord record, bool fromSync) {
  auto target = tagRecordWithUIDLocked(uid);
  if (!target)
    if (const auto key = keyFor(trimmedName)) target = std::pair{*key, history_.value(*key)};

  // A dirty local record that is newer than the incoming one keeps its fields; it takes
  // only the engine's opaque data and the identity.
  if (fromSync && target && boolValue(target->second.value(TagInfoKeys::dirty())) &&
      recordTime(target->second) > recordTime(record)) {
    TagRecord kept = target->second;
    if (record.contains(TagInfoKeys::cloudKitData()))
      kept.insert(TagInfoKeys::cloudKitData(), record.value(TagInfoKeys::cloudKitData()));
    else
      kept.remove(TagInfoKeys::cloudKitData());
    if (!uid.isEmpty()) kept.insert(TagInfoKeys::uuid(), uid);
    kept.insert(TagInfoKeys::dirty(), true);
    kept.insert(TagInfoKeys::lastModified(), recordTime(target->second));
    return mergeTagsIntoHistoryLocked({{target->first, basis::Value(kept)}});
  }

  QStringList sameIdentity;
  if (!uid.isEmpty())
    for (auto it = history_.cbegin(); it != history_.cend(); ++it)
      if (identityOf(it.value()) == uid) sameIdentity.append(it.key());
  const auto nameKey = keyFor(trimmedName);
  const TagRecord nameRecord = nameKey ? history_.value(*nameKey) : TagRecord{};
  const bool nameLive = nameKey && isLive(*nameKey);
  const auto nameIdentity = identityOf(nameRecord);
  const bool otherOwner = !uid.isEmpty() && nameLive && nameIdentity && *nameIdentity != uid;

  QStringList toRemove;
  for (const QString& key : sameIdentity)
    if (!isSameName(key, trimmedName)) toRemove.append(key);
  if (nameKey && ((uid.isEmpty() && toRemove.isEmpty() && nameLive) || otherOwner))
    toRemove.append(*nameKey);
  for (const QString& key : toRemove) removeKeyLocked(key);
  if (!toRemove.isEmpty()) isDirty_ = true;

  // A live record of another identity that changed more recently keeps its colour,
  // time and dirty mark in the record that replaces it.
  if (otherOwner && recordTime(nameRecord) > recordTime(record)) {
    if (nameRecord.contains(TagInfoKeys::color()))
      record.insert(TagInfoKeys::color(), nameRecord.value(TagInfoKeys::color()));
    if (nameRecord.contains(TagInfoKeys::colorIndex()))
      record.insert(TagInfoKeys::colorIndex(), nameRecord.value(TagInfoKeys::colorIndex()));
    record.insert(TagInfoKeys::lastModified(), recordTime(nameRecord));
    if (boolValue(nameRecord.value(TagInfoKeys::dirty())))
      record.insert(TagInfoKeys::dirty(), true);
  }
  return mergeTagsIntoHistoryLocked({{trimmedName, basis::Value(record)}});
}

void TagManager::markTagDeleted(const QString& name, bool /*fromSync*/) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return;
  onState([&] {
    auto key = existingTagKeyLocked(name, false);
    if (!key) key = uniqueTrimmedTagKeyLocked(trimmed, false);
    if (!key) return;
    TagRecord record = history_.value(*key);
    record.insert(TagInfoKeys::lastModified(),
                  basis::Clock::current().now().secondsSinceReferenceDate());
    record.insert(TagInfoKeys::isMarkedDeleted(), true);
    record.insert(TagInfoKeys::dirty(), true);
    storeLocked(*key, record);
    rebuildCachesAndSaveLocked();
  });
  postTagColorsChangedNotifyingObservers(true, false);
}

void TagManager::cleanupDeletedTagsAfterSync() {
  onState([&] {
    QStringList tombstones;
    for (auto it = history_.cbegin(); it != history_.cend(); ++it)
      if (boolValue(it.value().value(TagInfoKeys::isMarkedDeleted()))) tombstones.append(it.key());
    removeTagKeysLocked(tombstones);
    saveTagHistoryLocked();
  });
}

void TagManager::replaceTagHistory(const basis::Value::Dictionary& history) {
  const bool coloursChanged = onState([&] {
    TagHistory replacement;
    for (auto it = history.cbegin(); it != history.cend(); ++it)
      if (const auto* record = it.value().dictionaryIf()) replacement.insert(it.key(), *record);
    bool changed = false;
    for (auto it = replacement.cbegin(); it != replacement.cend() && !changed; ++it)
      changed = rgbValue(it.value().value(TagInfoKeys::color())) !=
                rgbValue(history_.value(it.key()).value(TagInfoKeys::color()));
    for (auto it = history_.cbegin(); it != history_.cend() && !changed; ++it)
      changed = !replacement.contains(it.key()) && rgbValue(it.value().value(TagInfoKeys::color()));
    history_ = replacement;
    isDirty_ = true;
    rebuildCachesAndSaveLocked();
    return changed;
  });
  if (coloursChanged) postTagColorsChangedNotifyingObservers(true, false);
}

} // namespace zentact
