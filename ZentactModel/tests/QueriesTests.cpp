#include "RecordTestSupport.h"

#include "ZentactModel/Entities/OtherRecords.h"
#include "ZentactModel/Shared/Queries/Queries.h"
#include "ZentactModel/Shared/Queries/QueriesBindings.h"

#include <gtest/gtest.h>

using namespace zentact;
using recordtest::RecordFixture;

namespace {

template <class T>
QStringList uids(const QList<std::shared_ptr<T>>& list) {
  QStringList out;
  for (const auto& o : list) {
    if (const auto record = std::dynamic_pointer_cast<CommonDataMO>(o))
      out.append(record->uid());
    else
      out.append(o->value(QStringLiteral("uid")).toString().value_or(QString()));
  }
  return out;
}

class QueriesTest : public ::testing::Test {
protected:
  void TearDown() override { Queries::resetBonjourPublisherID(); }
  RecordFixture f;
};

} // namespace

TEST_F(QueriesTest, AccountsByUIDAndNameTrimAndRefuseBlanks) {
  f.run([&] {
    f.account(kServiceCardDAV, QStringLiteral("ACC-1"));
    f.account(kServiceExchange, QStringLiteral("ACC-2"));
    EXPECT_EQ(Queries::remoteServiceForUID(QStringLiteral(" \n\t"), f.context), nullptr);
    EXPECT_EQ(Queries::remoteServiceForUID(std::nullopt, f.context), nullptr);
    const auto found = Queries::remoteServiceForUID(QStringLiteral("  ACC-2\n"), f.context);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->uid(), QStringLiteral("ACC-2"));
    EXPECT_EQ(uids(Queries::remoteServicesForName(kServiceCardDAV, f.context)),
              QStringList{QStringLiteral("ACC-1")});
    EXPECT_TRUE(Queries::remoteServicesForName(std::nullopt, f.context).isEmpty());
    EXPECT_EQ(Queries::remoteServices(f.context).size(), 2);
    // The binding the account code installs answers the same.
    EXPECT_EQ(makeAccountQueries()->remoteServicesForName(kServiceExchange, f.context).size(), 1);
  });
}

TEST_F(QueriesTest, ContainersByUIDAndOwner) {
  f.run([&] {
    const auto account = f.account(kServiceCardDAV, QStringLiteral("ACC"));
    const auto first = f.book(nullptr, QStringLiteral("B"));
    const auto second = f.book(nullptr, QStringLiteral("B"));
    const auto owned = f.book(account, QStringLiteral("B"));
    ASSERT_TRUE(f.context->save());

    // No account: the later mirror of this Mac in fetch order.
    const auto local = Queries::syncableContainerForUID(QStringLiteral("B"), nullptr, f.context);
    EXPECT_EQ(local, second->objectInfo());
    EXPECT_NE(local, first->objectInfo());

    // Another object with the owner's uid still matches.
    const auto other = f.account(kServiceCardDAV, QStringLiteral("ACC"));
    EXPECT_EQ(Queries::syncableContainerForUID(QStringLiteral("B"), other, f.context),
              owned->objectInfo());
    EXPECT_EQ(Queries::syncableContainerForUID(std::nullopt, nullptr, f.context), nullptr);

    // Not owned by "no account": only the account's mirrors remain.
    const auto remaining =
        Queries::syncableContainersForUID(QStringLiteral("B"), nullptr, f.context);
    ASSERT_EQ(remaining.size(), 1);
    EXPECT_EQ(remaining.first(), owned->objectInfo());
    EXPECT_EQ(Queries::syncableContainersForUID(QStringLiteral("B"), account, f.context).size(), 2);
    EXPECT_EQ(Queries::allSyncableContainersOnMyMac(f.context).size(), 2);
  });
}

