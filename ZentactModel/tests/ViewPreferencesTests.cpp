#include "Fundex/NSSortDescriptor/SortDescriptorText.h"
#include "ZentactModel/Preferences/Preferences.h"
#include "basis/defaults/UserDefaults.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

using Keys = Preferences::PreferenceKeys;
using V = std::optional<basis::Value>;
using Sort = predicate::SortDescriptor;

struct Events {
  QStringList names;
  QList<PreferenceChange<Keys>> changes;
  basis::ObservationToken a =
      Preferences::preferenceDidChange().subscribe([this](const PreferenceChange<Keys>& c) {
        names.append(QStringLiteral("general ") + Preferences::rawValue(c.preferenceKey));
        changes.append(c);
      });
  basis::ObservationToken b = Preferences::listViewPreferencesDidChange().subscribe(
      [this](auto k) { names.append(QStringLiteral("list ") + Preferences::rawValue(k)); });
  basis::ObservationToken c = Preferences::smartGroupPreferencesDidChange().subscribe(
      [this](auto k) { names.append(QStringLiteral("smart ") + Preferences::rawValue(k)); });
};

basis::Value stored(const QString& key) {
  return basis::UserDefaults::standard()->objectForKey(key);
}

// Puts the preferences a test changes back through the preferences themselves.
class ViewPreferences : public ::testing::Test {
protected:
  void TearDown() override {
    Preferences::setBackupFolder(std::nullopt);
    Preferences::setShowTagCount(true);
    Preferences::setListCustomColumnDict(std::nullopt);
    Preferences::setListViewSort(std::nullopt);
    Preferences::setTimelineFilter(std::nullopt);
    Preferences::setColumnViewSortChoice(0);
  }
};

} // namespace

TEST_F(ViewPreferences, DefaultsAndKeyNames) {
  EXPECT_EQ(Preferences::backupInterval(), 0);
  EXPECT_EQ(Preferences::backupsToKeep(), 0);
  EXPECT_FALSE(Preferences::backupFolder());
  EXPECT_FALSE(Preferences::backupFolderBookmark());
  EXPECT_FALSE(Preferences::backupTime());
  EXPECT_FALSE(Preferences::timelineFilter());
  EXPECT_TRUE(Preferences::showTagCount());
  EXPECT_TRUE(Preferences::listViewUsesAlternatingRows());
  EXPECT_FALSE(Preferences::showLinkedCardsCombined());
  EXPECT_EQ(Preferences::columnViewSortChoice(), 0U);
  EXPECT_EQ(Preferences::tagListSortChoice(), TagListSortChoice::byName);
  EXPECT_EQ(Preferences::listCustomColumnDict(), (QMap<QString, QString>{}));
  EXPECT_EQ(Preferences::listViewNameSortChoice(), ListViewNameSortChoice::firstLast);

  const std::pair<QString, const char*> names[] = {
      {Preferences::backupFolderKeyName(), "backupFolder"},
      {Preferences::showTagCountKeyName(), "tagShowCount"},
      {Preferences::showLinkedCardsCombinedKeyName(), "combineLinkedCards"},
      {Preferences::listViewSortKeyName(), "listViewSort"},
      {Preferences::listCustomColumnDictKeyName(), "listCustomColumns"},
      {Preferences::listViewNameSortChoiceKeyName(), "listNameSort"},
      {Preferences::tagListSortChoiceKeyName(), "tagListSort"},
      {Preferences::columnViewSortChoiceKeyName(), "columnViewSort"}};
  for (const auto& [name, key] : names) EXPECT_EQ(name, QString::fromLatin1(key));
}

TEST_F(ViewPreferences, BackupChangesCarryTheirValues) {
  Events e;
  Preferences::setBackupFolder(QStringLiteral("/backups"));
  Preferences::setBackupFolder(QStringLiteral("/backups"));
  Preferences::setBackupFolderBookmark(QByteArray("mark"));
  Preferences::setBackupFolderBookmark(std::nullopt);
  EXPECT_EQ(stored(QStringLiteral("backupFolder")), basis::Value("/backups"));
  EXPECT_TRUE(stored(QStringLiteral("backupFolderBookmark")).isNull());
  ASSERT_EQ(e.changes.size(), 3);
  EXPECT_EQ(e.changes[0].preferenceKey, Keys::backupFolder);
  EXPECT_EQ(e.changes[0].oldValue, std::nullopt);
  EXPECT_EQ(e.changes[0].value, V("/backups"));
  EXPECT_EQ(e.changes[2].oldValue, V(basis::Value(QByteArray("mark"))));
  EXPECT_EQ(e.changes[2].value, std::nullopt);
}

