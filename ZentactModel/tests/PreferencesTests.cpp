#include "Fundex/Font/FontStringForm.h"
#include "ModelTestSupport.h"
#include "ZentactModel/Preferences/Preferences.h"
#include "basis/defaults/UserDefaults.h"
#include "basis/dispatch/TestLoop.h"
#include "basis/notify/NotificationCenter.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace zentact;

namespace {

using Keys = Preferences::PreferenceKeys;
using Change = PreferenceChange<Keys>;
using V = std::optional<basis::Value>;

basis::Value outside(const QString& key, const basis::Value& oldValue,
                     const basis::Value& newValue) {
  return basis::Value::Dictionary{
      {QStringLiteral("key"), key},
      {QStringLiteral("change"), basis::Value::Dictionary{{QStringLiteral("old"), oldValue},
                                                          {QStringLiteral("new"), newValue}}}};
}

using modeltest::ensureGuiApplication;

// Everything the four subjects send, in order.
struct Recorder {
  QStringList events;
  QList<Change> changes;
  basis::ObservationToken a = Preferences::preferenceDidChange().subscribe([this](const Change& c) {
    events.append(QStringLiteral("general ") + Preferences::rawValue(c.preferenceKey));
    changes.append(c);
  });
  basis::ObservationToken b = Preferences::listViewPreferencesDidChange().subscribe(
      [this](auto k) { events.append(QStringLiteral("list ") + Preferences::rawValue(k)); });
  basis::ObservationToken c = Preferences::smartGroupPreferencesDidChange().subscribe(
      [this](auto k) { events.append(QStringLiteral("smart ") + Preferences::rawValue(k)); });
  basis::ObservationToken d = Preferences::viewPreferencesDidChange().subscribe(
      [this](const PreferenceChange<Preferences::ViewPreferenceKeys>& v) {
        events.append(QStringLiteral("view ") + QString::number(v.value.has_value()));
      });
};

} // namespace

TEST(Preferences, KeysAndRawValues) {
  EXPECT_EQ(Preferences::preferenceKey(QStringLiteral("offline")), Keys::isAppOffline);
  EXPECT_FALSE(Preferences::preferenceKey(QStringLiteral("isAppOffline")));
  EXPECT_EQ(Preferences::rawValue(Keys::showContactActionsInCardView),
            QStringLiteral("showContactActionsInList"));
  EXPECT_EQ(Preferences::rawValue(Keys::showContactActionsInListView),
            QStringLiteral("showContactActionsInListView"));
  EXPECT_EQ(Preferences::rawValue(Keys::autoLinkCards), QStringLiteral("autoLinkCards"));
  EXPECT_EQ(Preferences::allPreferenceKeys().size(), 67);
  EXPECT_EQ(Preferences::allPreferenceKeys().last(), Keys::autoLinkCards);
  EXPECT_EQ(Preferences::listViewPreferenceKey(QStringLiteral("listNameSort")),
            Preferences::ListViewPreferenceKeys::listViewNameSortChoice);
}

TEST(Preferences, OutsideChangesReachTheirSubjects) {
  basis::TestLoop loop;
  Recorder r;
  ensureGuiApplication();
  Preferences::shared().initialize();
  auto& center = basis::NotificationCenter::defaultCenter();
  const QString name = QStringLiteral("userDefaultChanged");
  center.post(name, nullptr, outside(QStringLiteral("offline"), true, basis::Value()));
  center.post(name, nullptr, outside(QStringLiteral("listNameSort"), 1, 2));
  center.post(name, nullptr, outside(QStringLiteral("sourceListFont"), 1, 2));
  center.post(name, nullptr, outside(QStringLiteral("tagListSort"), 1, 2));
  center.post(name, nullptr, basis::Value::Dictionary{{QStringLiteral("change"), 1}});
  center.post(name, nullptr,
              basis::Value::Dictionary{{QStringLiteral("key"), QStringLiteral("filterBar")}});
  // A bare write of a key whose cache the initialisation filled comes back as well.
  basis::UserDefaults::standard()->set(QStringLiteral("autoComplete"), false);
  basis::UserDefaults::standard()->removeObject(QStringLiteral("autoComplete"));
  loop.drain();
  EXPECT_EQ(
      r.events,
      (QStringList{QStringLiteral("general offline"), QStringLiteral("list listNameSort"),
                   QStringLiteral("general sourceListFont"), QStringLiteral("view 0"),
                   QStringLiteral("general filterBar"), QStringLiteral("general autoComplete"),
                   QStringLiteral("general autoComplete")}));
  ASSERT_EQ(r.changes.size(), 5);
  EXPECT_EQ(r.changes[0].oldValue, V(true));
  EXPECT_TRUE(r.changes[0].value && r.changes[0].value->isNull())
      << "a removed key arrives as null";
  EXPECT_TRUE(r.changes[0].hasEffectiveValueChange());
  EXPECT_FALSE(r.changes[2].oldValue || r.changes[2].value) << "no change entry: both absent";
}

