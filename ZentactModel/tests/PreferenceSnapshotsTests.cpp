#include "Fundex/Locale/LocaleExtensions.h"
#include "Fundex/NSSortDescriptor/SortDescriptorText.h"
#include "ZentactModel/Preferences/Preferences.h"
#include "ZentactModel/Preferences/SharedPreferences.h"
#include "basis/defaults/UserDefaults.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

using Dict = basis::Value::Dictionary;
using Sort = predicate::SortDescriptor;

class Snapshots : public ::testing::Test {
protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  void reset() {
    Preferences::setTimelineFilter(std::nullopt);
    Preferences::setShowTagCount(true);
    Preferences::setColumnViewSortChoice(0);
    Preferences::setListViewSort(std::nullopt);
    Preferences::setListCustomColumnDict(std::nullopt);
    Preferences::setListViewNameSortChoice(ListViewNameSortChoice::firstLast);
    Preferences::setListViewUsesAlternatingRows(true);
    Preferences::setDefaultAddressFormat(std::nullopt);
    Preferences::setUserStaggerGroup(-1);
    basis::UserDefaults::standard()->removeObject(Preferences::kTimelineFilterExtendedKey);
    events.clear();
  }
  QStringList events;
  basis::ObservationToken a = Preferences::smartGroupPreferencesDidChange().subscribe(
      [this](auto k) { events.append(Preferences::rawValue(k)); });
  basis::ObservationToken b = Preferences::listViewPreferencesDidChange().subscribe(
      [this](auto k) { events.append(Preferences::rawValue(k)); });
};

} // namespace

TEST_F(Snapshots, FirstLaunchFillsTheMachineDependentValuesOnce) {
  Preferences::setTimelineFilter(QStringList{QStringLiteral("custom"), QStringLiteral("twitter")});
  events.clear();
  Preferences::assignInitialDefaults();
  EXPECT_EQ(Preferences::defaultAddressFormat(), countryCode());
  const auto group = Preferences::userStaggerGroup();
  EXPECT_GE(group, 0);
  EXPECT_LE(group, 6);
  EXPECT_TRUE(basis::UserDefaults::standard()->boolForKey(Preferences::kTimelineFilterExtendedKey));
  const QStringList filter = Preferences::timelineFilter().value_or(QStringList());
  EXPECT_EQ(filter.size(), 14);
  EXPECT_EQ(QSet<QString>(filter.cbegin(), filter.cend()).size(), 14);
  EXPECT_TRUE(filter.contains(QStringLiteral("custom")) &&
              filter.contains(QStringLiteral("linkedin")));
  EXPECT_EQ(events, QStringList{QStringLiteral("timelineFilter")});

  Preferences::setDefaultAddressFormat(QStringLiteral("de"));
  Preferences::setTimelineFilter(QStringList{QStringLiteral("custom")});
  Preferences::assignInitialDefaults();
  EXPECT_EQ(Preferences::defaultAddressFormat(), QStringLiteral("de"));
  EXPECT_EQ(Preferences::userStaggerGroup(), group);
  EXPECT_EQ(Preferences::timelineFilter(), QStringList{QStringLiteral("custom")})
      << "the extension runs once";
}

TEST_F(Snapshots, AnAbsentTimelineFilterStaysAbsent) {
  Preferences::assignInitialDefaults();
  EXPECT_FALSE(Preferences::timelineFilter());
  EXPECT_TRUE(basis::UserDefaults::standard()->boolForKey(Preferences::kTimelineFilterExtendedKey));
}