TEST_F(ViewPreferences, ViewSettingsSendTheirKeyCaseOnce) {
  Events e;
  Preferences::setShowTagCount(false);
  Preferences::setShowTagCount(false);
  const QMap<QString, QString> columns = {{QStringLiteral("c1"), QStringLiteral("phone")}};
  Preferences::setListCustomColumnDict(columns);
  Preferences::setListCustomColumnDict(columns);
  Preferences::setTimelineFilter(QStringList{QStringLiteral("github")});
  Preferences::setColumnViewSortChoice(2);
  EXPECT_EQ(Preferences::listCustomColumnDict(), columns);
  EXPECT_EQ(stored(QStringLiteral("tagShowCount")), basis::Value(false));
  EXPECT_EQ(e.names,
            (QStringList{
                QStringLiteral("smart tagShowCount"), QStringLiteral("list listCustomColumns"),
                QStringLiteral("smart timelineFilter"), QStringLiteral("smart columnViewSort")}));
  EXPECT_TRUE(e.changes.isEmpty()) << "no values travel on the view subjects";
}

TEST_F(ViewPreferences, ListSortIsStoredAsTexts) {
  Events e;
  Preferences::setListViewSort(QList<Sort>{Sort(QStringLiteral("lastModTime"), false)});
  EXPECT_EQ(stored(QStringLiteral("listViewSort")),
            basis::Value(basis::Value::Array{QStringLiteral("lastModTime 0")}));
  const QList<Sort> withSelector = {Sort(QStringLiteral("lastModTime"), false,
                                         QStringLiteral("localizedCaseInsensitiveCompare:"))};
  Preferences::setListViewSort(withSelector);
  EXPECT_EQ(stored(QStringLiteral("listViewSort")),
            basis::Value(basis::Value::Array{
                QStringLiteral("lastModTime 0 localizedCaseInsensitiveCompare:")}));
  EXPECT_EQ(Preferences::listViewSort(), withSelector);

  basis::UserDefaults::standard()->set(QStringLiteral("listViewSort"), 12);
  EXPECT_EQ(Preferences::listViewSort(), QList<Sort>{}) << "not a list of texts: no descriptor";
  Preferences::setListViewSort(std::nullopt);
  EXPECT_TRUE(stored(QStringLiteral("listViewSort")).isNull());
  EXPECT_EQ(Preferences::listViewSort()->size(), 2) << "the declared default once cleared";
  EXPECT_EQ(stringRepresentation(Preferences::listViewSort()->first()),
            QStringLiteral("lastFirstSort 1 localizedCaseAndDiacriticInsensitiveCompare:"));
  EXPECT_EQ(e.names.count(QStringLiteral("list listViewSort")), 3);
}

TEST_F(ViewPreferences, AccessByPropertyName) {
  EXPECT_TRUE(Preferences::respondsToKey(QStringLiteral("showTagCount")));
  EXPECT_FALSE(Preferences::respondsToKey(QStringLiteral("tagShowCount"))) << "a key, not a name";
  EXPECT_EQ(Preferences::valueForKey(QStringLiteral("showTagCount")), basis::Value(true));
  EXPECT_TRUE(Preferences::valueForKey(QStringLiteral("timelineFilter")).isNull());

  EXPECT_TRUE(Preferences::setValueForKey(QStringLiteral("columnViewSortChoice"), 3));
  EXPECT_EQ(Preferences::columnViewSortChoice(), 3U);
  EXPECT_TRUE(Preferences::setValueForKey(QStringLiteral("showTagCount"), QStringLiteral("no")));
  EXPECT_FALSE(Preferences::showTagCount());
  EXPECT_FALSE(Preferences::setValueForKey(QStringLiteral("showTagCount"), QStringLiteral("?")))
      << "a value of no fitting type is refused";
  EXPECT_FALSE(Preferences::setValueForKey(QStringLiteral("tagListSortChoice"), 9));
  EXPECT_FALSE(Preferences::setValueForKey(QStringLiteral("timelineFilter"), 1));
  EXPECT_TRUE(Preferences::setValueForKey(QStringLiteral("timelineFilter"),
                                          basis::Value::Array{QStringLiteral("x")}));
  EXPECT_EQ(Preferences::timelineFilter(), QStringList{QStringLiteral("x")});
  EXPECT_TRUE(Preferences::setValueForKey(QStringLiteral("listViewSort"),
                                          basis::Value::Array{QStringLiteral("name 0")}));
  EXPECT_EQ(Preferences::listViewSort(), QList<Sort>{Sort(QStringLiteral("name"), false)});
  EXPECT_EQ(Preferences::valueForKey(QStringLiteral("listViewSort")),
            basis::Value(basis::Value::Array{QStringLiteral("name 0")}));
}