TEST(Preferences, WritesPublishOnlyEffectiveChanges) {
  Recorder r;
  EXPECT_FALSE(Preferences::publishWrite(Keys::confirmFieldDeletion, V(true), V(true)));
  EXPECT_TRUE(Preferences::publishWrite(Keys::confirmFieldDeletion, V(true), V(false)));
  EXPECT_TRUE(Preferences::publishWrite(Keys::lastDevicePushToken, std::nullopt, V("a")));
  EXPECT_FALSE(Preferences::publishWrite(Keys::lastDevicePushToken, std::nullopt, std::nullopt));
  ASSERT_EQ(r.changes.size(), 2);
  EXPECT_EQ(r.changes[1].oldValue, std::nullopt);
  EXPECT_EQ(r.changes[1].value, V("a"));
}

TEST(Preferences, ChangeComparisons) {
  const basis::Value null;
  struct Case {
    V oldValue, value;
    bool effective;
  };
  const std::vector<Case> cases = {
      {std::nullopt, V(null), false}, {V(null), V(false), true}, {V(true), V(true), false},
      {V("a"), V("a"), false},        {V(1), V(2), true},        {V("a"), std::nullopt, true}};
  for (const Case& c : cases)
    EXPECT_EQ((Change{Keys::showFilterBar, c.oldValue, c.value}.hasEffectiveValueChange()),
              c.effective);
  EXPECT_EQ((Change{Keys::showFilterBar, V(1), V("a")}),
            (Change{Keys::showFilterBar, V(2), V("a")}));
  EXPECT_NE((Change{Keys::showFilterBar, {}, V("a")}), (Change{Keys::showFilterBar, {}, V(true)}));
  EXPECT_NE((Change{Keys::showFilterBar, {}, V("a")}),
            (Change{Keys::showNotesIndicator, {}, V("a")}));
}

namespace {

// Puts back, through the preferences themselves, what a test wrote, so that later tests
// read the defaults again and their recorders see no leftover outside change.
class PreferenceValues : public ::testing::Test {
protected:
  void TearDown() override {
    Preferences::setShowUnsubscribedAddressBooks(true);
    Preferences::setLastDevicePushToken(std::nullopt);
    Preferences::setMeCardUIDs(std::nullopt);
    Preferences::setDefaultNameOrder(NameOrderType::firstLast);
    Preferences::setInfoCardLayout(InfoCardLayout::stacked);
    Preferences::setUpcomingEventGroupingRangeDays(7);
    Preferences::setCurrentTimeZoneIdentifier(QString());
  }
};

} // namespace

