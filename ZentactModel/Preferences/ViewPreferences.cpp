// The backup, smart-group and list-view preferences: cached wrappers in the standard
// user defaults, made on first use.

#include "PreferenceAccessors.h"
#include "PreferenceWrappers.h"

#include "Fundex/NSSortDescriptor/SortDescriptorText.h"

namespace zentact {

namespace {

using namespace preferences_detail;
using K = Preferences::PreferenceKeys;
using S = Preferences::SmartGroupPreferenceKeys;
using L = Preferences::ListViewPreferenceKeys;
using SortList = QList<predicate::SortDescriptor>;

UserDefault<std::int64_t>& backupIntervalWrapper() {
  static UserDefault<std::int64_t> wrapper(Preferences::rawValue(K::backupInterval), 0,
                                           cached<std::int64_t>(false));
  return wrapper;
}
UserDefault<std::int64_t>& backupsToKeepWrapper() {
  static UserDefault<std::int64_t> wrapper(Preferences::rawValue(K::backupsToKeep), 0,
                                           cached<std::int64_t>(false));
  return wrapper;
}
UserDefaultNullable<QString>& backupFolderWrapper() {
  static UserDefaultNullable<QString> wrapper(Preferences::rawValue(K::backupFolder), std::nullopt,
                                              cached<QString>(false));
  return wrapper;
}
UserDefaultNullable<QByteArray>& backupFolderBookmarkWrapper() {
  static UserDefaultNullable<QByteArray> wrapper(Preferences::rawValue(K::backupFolderBookmark),
                                                 std::nullopt, cached<QByteArray>(false));
  return wrapper;
}
UserDefaultNullable<QString>& backupTimeWrapper() {
  static UserDefaultNullable<QString> wrapper(Preferences::rawValue(K::backupTime), std::nullopt,
                                              cached<QString>(false));
  return wrapper;
}

UserDefaultIntEnum<TagListSortChoice>& tagListSortChoiceWrapper() {
  static UserDefaultIntEnum<TagListSortChoice> wrapper(Preferences::rawValue(S::tagListSortChoice),
                                                       TagListSortChoice::byName,
                                                       cachedEnum<TagListSortChoice, false>(false));
  return wrapper;
}
UserDefault<bool>& showTagCountWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(S::showTagCount), true,
                                   cached<bool>(false));
  return wrapper;
}
UserDefault<std::uint64_t>& columnViewSortChoiceWrapper() {
  static UserDefault<std::uint64_t> wrapper(Preferences::rawValue(S::columnViewSortChoice), 0,
                                            cached<std::uint64_t>(false));
  return wrapper;
}
UserDefault<bool>& showLinkedCardsCombinedWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(S::showLinkedCardsCombined), false,
                                   cached<bool>(false));
  return wrapper;
}
UserDefaultNullable<QStringList>& timelineFilterWrapper() {
  static UserDefaultNullable<QStringList> wrapper(Preferences::rawValue(S::timelineFilter),
                                                  std::nullopt, cached<QStringList>(false));
  return wrapper;
}