TEST_F(QueriesTest, EnabledBooksLeaveOutDisabledAndPendingAccounts) {
  f.run([&] {
    const auto disabled = f.account(kServiceCardDAV, QStringLiteral("OFF"));
    disabled->setServiceEnabledBool(false);
    const auto pending = f.account(kServiceCardDAV, QStringLiteral("PENDING"));
    pending->setServiceEnabledBool(true);
    pending->setValue(QStringLiteral("pendingAddition"), true);
    f.book(disabled, QStringLiteral("B1"));
    f.book(pending, QStringLiteral("B2"));
    EXPECT_EQ(Queries::enabledContainersPredicate(f.context), nullptr);
    EXPECT_TRUE(Queries::allContainers(f.context, true, true).isEmpty());

    const auto enabled = f.account(kServiceCardDAV, QStringLiteral("ON"));
    enabled->setServiceEnabledBool(true);
    enabled->setValue(QStringLiteral("pendingAddition"), false);
    const auto onBook = f.book(enabled, QStringLiteral("B3"));
    const auto localBook = f.book(nullptr, QStringLiteral("B4"));
    const auto predicate = Queries::enabledContainersPredicate(f.context);
    ASSERT_NE(predicate, nullptr);
    const auto inLocal = f.card(localBook);
    const auto inOff = f.card(f.book(disabled, QStringLiteral("B5")));
    EXPECT_TRUE(predicate->evaluate(basis::KeyValueObject(inLocal)));
    EXPECT_FALSE(predicate->evaluate(basis::KeyValueObject(inOff)));
    EXPECT_EQ(uids(Queries::allEnabledSyncableContainers(f.context).value()).size(), 2);
    EXPECT_EQ(Queries::allContainers(f.context, true, false).size(), 2);
    EXPECT_EQ(Queries::allContainers(f.context, false).size(), 5);
  });
}

TEST_F(QueriesTest, EmptyStoreGivesEmptyListsNotNil) {
  f.run([&] {
    EXPECT_TRUE(Queries::allContainers(f.context, false, true).isEmpty());
    EXPECT_TRUE(Queries::allContainerGroups(f.context).isEmpty());
    EXPECT_EQ(Queries::bonjourPublisher(f.context), nullptr);
    EXPECT_EQ(Queries::bonjourPublisher(nullptr), nullptr);
  });
}

TEST_F(QueriesTest, PublisherIsRememberedAndAStaleOneGivesNone) {
  f.run([&] {
    const auto publisher = f.publisher();
    ASSERT_TRUE(f.context->save());
    EXPECT_EQ(Queries::bonjourPublisher(f.context), publisher);
    f.context->deleteObject(publisher);
    ASSERT_TRUE(f.context->save());
    f.publisher();
    // The remembered record is gone: none, and no new fetch finds the second one.
    EXPECT_EQ(Queries::bonjourPublisher(f.context), nullptr);
    Queries::resetBonjourPublisherID();
    EXPECT_NE(Queries::bonjourPublisher(f.context), nullptr);
  });
}

TEST_F(QueriesTest, SmartGroupsByNameCaseInsensitivelyAndNotDeleted) {
  f.run([&] {
    const auto make = [&](const QString& title, bool deleted) {
      auto g = f.context->insertNewObject(QStringLiteral("BookSmartGroup"));
      g->setValue(QStringLiteral("title"), title);
      g->setValue(QStringLiteral("uid"), title + QStringLiteral("-uid"));
      g->setValue(QStringLiteral("isMarkedDeleted"), deleted);
    };
    make(QStringLiteral("Friends"), true);
    EXPECT_FALSE(Queries::hasSmartGroups(false, f.context));
    EXPECT_TRUE(Queries::hasSmartGroups(true, f.context));
    EXPECT_TRUE(Queries::smartGroupsForName(QStringLiteral("friends"), f.context)->isEmpty());

    make(QStringLiteral("FRIENDS"), false);
    EXPECT_EQ(Queries::smartGroupsForName(QStringLiteral("friends"), f.context)->size(), 1);
    EXPECT_FALSE(Queries::smartGroupsForName(QStringLiteral("  "), f.context).has_value());
    EXPECT_EQ(Queries::allSmartGroups(f.context).size(), 1);
    EXPECT_EQ(Queries::allSmartGroups(true, f.context).size(), 2);
    // Deleted-marked groups are found by uid.
    EXPECT_NE(Queries::smartGroupForUID(QStringLiteral("Friends-uid"), f.context), nullptr);
  });
}

