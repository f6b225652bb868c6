#include "ZentactModel/Preferences/SharedPreferences.h"
#include "basis/defaults/UserDefaults.h"

#include <gtest/gtest.h>

using namespace zentact;

namespace {

using SP = SharedPreferences;
using K = SP::SharedPreferenceKeys;
using Change = SP::SharedPreferenceChange;
using V = std::optional<basis::Value>;

std::shared_ptr<basis::UserDefaults> suite() {
  return basis::UserDefaults::suite(SP::groupContainerIdentifier());
}
std::shared_ptr<basis::UserDefaults> standard() {
  return basis::UserDefaults::standard();
}

// Both domains start and end without any shared key or migration marker.
class SharedPrefs : public ::testing::Test {
protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    for (const auto& domain : {suite(), standard()}) {
      for (K key : SP::allCases()) domain->removeObject(SP::rawValue(key));
      domain->removeObject(SP::kDidMigrateFromStandardKey);
      domain->removeObject(SP::kPromotedAppControllerPrefsKey);
    }
  }
  QList<Change> changes;
  basis::ObservationToken token =
      SP::preferenceDidChange().subscribe([this](const Change& c) { changes.append(c); });
};

} // namespace

TEST_F(SharedPrefs, KeysDefaultsAndKeyNames) {
  EXPECT_EQ(SP::groupContainerIdentifier(), QStringLiteral("Q7MX2KD5TL.com.ostrel.zentact"));
  ASSERT_EQ(SP::allCases().size(), 20);
  EXPECT_EQ(SP::allCases().last(), K::automationActivityAccessEnabled);
  EXPECT_EQ(SP::sharedPreferenceKey(QStringLiteral("Contacts.ExcludedCollectionIDs")),
            K::contactsExcludedCollectionIDs);
  EXPECT_FALSE(SP::sharedPreferenceKey(QStringLiteral("contacts.excludedCollectionIDs")));
  EXPECT_FALSE(SP::sharedPreferenceKey(QStringLiteral("activeSmartGroupUID")));
  EXPECT_EQ(SP::preferredVCardVersionKeyName(), QStringLiteral("vcardVersion"));
  EXPECT_EQ(SP::activeSmartGroupUIDKeyName(), QStringLiteral("smartGroup"));
  EXPECT_EQ(SP::unfilteredSmartGroupPreferencesKeyName(), QStringLiteral("unfilteredPrefs"));

  EXPECT_FALSE(SP::initialSyncPerformed());
  EXPECT_EQ(SP::logLevel(), LoggingLevel::detailed);
  EXPECT_TRUE(SP::reportCrashes());
  EXPECT_FALSE(SP::reportAnalytics());
  EXPECT_EQ(SP::preferredVCardVersion(), 3);
  EXPECT_TRUE(SP::vCardExportNotes());
  EXPECT_TRUE(SP::convertHTMLToPlainText());
  EXPECT_TRUE(SP::automationActivityAccessEnabled());
  EXPECT_FALSE(SP::popularContacts());
  EXPECT_FALSE(SP::customLabelHistory());
  EXPECT_FALSE(SP::unfilteredSmartGroupPreferences());
}