UserDefaultNullable<SortList>& listViewSortWrapper() {
  static UserDefaultNullable<SortList> wrapper = [] {
    UserDefaultOptions<SortList> options = cached<SortList>(false);
    options.storeAsHashable = [](const SortList& descriptors) {
      basis::Value::Array texts;
      for (const auto& descriptor : descriptors) texts.append(stringRepresentation(descriptor));
      return basis::Value(std::move(texts));
    };
    options.readFromNullableHashable = [](const basis::Value& stored) {
      SortList descriptors;
      if (const auto texts = userDefaultExactValue<QStringList>(stored))
        for (const QString& text : *texts)
          descriptors.append(sortDescriptorWithStringRepresentation(text));
      return descriptors;
    };
    const SortList defaults = {
        sortDescriptorWithStringRepresentation(
            QStringLiteral("lastFirstSort 1 localizedCaseAndDiacriticInsensitiveCompare:")),
        sortDescriptorWithStringRepresentation(QStringLiteral("lastModTime"))};
    return UserDefaultNullable<SortList>(Preferences::rawValue(L::listViewSort), defaults,
                                         std::move(options));
  }();
  return wrapper;
}
UserDefaultNullable<basis::Value::Dictionary>& listCustomColumnDictWrapper() {
  static UserDefaultNullable<basis::Value::Dictionary> wrapper(
      Preferences::rawValue(L::listCustomColumnDict), basis::Value::Dictionary{},
      cached<basis::Value::Dictionary>(false));
  return wrapper;
}
UserDefaultUIntEnum<ListViewNameSortChoice>& listViewNameSortChoiceWrapper() {
  static UserDefaultUIntEnum<ListViewNameSortChoice> wrapper(
      Preferences::rawValue(L::listViewNameSortChoice), ListViewNameSortChoice::firstLast,
      cachedEnum<ListViewNameSortChoice, true>(false));
  return wrapper;
}
UserDefault<bool>& listViewUsesAlternatingRowsWrapper() {
  static UserDefault<bool> wrapper(Preferences::rawValue(L::listViewUsesAlternatingRows), true,
                                   cached<bool>(false));
  return wrapper;
}

} // namespace

std::int64_t Preferences::backupInterval() {
  return backupIntervalWrapper().wrappedValue();
}
void Preferences::setBackupInterval(std::int64_t value) {
  writeAndPublish(backupIntervalWrapper(), K::backupInterval, value);
}
QString Preferences::backupIntervalKeyName() {
  return rawValue(K::backupInterval);
}
std::int64_t Preferences::backupsToKeep() {
  return backupsToKeepWrapper().wrappedValue();
}
void Preferences::setBackupsToKeep(std::int64_t value) {
  writeAndPublish(backupsToKeepWrapper(), K::backupsToKeep, value);
}
QString Preferences::backupsToKeepKeyName() {
  return rawValue(K::backupsToKeep);
}
std::optional<QString> Preferences::backupFolder() {
  return backupFolderWrapper().wrappedValue();
}
void Preferences::setBackupFolder(const std::optional<QString>& value) {
  writeAndPublish(backupFolderWrapper(), K::backupFolder, value);
}
QString Preferences::backupFolderKeyName() {
  return rawValue(K::backupFolder);
}
std::optional<QByteArray> Preferences::backupFolderBookmark() {
  return backupFolderBookmarkWrapper().wrappedValue();
}
void Preferences::setBackupFolderBookmark(const std::optional<QByteArray>& value) {
  writeAndPublish(backupFolderBookmarkWrapper(), K::backupFolderBookmark, value);
}
QString Preferences::backupFolderBookmarkKeyName() {
  return rawValue(K::backupFolderBookmark);
}
std::optional<QString> Preferences::backupTime() {
  return backupTimeWrapper().wrappedValue();
}
void Preferences::setBackupTime(const std::optional<QString>& value) {
  writeAndPublish(backupTimeWrapper(), K::backupTime, value);
}
QString Preferences::backupTimeKeyName() {
  return rawValue(K::backupTime);
}