TEST_F(QueriesTest, MirrorsOfOneUIDPutLiveCardsFirst) {
  f.run([&] {
    const auto book = f.book();
    const auto a = f.insert<SyncableContactMO>(QStringLiteral("SyncableContact"));
    a->setUid(QStringLiteral("X"));
    a->setParentContainer(book);
    const auto b = f.card(book, QStringLiteral("X"));
    const auto c = f.card(book, QStringLiteral("x"));
    ASSERT_TRUE(f.context->save());
    const auto found =
        Queries::syncableChildenForUID(QStringLiteral("X"), nullptr, true, f.context);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 3);
    EXPECT_EQ(found->at(0), c->objectInfo());
    EXPECT_EQ(found->at(1), b->objectInfo());
    EXPECT_EQ(found->at(2), a);
    EXPECT_EQ(Queries::syncableChildenForUID(QStringLiteral("X"), book, false, f.context)->size(),
              2);
    EXPECT_FALSE(Queries::syncableChildenForUID(std::nullopt, book, false, f.context));
    // Through the binding the record classes use.
    EXPECT_EQ(makeRecordQueries()
                  ->syncableChildrenForUID(QStringLiteral("x"), book.get(), false, false, f.context)
                  .size(),
              1);
  });
}

TEST_F(QueriesTest, ModifiedMirrorsByContainerAndDate) {
  f.run([&] {
    const auto book = f.book();
    const auto other = f.book(nullptr, QStringLiteral("OTHER"));
    const auto synced = f.card(book, QStringLiteral("SYNCED"));
    const auto changed = f.card(book, QStringLiteral("CHANGED"));
    const auto elsewhere = f.card(other, QStringLiteral("ELSEWHERE"));
    const auto deletedMirror = f.insert<SyncableContactMO>(QStringLiteral("SyncableContact"));
    deletedMirror->setUid(QStringLiteral("DELETED"));
    deletedMirror->setParentContainer(book);
    for (const auto& m : {synced->objectInfo(), changed->objectInfo(), elsewhere->objectInfo(),
                          std::static_pointer_cast<SyncableObjectMO>(deletedMirror)}) {
      m->setValue(QStringLiteral("lastModTime"), basis::Date(100));
      m->setValue(QStringLiteral("ownerLastModTime"), basis::Date(100));
      m->setValue(SyncableObjectAttribute::dateTimeAnyInternalModification(), basis::Date(50));
    }
    changed->objectInfo()->setValue(QStringLiteral("lastModTime"), basis::Date(200));
    elsewhere->objectInfo()->setPendingSyncBool(true);
    deletedMirror->setValue(QStringLiteral("ownerLastModTime"), basis::Value());
    synced->objectInfo()->setValue(SyncableObjectAttribute::dateTimeAnyInternalModification(),
                                   basis::Date(500));
    ASSERT_TRUE(f.context->save());

    const auto names = [](const auto& list) {
      auto out = uids(list.value());
      out.sort();
      return out;
    };
    EXPECT_EQ(names(Queries::modifiedSyncableObjectsInContainer(nullptr, false, f.context)),
              (QStringList{"CHANGED", "ELSEWHERE"}));
    EXPECT_EQ(names(Queries::modifiedSyncableObjectsInContainer(book, true, f.context)),
              (QStringList{"CHANGED", "DELETED"}));
    EXPECT_EQ(names(Queries::modifiedSyncableObjectsInContainer(book, basis::Date(400), false,
                                                                f.context)),
              (QStringList{"CHANGED", "DELETED", "SYNCED"}));
    EXPECT_EQ(names(Queries::syncableObjectsInContainer(book, basis::Date(400), f.context)),
              (QStringList{"SYNCED"}));
    EXPECT_EQ(names(Queries::allSyncableObjectsInContainer(book, true, f.context)),
              (QStringList{"CHANGED", "DELETED", "SYNCED"}));
    EXPECT_EQ(names(Queries::faultedSyncableObjectsInContainer(book, false, f.context)),
              (QStringList{"CHANGED", "SYNCED"}));
    EXPECT_FALSE(Queries::allSyncableObjectsInContainer(nullptr, true, f.context));

    // Mirrors of books count too; newest first, and the limit applies to its call only.
    const auto all = Queries::allModifiedSyncableObjects(f.context, 0).value();
    ASSERT_GE(all.size(), 3);
    for (qsizetype i = 1; i < all.size(); ++i)
      EXPECT_GE(all[i - 1]->value(QStringLiteral("lastModTime")).toDate().value_or(basis::Date(0)),
                all[i]->value(QStringLiteral("lastModTime")).toDate().value_or(basis::Date(0)));
    EXPECT_EQ(Queries::allModifiedSyncableObjects(f.context, 1)->size(), 1);
    EXPECT_EQ(Queries::allModifiedSyncableObjects(f.context, 0)->size(), all.size());
  });
}