TEST_F(SharedPrefs, WritesLiveInTheSuiteAndPublishRealChanges) {
  SP::setConfirmSharedChanges(false); // the default, key absent: nothing to tell
  SP::setPreferredVCardVersion(4);
  SP::setPreferredVCardVersion(4);
  EXPECT_EQ(suite()->objectForKey(QStringLiteral("vcardVersion")), basis::Value(4));
  EXPECT_TRUE(standard()->objectForKey(QStringLiteral("vcardVersion")).isNull());

  const QStringList ab = {QStringLiteral("a"), QStringLiteral("b")};
  SP::setPopularContacts(ab);
  SP::setPopularContacts(QStringList{QStringLiteral("b"), QStringLiteral("a")});
  SP::setPopularContacts(std::nullopt);
  EXPECT_TRUE(suite()->objectForKey(QStringLiteral("popularContacts")).isNull());

  QMap<QString, QStringList> history;
  history.insert(QStringLiteral("phone"), {QStringLiteral("boat")});
  history.insert(QStringLiteral("email"), {QStringLiteral("club")});
  SP::setCustomLabelHistory(history);
  QMap<QString, QStringList> sameInOtherOrder;
  sameInOtherOrder.insert(QStringLiteral("email"), {QStringLiteral("club")});
  sameInOtherOrder.insert(QStringLiteral("phone"), {QStringLiteral("boat")});
  SP::setCustomLabelHistory(sameInOtherOrder);
  EXPECT_EQ(SP::customLabelHistory(), history);

  SP::setLogLevel(static_cast<LoggingLevel>(9));
  EXPECT_EQ(static_cast<int>(SP::logLevel()), 9) << "clamping belongs to the logging set-up";

  ASSERT_EQ(changes.size(), 6);
  EXPECT_EQ(changes[0].preferenceKey, K::preferredVCardVersion);
  EXPECT_EQ(changes[0].oldValue, V(3));
  EXPECT_EQ(changes[0].value, V(4));
  EXPECT_EQ(changes[2].value, V(basis::Value::Array{QStringLiteral("b"), QStringLiteral("a")}))
      << "another order is another list";
  EXPECT_EQ(changes[3].oldValue, changes[2].value);
  EXPECT_EQ(changes[3].value, std::nullopt);
  EXPECT_EQ(changes[4].preferenceKey, K::customLabelHistory);
  EXPECT_EQ(changes[5].value, V(9));

  // Another process of the group writes behind this one's back: the next read sees it.
  suite()->set(QStringLiteral("vcardVersion"), 2);
  EXPECT_EQ(SP::preferredVCardVersion(), 2);
}