TagListSortChoice Preferences::tagListSortChoice() {
  return tagListSortChoiceWrapper().wrappedValue();
}
void Preferences::setTagListSortChoice(TagListSortChoice value) {
  writeAndAnnounce(tagListSortChoiceWrapper(), value, smartGroupPreferencesDidChange(),
                   S::tagListSortChoice);
}
QString Preferences::tagListSortChoiceKeyName() {
  return rawValue(S::tagListSortChoice);
}
bool Preferences::showTagCount() {
  return showTagCountWrapper().wrappedValue();
}
void Preferences::setShowTagCount(bool value) {
  writeAndAnnounce(showTagCountWrapper(), value, smartGroupPreferencesDidChange(), S::showTagCount);
}
QString Preferences::showTagCountKeyName() {
  return rawValue(S::showTagCount);
}
std::uint64_t Preferences::columnViewSortChoice() {
  return columnViewSortChoiceWrapper().wrappedValue();
}
void Preferences::setColumnViewSortChoice(std::uint64_t value) {
  writeAndAnnounce(columnViewSortChoiceWrapper(), value, smartGroupPreferencesDidChange(),
                   S::columnViewSortChoice);
}
QString Preferences::columnViewSortChoiceKeyName() {
  return rawValue(S::columnViewSortChoice);
}
bool Preferences::showLinkedCardsCombined() {
  return showLinkedCardsCombinedWrapper().wrappedValue();
}
void Preferences::setShowLinkedCardsCombined(bool value) {
  writeAndAnnounce(showLinkedCardsCombinedWrapper(), value, smartGroupPreferencesDidChange(),
                   S::showLinkedCardsCombined);
}
QString Preferences::showLinkedCardsCombinedKeyName() {
  return rawValue(S::showLinkedCardsCombined);
}
std::optional<QStringList> Preferences::timelineFilter() {
  return timelineFilterWrapper().wrappedValue();
}
void Preferences::setTimelineFilter(const std::optional<QStringList>& value) {
  writeAndAnnounce(timelineFilterWrapper(), value, smartGroupPreferencesDidChange(),
                   S::timelineFilter);
}
QString Preferences::timelineFilterKeyName() {
  return rawValue(S::timelineFilter);
}

std::optional<SortList> Preferences::listViewSort() {
  return listViewSortWrapper().wrappedValue();
}
void Preferences::setListViewSort(const std::optional<SortList>& value) {
  writeAndAnnounce(listViewSortWrapper(), value, listViewPreferencesDidChange(), L::listViewSort);
}
QString Preferences::listViewSortKeyName() {
  return rawValue(L::listViewSort);
}
std::optional<QMap<QString, QString>> Preferences::listCustomColumnDict() {
  const auto stored = listCustomColumnDictWrapper().wrappedValue();
  if (const auto texts = stored ? textDictionary(basis::Value(*stored)) : std::nullopt)
    return texts;
  return QMap<QString, QString>{};
}
void Preferences::setListCustomColumnDict(const std::optional<QMap<QString, QString>>& value) {
  std::optional<basis::Value::Dictionary> stored;
  if (value) {
    stored.emplace();
    for (auto it = value->cbegin(); it != value->cend(); ++it)
      stored->insert(it.key(), basis::Value(it.value()));
  }
  writeAndAnnounce(listCustomColumnDictWrapper(), stored, listViewPreferencesDidChange(),
                   L::listCustomColumnDict);
}
QString Preferences::listCustomColumnDictKeyName() {
  return rawValue(L::listCustomColumnDict);
}
ListViewNameSortChoice Preferences::listViewNameSortChoice() {
  return listViewNameSortChoiceWrapper().wrappedValue();
}
void Preferences::setListViewNameSortChoice(ListViewNameSortChoice value) {
  writeAndAnnounce(listViewNameSortChoiceWrapper(), value, listViewPreferencesDidChange(),
                   L::listViewNameSortChoice);
}
QString Preferences::listViewNameSortChoiceKeyName() {
  return rawValue(L::listViewNameSortChoice);
}
bool Preferences::listViewUsesAlternatingRows() {
  return listViewUsesAlternatingRowsWrapper().wrappedValue();
}
void Preferences::setListViewUsesAlternatingRows(bool value) {
  writeAndAnnounce(listViewUsesAlternatingRowsWrapper(), value, listViewPreferencesDidChange(),
                   L::listViewUsesAlternatingRows);
}
QString Preferences::listViewUsesAlternatingRowsKeyName() {
  return rawValue(L::listViewUsesAlternatingRows);
}

} // namespace zentact