TEST_F(QueriesTest, NameSearchCoversWordOrdersAndOrganisations) {
  f.run([&] {
    const auto book = f.book();
    const auto person = [&](const QString& uid, const QString& first, const QString& middle,
                            const QString& last) {
      auto c = f.card(book, uid);
      c->setValue(QStringLiteral("firstName"), first);
      c->setValue(QStringLiteral("middleName"), middle);
      c->setValue(QStringLiteral("lastName"), last);
    };
    person(QStringLiteral("P1"), QStringLiteral("Anna"), QStringLiteral("Maria"),
           QStringLiteral("Smith"));
    person(QStringLiteral("P2"), QStringLiteral("Maria Lopez"), QString(), QStringLiteral("Anna"));
    person(QStringLiteral("P3"), QStringLiteral("Lopez"), QString(), QStringLiteral("Anna"));
    person(QStringLiteral("P4"), QStringLiteral("Bob"), QString(), QStringLiteral("Lopez"));
    const auto org = f.card(book, QStringLiteral("ORG"));
    org->setValue(QStringLiteral("contactType"), 1);
    const auto field = f.context->insertNewObject(QStringLiteral("FieldData"));
    field->setValue(QStringLiteral("fieldType"), 14);
    field->setValue(QStringLiteral("fieldString"), QStringLiteral("anna maria lópez"));
    field->setObject(QStringLiteral("parentObject"), org);

    auto found =
        uids(Queries::contactsWithName(QStringLiteral("Anna Maria Lopez"), f.context).value());
    found.sort();
    EXPECT_EQ(found, (QStringList{"ORG", "P1", "P2", "P3"}));
    EXPECT_EQ(Queries::contactsWithName(QStringLiteral("lopez"), f.context)->size(), 2);
    EXPECT_EQ(Queries::contactsWithName(QStringLiteral("Anna Maria Lopez"), f.context, 2)->size(),
              2);
    EXPECT_FALSE(Queries::contactsWithName(std::nullopt, f.context));
  });
}

TEST_F(QueriesTest, TaggedAndLinkedCards) {
  f.run([&] {
    const auto book = f.book();
    const auto tagged = f.card(book, QStringLiteral("T"));
    tagged->setTagListValue(QStringList{QStringLiteral("Work")}, QStringLiteral("tags"));
    const auto local = f.card(book, QStringLiteral("L"));
    local->setTagListValue(QStringList{QStringLiteral("Home"), QStringLiteral("Gym")},
                           QStringLiteral("localTags"));
    f.card(book, QStringLiteral("NONE"))
        ->setValue(QStringLiteral("localLinkID"), QStringLiteral("LINK"));
    EXPECT_EQ(Queries::allObjectsWithTags(f.context)->size(), 2);
    EXPECT_EQ(uids(Queries::contactsWithLocalTag(QStringLiteral("Gym"), f.context).value()),
              QStringList{QStringLiteral("L")});
    EXPECT_TRUE(Queries::contactsWithLocalTag(QStringLiteral("Work"), f.context)->isEmpty());
    EXPECT_EQ(Queries::contactsWithTagsFromContainer(book, f.context)->size(), 1);
    EXPECT_EQ(Queries::contactsWithTagsFromContainers({book}, f.context)->size(), 1);
    EXPECT_EQ(Queries::allContactsWithLinkIDSet(QStringLiteral("LINK"), f.context)->size(), 1);
    EXPECT_EQ(Queries::allContactsWithLinkIDSet(std::nullopt, f.context)->size(), 1);
    EXPECT_EQ(Queries::objectsInContainer(book, f.context)->size(), 3);
    EXPECT_FALSE(Queries::objectsInContainer(nullptr, f.context));
  });
}

TEST(QueriesIdentifiers, SearchListAddsOneLetterCase) {
  const struct {
    QStringList in;
    bool ignoreCase;
    QStringList out;
  } rows[] = {
      {{"ABC"}, false, {"ABC", "abc"}},     // upper case gains lower case
      {{"AbC"}, false, {"AbC", "abc"}},     // mixed case gains lower case only
      {{"abc"}, false, {"abc", "ABC"}},     // lower case gains upper case
      {{"123-4"}, false, {"123-4"}},        // nothing to vary
      {{"ABC"}, true, {"ABC"}},             // the caller needs no variants
      {{"x", "x"}, false, {"x", "X", "x"}}, // repeats stay repeats
  };
  for (const auto& row : rows)
    EXPECT_EQ(Queries::identifierSearchList(row.in, row.ignoreCase), row.out)
        << row.in.join(',').toStdString();
}

