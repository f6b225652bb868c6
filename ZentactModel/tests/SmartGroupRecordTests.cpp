#include "RecordTestSupport.h"

#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace recordtest;

namespace {

struct GroupFixture : RecordFixture {
  std::shared_ptr<BookSmartGroupMO> group(const QString& title = QStringLiteral("G")) {
    auto g = insert<BookSmartGroupMO>(QStringLiteral("BookSmartGroup"));
    g->setValue(SmartGroupAttribute::title(), title);
    return g;
  }
  ContainerIdentityInfo identity(const std::shared_ptr<BookMO>& book) {
    return ContainerIdentityInfo::fromContainer(*book);
  }
};

} // namespace

TEST(SmartGroupRecord, ArchivedViewsReadTheirShapeOrNone) {
  GroupFixture f;
  f.run([&] {
    auto g = f.group();
    EXPECT_EQ(g->uniqueId(), QString());
    EXPECT_FALSE(g->containerSetInfoUnarchived());

    const auto predicate =
        predicate::Predicate::withFormat(QStringLiteral("lastName == 'Lovelace'"), {});
    g->setPredicateUnarchived(predicate);
    ASSERT_TRUE(g->predicateUnarchived());
    EXPECT_TRUE(g->predicateUnarchived()->isEqual(*predicate));
    setArchivedValue(*g, basis::Value(QStringLiteral("not a predicate")),
                     SmartGroupAttribute::predicate());
    EXPECT_FALSE(g->predicateUnarchived());

    g->setContainerLegacyUIDsUnarchived(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(g->containerLegacyUIDsUnarchived(), (QStringList{"a", "b"}));
    EXPECT_TRUE(g->containersLegacyiOSSetMap().isEmpty());
    g->setContainersLegacyiOSSetMap({{QStringLiteral("set"), {QStringLiteral("c")}}});
    EXPECT_FALSE(g->containerLegacyUIDsUnarchived()) << "one attribute, two shapes";
    EXPECT_EQ(g->containersLegacyiOSSetMap().value(QStringLiteral("set")), QStringList{"c"});

    g->setExcludedCollectionUIDsUnarchived(QStringList{QStringLiteral("local")});
    EXPECT_EQ(g->excludedCollectionUIDsUnarchived(), QStringList{"local"});
    setArchivedValue(*g, basis::Value(basis::Value::Array{1, QStringLiteral("x")}),
                     SmartGroupAttribute::excludedCollectionUIDs());
    EXPECT_FALSE(g->excludedCollectionUIDsUnarchived());

    g->setPreferencesUnarchived(basis::Value::Dictionary{{QStringLiteral("viewPrefs"), 3}});
    EXPECT_EQ(g->preferencesUnarchived()->value(QStringLiteral("viewPrefs")), basis::Value(3));
    g->setPreferencesUnarchived(basis::Value::Dictionary{});
    EXPECT_FALSE(g->unsafeInternalPreferences()) << "an empty dictionary stores no value";

    g->didModifyLocally();
    EXPECT_TRUE(g->lastModifiedDate());
  });
}

TEST(SmartGroupRecord, RememberedBooks) {
  GroupFixture f;
  f.run([&] {
    auto account = f.account(kServiceCardDAV, QStringLiteral("A"));
    auto one = f.book(account, QStringLiteral("B1"));
    auto two = f.book(account, QStringLiteral("B2"));
    auto other = f.book(account, QStringLiteral("B3"));
    one->setTitleStr(QStringLiteral("One"));
    two->setTitleStr(QStringLiteral("Two"));
    other->setTitleStr(QStringLiteral("Other"));
    auto g = f.group();
    g->setContainerSetInfoUnarchived(QList{f.identity(one), f.identity(two), f.identity(one)});
    ASSERT_EQ(g->containerSetInfoUnarchived()->size(), 3);
    EXPECT_TRUE(g->doesContainerSetContain(*one));
    EXPECT_FALSE(g->doesContainerSetContain(*other));
    EXPECT_EQ(g->filterCalendarsContainedInSet({other, two, one}), (QList{two, one}));

    EXPECT_FALSE(g->removeContainerIdentityFromSet(f.identity(other)));
    EXPECT_EQ(g->containerSetInfoUnarchived()->size(), 3) << "no match changes nothing";
    EXPECT_TRUE(g->removeContainerIdentityFromSet(f.identity(one)));
    EXPECT_EQ(*g->containerSetInfoUnarchived(), QList{f.identity(two)}) << "both entries go";
    EXPECT_TRUE(g->removeContainerIdentityFromSet(f.identity(two)));
    EXPECT_FALSE(g->containerSetInfoUnarchived()) << "the last one stores no value";

    const auto infos = SmartGroupMO::getContainedInfosFromContainerUIDs(
        {QStringLiteral("B2"), QStringLiteral("NONE"), QStringLiteral("B1")}, f.context);
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos[0].containerUID, QStringLiteral("B2"));
    EXPECT_EQ(infos[1].containerUID, QStringLiteral("B1"));

    // A set holding something else reads as none as a whole.
    setArchivedValue(*g, basis::Value(basis::Value::Array{QStringLiteral("B1")}),
                     SmartGroupAttribute::containerSetInfo());
    EXPECT_FALSE(g->containerSetInfoUnarchived());
  });
}