TEST_F(Snapshots, SmartGroupSnapshotRoundTrip) {
  Preferences::setColumnViewSortChoice(1);
  Preferences::setTimelineFilter(QStringList{QStringLiteral("github")});
  const Dict snapshot = Preferences::snapshotOfValuesForSmartGroupPreferences();
  EXPECT_EQ(snapshot.value(QStringLiteral("tagShowCount")), basis::Value(true));
  EXPECT_EQ(snapshot.value(QStringLiteral("columnViewSort")), basis::Value(1ULL));
  EXPECT_EQ(snapshot.value(QStringLiteral("tagListSort")), basis::Value(0));
  EXPECT_EQ(snapshot.value(QStringLiteral("timelineFilter")),
            basis::Value(basis::Value::Array{QStringLiteral("github")}));
  events.clear();
  Preferences::restoreValuesForSmartGroupPreferences(snapshot);
  EXPECT_TRUE(events.isEmpty()) << "restoring what is stored announces nothing";

  Preferences::restoreValuesForSmartGroupPreferences(
      Dict{{QStringLiteral("tagShowCount"), QStringLiteral(" NO ")},
           {QStringLiteral("columnViewSort"), QStringLiteral("2")},
           {QStringLiteral("timelineFilter"), QStringLiteral("github")},
           {QStringLiteral("showTagCount"), false},
           {QStringLiteral("combineLinkedCards"), QStringLiteral("perhaps")}});
  EXPECT_FALSE(Preferences::showTagCount());
  EXPECT_EQ(Preferences::columnViewSortChoice(), 2U);
  EXPECT_FALSE(Preferences::timelineFilter()) << "a single text clears the filter";
  EXPECT_FALSE(Preferences::showLinkedCardsCombined()) << "an unreadable value is ignored";
  EXPECT_EQ(events, (QStringList{QStringLiteral("columnViewSort"), QStringLiteral("tagShowCount"),
                                 QStringLiteral("timelineFilter")}));
}

TEST_F(Snapshots, ListViewSnapshotAndRestore) {
  Dict snapshot = Preferences::snapshotOfValuesForListViewPreferences();
  ASSERT_TRUE(snapshot.contains(QStringLiteral("listViewSort")));
  EXPECT_EQ(snapshot.value(QStringLiteral("listNameSort")), basis::Value(1ULL));
  EXPECT_EQ(snapshot.value(QStringLiteral("listViewUsesAlternatingRows")), basis::Value(true));

  Preferences::restoreValuesForListViewPreferences(
      Dict{{QStringLiteral("listViewSort"), basis::Value::Array{QStringLiteral("lastModTime")}},
           {QStringLiteral("listCustomColumns"), Dict{{QStringLiteral("c"), QStringLiteral("x")}}},
           {QStringLiteral("listNameSort"), 0},
           {QStringLiteral("listViewUsesAlternatingRows"), false}});
  EXPECT_EQ(Preferences::listViewSort(), QList<Sort>{Sort(QStringLiteral("lastModTime"))});
  EXPECT_EQ(Preferences::listCustomColumnDict()->value(QStringLiteral("c")), QStringLiteral("x"));
  EXPECT_EQ(Preferences::listViewNameSortChoice(), ListViewNameSortChoice::lastFirst);
  EXPECT_TRUE(Preferences::listViewUsesAlternatingRows()) << "never restored";
  snapshot = Preferences::snapshotOfValuesForListViewPreferences();
  EXPECT_EQ(snapshot.value(QStringLiteral("listViewSort")),
            basis::Value(basis::Value::Array{QStringLiteral("lastModTime")}));

  Preferences::restoreValuesForListViewPreferences(
      Dict{{QStringLiteral("listViewSort"), 5},
           {QStringLiteral("listCustomColumns"), QStringLiteral("x")},
           {QStringLiteral("listNameSort"), QStringLiteral("1")}});
  EXPECT_TRUE(
      basis::UserDefaults::standard()->objectForKey(QStringLiteral("listViewSort")).isNull());
  EXPECT_EQ(Preferences::listCustomColumnDict(), (QMap<QString, QString>{}));
  EXPECT_EQ(Preferences::listViewNameSortChoice(), ListViewNameSortChoice::lastFirst);
}