TEST_F(QueriesTest, ServerRecordsByIdentifierAccountAndBook) {
  std::shared_ptr<BookMO> book, otherBook;
  std::shared_ptr<RemoteServiceMO> account, bookAccount;
  f.run([&] {
    account = f.account(kServiceCardDAV, QStringLiteral("A1"));
    bookAccount = f.account(kServiceCardDAV, QStringLiteral("A2"));
    book = f.book(bookAccount, QStringLiteral("BOOK"));
    otherBook = f.book(bookAccount, QStringLiteral("OTHER"));
    const auto record = [&](const QString& id, const std::shared_ptr<BookMO>& in,
                            const std::shared_ptr<RemoteServiceMO>& owner) {
      auto r = f.insert<RemoteObjectMO>(QStringLiteral("RemoteObject"));
      r->setValue(QStringLiteral("remoteID"), id);
      r->setObject(QStringLiteral("theRemoteService"), owner);
      r->setLocalObjectDirect(f.card(in, id)->objectInfo());
      return r;
    };
    record(QStringLiteral("abc"), book, bookAccount);
    record(QStringLiteral("MiXeD"), book, bookAccount);
    record(QStringLiteral("MIXED"), book, bookAccount);
    record(QStringLiteral("elsewhere-1"), otherBook, bookAccount);
    record(QStringLiteral("elsewhere-2"), otherBook, bookAccount);
    record(QStringLiteral("on-a1"), otherBook, account);
    ASSERT_TRUE(f.context->save());
  });
  const auto ids = [&](const std::optional<QList<std::shared_ptr<RemoteObjectMO>>>& found) {
    QStringList out;
    f.run([&] {
      for (const auto& r : found.value())
        out.append(r->value(QStringLiteral("remoteID")).toString().value());
    });
    out.sort();
    return out;
  };
  // Called from another thread: the lookups run on the context's queue themselves.
  EXPECT_EQ(ids(Queries::remoteObjectsForRemoteID(QStringLiteral("ABC"), f.context)),
            QStringList{"abc"});
  EXPECT_TRUE(
      Queries::remoteObjectsForRemoteIDs({"ABC"}, nullptr, nullptr, true, f.context)->isEmpty());
  EXPECT_EQ(ids(Queries::remoteObjectsForRemoteID(QStringLiteral("mixed"), f.context)),
            (QStringList{"MIXED"}));
  EXPECT_EQ(ids(Queries::remoteObjectsForRemoteID(QStringLiteral("MiXeD"), f.context)),
            (QStringList{"MiXeD"}));
  EXPECT_FALSE(Queries::remoteObjectsForRemoteIDs({}, nullptr, nullptr, false, f.context));

  // Within a book: a single match elsewhere gives nil, two matches elsewhere an empty list.
  EXPECT_FALSE(Queries::remoteObjectsForRemoteIDs({"elsewhere-1"}, nullptr, book, true, f.context));
  const auto two = Queries::remoteObjectsForRemoteIDs({"elsewhere-1", "elsewhere-2"}, nullptr, book,
                                                      true, f.context);
  ASSERT_TRUE(two);
  EXPECT_TRUE(two->isEmpty());
  // The book's account replaces the account argument.
  EXPECT_TRUE(Queries::remoteObjectsForRemoteIDs({"on-a1"}, account, otherBook, true, f.context)
                  ->isEmpty());
  EXPECT_EQ(ids(Queries::remoteObjectsForRemoteID(QStringLiteral("on-a1"), account, f.context)),
            QStringList{"on-a1"});
  EXPECT_EQ(Queries::remoteObjectsFromService(bookAccount, f.context)->size(), 5);

  EXPECT_EQ(ids(Queries::remoteObjectsWithRemoteIDPrefix(QStringLiteral("mI"), book, f.context)),
            (QStringList{"MIXED", "MiXeD"}));
  EXPECT_TRUE(
      Queries::remoteObjectsWithRemoteIDPrefix(QStringLiteral("else"), book, f.context)->isEmpty());
  EXPECT_FALSE(Queries::remoteObjectsWithRemoteIDPrefix(QStringLiteral(""), book, f.context));
}