TEST(SmartGroupRecord, EqualityAndDisplayOrder) {
  GroupFixture f;
  f.run([&] {
    auto account = f.account(kServiceCardDAV, QStringLiteral("A"));
    auto book = f.book(account, QStringLiteral("B1"));
    auto a = f.group(QStringLiteral("Same"));
    auto b = f.group(QStringLiteral("Same"));
    b->setPreferencesUnarchived(basis::Value::Dictionary{{QStringLiteral("viewIndex"), 1}});
    b->didModifyLocally();
    EXPECT_TRUE(a->isEqualToMO(*b)) << "preferences and cloud state take no part";
    b->setContainerSetInfoUnarchived(QList{f.identity(book)});
    EXPECT_FALSE(a->isEqualToMO(*b));

    // Sort order first, unless one is the largest value.
    auto z = f.group(QStringLiteral("Z"));
    auto y = f.group(QStringLiteral("Y"));
    z->setSortOrderInt(1);
    y->setSortOrderInt(2);
    EXPECT_TRUE(SmartGroupMO::displaySort(*z, *y));
    y->setSortOrderInt(std::numeric_limits<long long>::max());
    EXPECT_TRUE(SmartGroupMO::displaySort(*y, *z)) << "by title";

    // Equal order and title: more remembered books, then more exclusions, come first.
    EXPECT_TRUE(SmartGroupMO::displaySort(*b, *a));
    a->setExcludedCollectionUIDsUnarchived(QStringList{QStringLiteral("local")});
    b->setContainerSetInfoUnarchived(std::nullopt);
    EXPECT_TRUE(SmartGroupMO::displaySort(*a, *b));
    a->setExcludedCollectionUIDsUnarchived(std::nullopt);
    EXPECT_FALSE(SmartGroupMO::displaySort(*a, *b));
    EXPECT_FALSE(SmartGroupMO::displaySort(*b, *a));
  });
}

TEST(SmartGroupRecord, KeysAndNames) {
  using K = SmartGroupSavedPreferenceKey;
  EXPECT_EQ(smartGroupSavedPreferenceKeyFromText(QStringLiteral("open nodes")), K::openNodes);
  EXPECT_EQ(smartGroupSavedPreferenceKeyFromText(QStringLiteral("viewIndex")), K::viewIndex);
  EXPECT_EQ(smartGroupSavedPreferenceKeyFromText(QStringLiteral("anything")), K::viewPreferences);
  EXPECT_EQ(SmartGroupAttribute::nonCopyableAttributes(),
            (QStringList{"uid", "lastModifiedDate", "lastSyncDate", "lastActivationDate",
                         "isMarkedDeleted", "cloudKitData"}));
}