TEST_F(PreferenceValues, FreshDomainReadsTheDefaults) {
  EXPECT_FALSE(Preferences::isAppOffline());
  EXPECT_FALSE(Preferences::initialWelcomeDisplayed());
  EXPECT_EQ(Preferences::userStaggerGroup(), -1);
  EXPECT_TRUE(Preferences::showUnsubscribedAddressBooks());
  EXPECT_TRUE(Preferences::autoLinkCards());
  EXPECT_EQ(Preferences::updateAfterHours(), 0);
  EXPECT_EQ(Preferences::openMapsChoice(), OpenMapsChoiceType::appleMaps);
  EXPECT_EQ(Preferences::activeContactView(), ViewControlSegmentType::columnView);
  EXPECT_EQ(Preferences::currentTimeZoneIdentifier(), QString());
  EXPECT_FALSE(Preferences::lastDevicePushToken());
  EXPECT_FALSE(Preferences::defaultAddressFormat());
  EXPECT_FALSE(Preferences::meCardUIDs());
  EXPECT_TRUE(Preferences::showFilterBar());
  EXPECT_FALSE(Preferences::useAddressBookColorForNames());
  EXPECT_EQ(Preferences::alwaysUseMode(), AppAppearanceStyle::followSystem);
  EXPECT_EQ(Preferences::infoPhotoSize(), InfoPhotoSize::small);
  EXPECT_EQ(Preferences::infoCardLayout(), InfoCardLayout::stacked);
  EXPECT_EQ(Preferences::defaultNameOrder(), NameOrderType::firstLast);
  EXPECT_EQ(Preferences::phoneDisplayFormatStyle(), PhoneDisplayFormatStyle::minimal);
  EXPECT_EQ(Preferences::upcomingEventGroupingRangeDays(), 7);
  EXPECT_TRUE(Preferences::sortUsesPhoneticNames());
  EXPECT_FALSE(Preferences::includeBirthdaysForDeceasedContacts());
}

TEST_F(PreferenceValues, KeyNamesAreTheStoredKeys) {
  EXPECT_EQ(Preferences::showUnsubscribedAddressBooksKeyName(), QStringLiteral("browseBooks"));
  EXPECT_EQ(Preferences::isAppOfflineKeyName(), QStringLiteral("offline"));
  EXPECT_EQ(Preferences::showFilterBarKeyName(), QStringLiteral("filterBar"));
  EXPECT_EQ(Preferences::groupUpcomingBirthdaysKeyName(), QStringLiteral("groupUpcomingBirthdays"));
  EXPECT_EQ(Preferences::upcomingBirthdayGroupingRangeDaysKeyName(),
            Preferences::upcomingEventGroupingRangeDaysKeyName());
}

TEST_F(PreferenceValues, WritesStoreUnderTheKeyAndPublishEffectiveChanges) {
  Recorder r;
  Preferences::setShowUnsubscribedAddressBooks(false);
  Preferences::setShowUnsubscribedAddressBooks(false);
  EXPECT_EQ(basis::UserDefaults::standard()->objectForKey(QStringLiteral("browseBooks")),
            basis::Value(false));
  Preferences::setLastDevicePushToken(QStringLiteral("a"));
  Preferences::setLastDevicePushToken(std::nullopt);
  Preferences::setMeCardUIDs(QStringList{QStringLiteral("u1"), QStringLiteral("u2")});
  Preferences::setMeCardUIDs(QStringList{QStringLiteral("u1"), QStringLiteral("u2")});
  Preferences::setDefaultNameOrder(NameOrderType::lastFirst);
  Preferences::setInfoCardLayout(InfoCardLayout::stacked);
  EXPECT_EQ(Preferences::meCardUIDs(), (QStringList{QStringLiteral("u1"), QStringLiteral("u2")}));
  EXPECT_EQ(Preferences::defaultNameOrder(), NameOrderType::lastFirst);
  EXPECT_EQ(r.events, (QStringList{QStringLiteral("general browseBooks"),
                                   QStringLiteral("general lastDevicePushToken"),
                                   QStringLiteral("general lastDevicePushToken"),
                                   QStringLiteral("general meCardUIDs"),
                                   QStringLiteral("general defaultNameOrder")}));
  ASSERT_EQ(r.changes.size(), 5);
  EXPECT_EQ(r.changes[0].oldValue, V(true));
  EXPECT_EQ(r.changes[0].value, V(false));
  EXPECT_EQ(r.changes[1].oldValue, std::nullopt) << "absent stays absent, never null";
  EXPECT_EQ(r.changes[1].value, V("a"));
  EXPECT_EQ(r.changes[2].value, std::nullopt);
  EXPECT_EQ(r.changes[4].value, V(basis::Value(2ULL)));
}