TEST_F(QueriesTest, NoticesOfOneAccountOwnerAndType) {
  f.run([&] {
    const auto account = f.account(kServiceCardDAV, QStringLiteral("A"));
    const auto notice = [&](const QString& uid, const QString& owner, long long type) {
      auto n = f.context->insertNewObject(QStringLiteral("Notification"));
      n->setValue(QStringLiteral("uid"), uid);
      n->setValue(QStringLiteral("ownerID"), owner);
      n->setValue(QStringLiteral("type"), type);
      n->setObject(QStringLiteral("ownedBy"), account);
    };
    notice(QStringLiteral("N1"), QStringLiteral("O"), 3);
    notice(QStringLiteral("N2"), QStringLiteral("O"), 4);
    EXPECT_EQ(
        uids(Queries::notificationsForService(account, QStringLiteral("O"), 4, f.context).value()),
        QStringList{"N2"});
    EXPECT_FALSE(Queries::notificationsForService(account, std::nullopt, 4, f.context));
    EXPECT_NE(Queries::notificationForUID(QStringLiteral("N1"), f.context), nullptr);
    EXPECT_EQ(Queries::allNotifications(f.context)->size(), 2);
  });
}

TEST_F(QueriesTest, EveryOtherFetchParsesAndFindsItsRecords) {
  f.run([&] {
    const auto account = f.account(kServiceCardDAV, QStringLiteral("ACC"));
    const auto book = f.book(account, QStringLiteral("B"));
    const auto group = f.card(book, QStringLiteral("GROUP"));
    group->setValue(QStringLiteral("contactType"), 2);
    const auto bookGroup = f.context->insertNewObject(QStringLiteral("BookGroup"));
    bookGroup->setValue(QStringLiteral("ownerID"), QStringLiteral("ACC"));
    const auto attachment = f.context->insertNewObject(QStringLiteral("ContactAttachmentExtra"));
    attachment->setValue(QStringLiteral("uid"), QStringLiteral("Att-1"));
    attachment->setObject(QStringLiteral("parentObject"), group);
    const auto orphan = f.context->insertNewObject(QStringLiteral("ContactAttachmentExtra"));
    orphan->setValue(QStringLiteral("uid"), QStringLiteral("att-1"));

    EXPECT_EQ(Queries::groupsFromService(account, f.context)->size(), 1);
    EXPECT_FALSE(Queries::groupsFromService(nullptr, f.context));
    EXPECT_EQ(Queries::groupContactsFromContainer(book, f.context)->size(), 1);
    EXPECT_EQ(Queries::groupContactsFromContainers({book}, f.context)->size(), 1);
    EXPECT_EQ(Queries::allContainerGroups(f.context).size(), 1);
    EXPECT_EQ(Queries::allFileAttachments(f.context)->size(), 2);
    // Case and diacritics ignored; the one with a card wins.
    EXPECT_EQ(Queries::extraDataForEntity(QStringLiteral("FileAttachmentExtra"),
                                          QStringLiteral("ATT-1"), f.context)
                  ->size(),
              2);
    EXPECT_EQ(Queries::fileAttachmentForUID(QStringLiteral("ATT-1"), f.context), attachment);
    EXPECT_TRUE(Queries::allContainersPublishableViaBonjour(f.context).isEmpty());
    EXPECT_EQ(Queries::allEntitiesOfType(QStringLiteral("Contact"), f.context)->size(), 1);
    EXPECT_FALSE(Queries::allEntitiesOfType(QStringLiteral("NoSuchEntity"), f.context));
  });
}

TEST_F(QueriesTest, AlternativeIdentifiersWithinABook) {
  f.run([&] {
    const auto account = f.account(kServiceCardDAV, QStringLiteral("A"));
    const auto book = f.book(account, QStringLiteral("B"));
    auto r = f.insert<RemoteObjectMO>(QStringLiteral("RemoteObject"));
    r->setValue(QStringLiteral("remoteID"), QStringLiteral("main"));
    r->setValue(QStringLiteral("remoteAlternativeID"), QStringLiteral("alt-id"));
    r->setObject(QStringLiteral("theRemoteService"), account);
    r->setLocalObjectDirect(f.card(book)->objectInfo());
    const auto found =
        Queries::remoteObjectsForAlternativeRemoteID(QStringLiteral("ALT-ID"), book, f.context);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->first(), r);
    EXPECT_FALSE(Queries::remoteObjectsForAlternativeRemoteID(std::nullopt, book, f.context));
  });
}