TEST_F(SharedPrefs, ChangeEqualityLooksAtKeyAndNewValue) {
  const struct {
    Change a, b;
    bool equal;
  } cases[] = {
      {{K::logLevel, V(1), V(2)}, {K::logLevel, V(0), V(2)}, true},
      {{K::logLevel, {}, V(2)}, {K::reportCrashes, {}, V(2)}, false},
      {{K::reportCrashes, {}, V(true)}, {K::reportCrashes, {}, std::nullopt}, false},
      {{K::reportCrashes, {}, std::nullopt}, {K::reportCrashes, V(true), std::nullopt}, true},
      {{K::popularContacts, {}, V(basis::Value::Array{QStringLiteral("a")})},
       {K::popularContacts, {}, V(basis::Value::Array{QStringLiteral("a")})},
       true},
      {{K::defaultAddressBookUID, {}, V("a")}, {K::defaultAddressBookUID, {}, V(true)}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal);
}

TEST_F(SharedPrefs, AccessByPropertyName) {
  EXPECT_TRUE(SP::respondsToKey(QStringLiteral("activeSmartGroupUID")));
  EXPECT_FALSE(SP::respondsToKey(QStringLiteral("smartGroup")));
  EXPECT_TRUE(SP::setValueForKey(QStringLiteral("logLevel"), 4));
  EXPECT_EQ(SP::valueForKey(QStringLiteral("logLevel")), basis::Value(4));
  EXPECT_FALSE(SP::setValueForKey(QStringLiteral("customLabelHistory"), QStringLiteral("x")));
  EXPECT_TRUE(
      SP::setValueForKey(QStringLiteral("customLabelHistory"),
                         basis::Value::Dictionary{
                             {QStringLiteral("phone"), basis::Value::Array{QStringLiteral("x")}}}));
  EXPECT_EQ(SP::customLabelHistory()->value(QStringLiteral("phone")), QStringList{"x"});
  EXPECT_TRUE(SP::valueForKey(QStringLiteral("activeSmartGroupUID")).isNull());
}

TEST_F(SharedPrefs, HostMigrationCopiesOnceAndReplaces) {
  standard()->set(QStringLiteral("vcardVersion"), 4);                  // promoted
  standard()->set(QStringLiteral("smartGroup"), QStringLiteral("SG")); // copied in full
  standard()->set(QStringLiteral("popularContacts"), basis::Value::Array{QStringLiteral("p")});
  suite()->set(QStringLiteral("vcardVersion"), 2);
  suite()->set(QStringLiteral("smartGroup"), QStringLiteral("old"));
  suite()->set(QStringLiteral("vcardNotes"), false); // absent at home: stays

  SP::migrateToAppGroupSuiteFromHostIfNeeded();
  EXPECT_EQ(suite()->objectForKey(QStringLiteral("vcardVersion")), basis::Value(4));
  EXPECT_EQ(suite()->objectForKey(QStringLiteral("smartGroup")), basis::Value("SG"));
  EXPECT_EQ(suite()->objectForKey(QStringLiteral("popularContacts")),
            basis::Value(basis::Value::Array{QStringLiteral("p")}));
  EXPECT_EQ(suite()->objectForKey(QStringLiteral("vcardNotes")), basis::Value(false));
  EXPECT_TRUE(suite()->boolForKey(SP::kDidMigrateFromStandardKey));
  EXPECT_TRUE(suite()->boolForKey(SP::kPromotedAppControllerPrefsKey));
  EXPECT_EQ(standard()->objectForKey(QStringLiteral("vcardVersion")), basis::Value(4))
      << "the originals stay";

  standard()->set(QStringLiteral("vcardVersion"), 1);
  SP::migrateToAppGroupSuiteFromHostIfNeeded();
  EXPECT_EQ(suite()->objectForKey(QStringLiteral("vcardVersion")), basis::Value(4));
  EXPECT_TRUE(changes.isEmpty()) << "copying publishes nothing";
}

TEST_F(SharedPrefs, HostMigrationWithOnlyThePromotedPassDone) {
  suite()->set(SP::kPromotedAppControllerPrefsKey, true);
  standard()->set(QStringLiteral("vcardVersion"), 4);
  standard()->set(QStringLiteral("initialSync"), true);
  suite()->set(QStringLiteral("vcardVersion"), 2);
  SP::migrateToAppGroupSuiteFromHostIfNeeded();
  EXPECT_EQ(suite()->objectForKey(QStringLiteral("vcardVersion")), basis::Value(4))
      << "the full copy replaces too";
  EXPECT_EQ(suite()->objectForKey(QStringLiteral("initialSync")), basis::Value(true));
  EXPECT_TRUE(suite()->boolForKey(SP::kDidMigrateFromStandardKey));
}

TEST_F(SharedPrefs, GapFillingNeverReplacesAndMarksNothing) {
  standard()->set(QStringLiteral("vcardVersion"), 4);
  standard()->set(QStringLiteral("smartGroup"), QStringLiteral("SG"));
  standard()->set(QStringLiteral("reportCrashes"), false);
  suite()->set(QStringLiteral("vcardVersion"), 2);
  suite()->set(QStringLiteral("smartGroup"), QStringLiteral("kept"));
  for (int run = 0; run < 2; ++run) {
    SP::migrateToAppGroupSuiteIfNeeded();
    EXPECT_EQ(suite()->objectForKey(QStringLiteral("vcardVersion")), basis::Value(2));
    EXPECT_EQ(suite()->objectForKey(QStringLiteral("smartGroup")), basis::Value("kept"));
    EXPECT_EQ(suite()->objectForKey(QStringLiteral("reportCrashes")), basis::Value(false));
    EXPECT_TRUE(suite()->objectForKey(SP::kDidMigrateFromStandardKey).isNull());
    EXPECT_TRUE(suite()->objectForKey(SP::kPromotedAppControllerPrefsKey).isNull());
  }
}
