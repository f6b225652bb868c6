#include "RecordTestSupport.h"

#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Shared/Utilities/ManagedObjectAttributes.h"
#include "predicate/Predicate.h"

#include <gtest/gtest.h>

using namespace recordtest;

namespace {

using Filter = ContainerSubscriptionFilterType;

QStringList uids(const QList<std::shared_ptr<SyncableBookMO>>& mirrors) {
  QStringList out;
  for (const auto& m : mirrors) out.append(m->uid());
  out.sort();
  return out;
}

} // namespace

TEST(AccountBooks, FiltersLookupsAndPublication) {
  RecordFixture f;
  f.run([&] {
    auto a = f.account(kCardDAVServiceName);
    auto unsubscribed = f.book(a, QStringLiteral("U"));
    auto subscribed = f.book(a, QStringLiteral("S"));
    auto unchecked = f.book(a, QStringLiteral("X"));
    auto deleted = f.book(a, QStringLiteral("D"));
    subscribed->setSubscriptionSyncStatusInt(SubscriptionSyncStatus::incremental);
    unchecked->setSubscriptionSyncStatusInt(SubscriptionSyncStatus::initialSync);
    unchecked->setLocalIsUncheckedBool(true);
    f.context->deleteObject(deleted);

    EXPECT_EQ(uids(a->ownedContainersWithFilter(Filter::all)),
              (QStringList{QStringLiteral("S"), QStringLiteral("U"), QStringLiteral("X")}));
    EXPECT_EQ(uids(a->ownedContainersWithFilter(Filter::subscribed)),
              (QStringList{QStringLiteral("S"), QStringLiteral("X")}));
    EXPECT_EQ(uids(a->ownedContainersWithFilter(static_cast<Filter>(5))),
              (QStringList{QStringLiteral("S"), QStringLiteral("X")}));
    EXPECT_EQ(uids(a->ownedContainersWithFilter(Filter::subscribedAndChecked)),
              (QStringList{QStringLiteral("S")}));
    EXPECT_FALSE(a->ownedContainersMatchFilter(static_cast<Filter>(-1)));

    EXPECT_EQ(a->ownedContainerWithUID(QStringLiteral("S"))->uid(), QStringLiteral("S"));
    EXPECT_FALSE(a->ownedContainerWithUID(std::nullopt));
    auto noUid = f.insert<SyncableBookMO>(QStringLiteral("SyncableBook"));
    noUid->setOwnedBy(a);
    EXPECT_EQ(a->ownedContainerWithUID(std::nullopt), noUid);

    auto publisher = f.publisher();
    as<SyncableBookMO>(subscribed->objectInfo())->setPublishedToBonjour(publisher);
    EXPECT_FALSE(a->ownedContainersPublishedToService(a.get())) << "no publisher: none";
    EXPECT_TRUE(a->ownedContainersPublishedToService(nullptr)->isEmpty());
    EXPECT_EQ(uids(*a->ownedContainersPublishedToService(publisher.get())),
              (QStringList{QStringLiteral("S")}));
    EXPECT_EQ(a->servicesPublishedTo(), (QList<std::shared_ptr<CommonServiceMO>>{publisher}));
    EXPECT_EQ(a->containersOwnedByService().size(), 4) << "deleted books are not left out here";

    a->setAttachmentsToDeleteUnarchived(QStringList{QStringLiteral("a1")});
    EXPECT_EQ(a->attachmentsToDeleteUnarchived(), QStringList{QStringLiteral("a1")});
    a->setAttachmentsToDeleteUnarchived(QStringList{});
    EXPECT_TRUE(a->value(QStringLiteral("attachmentsToDelete")).isNull());
  });
}

TEST(AccountBooks, NotificationsOldestFirst) {
  RecordFixture f;
  f.run([&] {
    auto a = f.account(kExchangeServiceName);
    const auto notice = [&](const QString& owner, std::optional<basis::Date> created) {
      auto n = NotificationMO::makeNotificationOfType(
          static_cast<long long>(NotificationType::exchangeChange), a, f.context);
      n->setValue(QStringLiteral("ownerID"), owner);
      n->setValue(QStringLiteral("createTime"), created ? basis::Value(*created) : basis::Value());
      return n;
    };
    auto late = notice(QStringLiteral("Owner"), basis::Date(200));
    auto undated = notice(QStringLiteral("OWNER"), std::nullopt);
    notice(QStringLiteral("someone else"), basis::Date(100));
    EXPECT_EQ(a->notificationsForOwnerID(QStringLiteral("owner"), NotificationType::exchangeChange),
              (QList<std::shared_ptr<NotificationMO>>{undated, late}));
    EXPECT_TRUE(
        a->notificationsForOwnerID(std::nullopt, NotificationType::exchangeChange).isEmpty());
    EXPECT_TRUE(a->allNotificationsOfType(NotificationType::cardDAVChange).isEmpty());
    EXPECT_EQ(a->allNotificationsOfType(NotificationType::exchangeChange).size(), 3);
  });
}

TEST(AccountBooks, TaggingRules) {
  RecordFixture f;
  f.run([&] {
    auto a = f.account(kCardDAVServiceName);
    EXPECT_FALSE(a->getAutomationsWithCreateIfNeeded(false));
    const auto made = a->getAutomationsWithCreateIfNeeded(true);
    ASSERT_TRUE(made && made->size() == 1);
    auto second = a->createAutomationRule();
    EXPECT_EQ(second->value(QStringLiteral("sortOrder")), basis::Value(1));
    EXPECT_EQ(*a->getAutomationsWithCreateIfNeeded(false),
              (QList<std::shared_ptr<ServiceAutomationMO>>{made->first(), second}));

    auto& rule = *second;
    rule.setAutoTagsUnarchived(QStringList{QStringLiteral("work"), QStringLiteral("Émile"),
                                           QStringLiteral("alpha"), QStringLiteral("work")});
    EXPECT_EQ(
        *rule.autoTagsUnarchived(),
        (QStringList{QStringLiteral("alpha"), QStringLiteral("Émile"), QStringLiteral("work")}));
    rule.setCachedValue(QStringList{QStringLiteral("cached")}, ServiceAutomationMO::kAutoTags);
    EXPECT_EQ(*rule.autoTagsUnarchived(), QStringList{QStringLiteral("cached")});
    setArchivedValue(rule, basis::Value(basis::Value::Array{QStringLiteral("stored")}),
                     ServiceAutomationMO::kAutoTags);
    EXPECT_EQ(*rule.autoTagsUnarchived(), QStringList{QStringLiteral("stored")})
        << "a change of the attribute drops the cached list";

    EXPECT_FALSE(rule.isValid()) << "switched off";
    rule.setValue(QStringLiteral("autoTagItems"), true);
    EXPECT_FALSE(rule.isValid()) << "no predicate";
    rule.setAutoTagPredicateUnarchived(predicate::Predicate::andPredicate({}));
    EXPECT_TRUE(rule.isValid()) << "an empty compound passes";
    rule.setAutoTagPredicateUnarchived(
        predicate::Predicate::withFormat(QStringLiteral("firstName == 'a' AND lastName == ''")));
    EXPECT_FALSE(rule.isValid()) << "a comparison with empty text";
    rule.setAutoTagsUnarchived(std::nullopt);
    EXPECT_FALSE(rule.autoTagsUnarchived());
  });
}