TEST_F(PreferenceValues, UpcomingRangeKeepsToTheAllowedCounts) {
  for (const auto& [days, normalized] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {1, 1}, {5, 5}, {6, 7}, {7, 7}, {14, 14}, {0, 7}, {-3, 7}, {30, 7}})
    EXPECT_EQ(Preferences::normalizedUpcomingBirthdayGroupingRangeDays(days), normalized) << days;

  Recorder r;
  Preferences::setUpcomingEventGroupingRangeDays(9); // 7 stored before
  EXPECT_EQ(Preferences::upcomingEventGroupingRangeDays(), 7);
  Preferences::setUpcomingBirthdayGroupingRangeDays(3);
  Preferences::setUpcomingEventGroupingRangeDays(3);
  EXPECT_EQ(Preferences::upcomingBirthdayGroupingRangeDays(), 3);
  ASSERT_EQ(r.changes.size(), 2);
  EXPECT_EQ(r.changes[0].oldValue, V(9)) << "the rejected count, not the earlier one";
  EXPECT_EQ(r.changes[0].value, V(7));
  EXPECT_EQ(r.changes[1].preferenceKey, Keys::upcomingEventGroupingRangeDays);
  EXPECT_EQ(r.changes[1].value, V(3));
}

TEST_F(PreferenceValues, DemoModeIsAlwaysOff) {
  basis::UserDefaults::standard()->set(QStringLiteral("enableDemoMode"), true);
  EXPECT_FALSE(Preferences::enableDemoMode());
  basis::UserDefaults::standard()->removeObject(QStringLiteral("enableDemoMode"));
}

TEST_F(PreferenceValues, TimeZoneFallsBackToTheSystemZone) {
  EXPECT_EQ(Preferences::currentTimeZone().identifier(), basis::TimeZone::system().identifier());
  Preferences::setCurrentTimeZoneIdentifier(QStringLiteral("Nowhere/Atlantis"));
  EXPECT_EQ(Preferences::currentTimeZone().identifier(), basis::TimeZone::system().identifier());
  EXPECT_EQ(Preferences::currentTimeZoneIdentifier(), QStringLiteral("Nowhere/Atlantis"));

  const auto tokyo = basis::TimeZone::withIdentifier(QStringLiteral("Asia/Tokyo"));
  ASSERT_TRUE(tokyo);
  Recorder r;
  Preferences::setCurrentTimeZone(*tokyo);
  Preferences::setCurrentTimeZone(*tokyo);
  EXPECT_EQ(Preferences::currentTimeZone().identifier(), QStringLiteral("Asia/Tokyo"));
  ASSERT_EQ(r.changes.size(), 1);
  EXPECT_EQ(r.changes[0].preferenceKey, Keys::currentTimeZoneIdentifier);
  EXPECT_EQ(r.changes[0].oldValue, V("Nowhere/Atlantis"));
  EXPECT_EQ(r.changes[0].value, V("Asia/Tokyo"));
}

TEST_F(PreferenceValues, FontsReadTheirStringFormAndPublishRealChanges) {
  ensureGuiApplication();
  basis::TestLoop loop; // takes the outside-change posts of the bare writes below
  auto& defaults = *basis::UserDefaults::standard();
  const QFont systemSized = fonts::systemFont(fonts::systemFontSize());
  EXPECT_EQ(Preferences::sourceListFont(), systemSized);

  defaults.set(QStringLiteral("infoPanelFont"), QStringLiteral("b/15"));
  EXPECT_EQ(Preferences::infoPanelFont(), fonts::systemFont(15, fonts::SystemFontWeight::bold));
  defaults.set(QStringLiteral("contactFont"), QStringLiteral(""));
  EXPECT_EQ(Preferences::defaultContactFont(), systemSized);
  defaults.set(QStringLiteral("contactFont"), 12);
  EXPECT_EQ(Preferences::defaultContactFont(), systemSized);

  Recorder r;
  const QFont bold = fonts::systemFont(15, fonts::SystemFontWeight::bold);
  Preferences::setInfoPanelFont(bold);
  Preferences::setSourceListFont(bold);
  EXPECT_EQ(defaults.objectForKey(QStringLiteral("sourceListFont")), basis::Value("b/15"));
  EXPECT_EQ(r.events, QStringList{QStringLiteral("general sourceListFont")});
  ASSERT_EQ(r.changes.size(), 1);
  EXPECT_EQ(r.changes[0].value, V("b/15"));

  // Removed behind the wrappers' back, so that their caches forget the values too.
  defaults.removeObject(QStringLiteral("sourceListFont"));
  defaults.removeObject(QStringLiteral("infoPanelFont"));
  defaults.removeObject(QStringLiteral("contactFont"));
}
